// The host pointer as it reaches the machine: motion, position and buttons.
// It drives every pointing device the machine has: the resident DOS mouse
// driver, the ADI digitizer driver, a tablet or mouse on a serial port.
#pragma once

#include <functional>

#include "pc/boundary.h"

namespace pc {

// Relative motion in host pixels.
void PointerMove(int dx, int dy);
// Absolute position in screen pixels of the current mode, from the top left.
void PointerMoveTo(int x, int y);
// button: 0 left, 1 right, 2 middle.
void PointerButton(int button, bool down);

// The screen size in pixels of the current mode (text mode: 640 x 200, the
// DOS mouse driver's virtual screen).
void ScreenPixels(int* width, int* height);

// The host pointer's position on the screen of the current mode.
void ScreenPosition(int* x, int* y);

// What a pointing device is told of the host pointer. The position after
// the change is ScreenPosition.
struct PointerChange {
  enum Kind { kMove, kPress, kRelease } kind = kMove;
  int dx = 0, dy = 0;  // host pixels, for kMove
  int button = 0;      // 0 left, 1 right, 2 middle, for kPress and kRelease
};
using PointerListener = std::function<void(const PointerChange& change)>;
// Devices listen from their installation until the machine is rebuilt.
void AddPointerListener(PointerListener listener);

namespace detail {
void ResetPointer();
}  // namespace detail

}  // namespace pc
