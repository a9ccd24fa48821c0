// The host pointer as it reaches the machine: motion, position and buttons.
// It drives every pointing device the machine has: the resident DOS mouse
// driver, the ADI digitizer driver, a tablet or mouse on a serial port.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "pc/boundary.h"

namespace pc {

// Relative motion in host pixels, passed on to the devices as it is.
void PointerMove(int dx, int dy);
// The host pointer at an absolute position in screen pixels of the current
// mode, from the top left. Where the program's pointer can be seen, the
// devices are moved until it lies under that position, whatever ratio the
// program moves it by; elsewhere the motion is passed on as it is.
void PointerMoveTo(int x, int y);
// The host pointer left the picture: the program's pointer stays.
void PointerLeft();

// The display driver saw the program draw its pointer at (x, y), screen
// pixels (the crosshair, the arrow or the driver's own pointer), or the
// screen changed its mode and the pointer is to be seen again.
void ProgramPointerSeen(int x, int y);
void ProgramPointerLost();
// At every input poll of the program: the next step towards the host
// pointer.
void FollowHostPointer();
// Whether the program's pointer is seen following the host's (a front end
// may then hide the host's over the picture).
bool ProgramPointerFollows();
// button: 0 left, 1 right, 2 middle.
void PointerButton(int button, bool down);
// The wheel turned by `steps` notches: positive away from the user (up).
void PointerWheel(int steps);

// The screen size in pixels of the current mode (text mode: 640 x 200, the
// DOS mouse driver's virtual screen).
void ScreenPixels(int* width, int* height);

// The host pointer's position on the screen of the current mode.
void ScreenPosition(int* x, int* y);

// What a pointing device is told of the host pointer. The position after
// the change is ScreenPosition.
struct PointerChange {
  enum Kind { kMove, kPress, kRelease, kWheel } kind = kMove;
  int dx = 0, dy = 0;  // host pixels, for kMove
  int button = 0;      // 0 left, 1 right, 2 middle, for kPress and kRelease
  int wheel = 0;       // notches, positive away from the user, for kWheel
};
using PointerListener = std::function<void(const PointerChange& change)>;
// Devices listen from their installation until the machine is rebuilt.
void AddPointerListener(PointerListener listener);

// How a front end hands the host's buttons to the machine so that the
// program sees every press: after a press, the changes that follow wait
// for the program's next idle. A program reads the buttons' state between
// its polls, and a tap on a touchpad, or a click a tool sends, comes as a
// press and its release in one go: handed over together, the press would
// never be seen. The front end calls Idle from its own Idle.
class ButtonHold {
 public:
  void Button(int button, bool down);
  // True when it handed over a held change.
  bool Idle();

 private:
  static constexpr size_t kMostHeld = 32;  // beyond, the newest are lost
  bool holding_ = false;
  bool delivering_ = false;
  std::vector<uint8_t> held_;  // bit 7 down, the low bits the button
};

}  // namespace pc
