// The host pointer: its position on the PC's screen and its buttons, passed
// on to every pointing device that listens.
#include "pc/core/pointer.h"

#include <vector>

#include "pc/core/machine.h"

namespace pc {
namespace {

// Motion, button and wheel input all end in Tell, which calls the listeners in turn before it
// returns. Moves first pass through FollowMode, since MoveDevices clamps against the stored screen
// size. An absolute move either sends the plain difference or, while the program's pointer is
// seen, sets a target that FollowHostPointer approaches a step per call. ButtonHold stands before
// PointerButton and spaces out the changes over calls of Idle.
struct PointerListeners {
  std::vector<PointerListener> listeners;
};

std::vector<PointerListener>& Listeners() {
  return TheMachine().Part<PointerListeners>().listeners;
}

int Clamp(int v, int lo, int hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}

void Tell(const PointerChange& change) {
  TheMachine().NoteActivity();
  // A copy: a listener may add another.
  std::vector<PointerListener> listeners = Listeners();
  for (auto& listener : listeners) listener(change);
}

// Keeps the position on the same spot when the screen changed its size.
void FollowMode(PointerState& p) {
  int width = 0, height = 0;
  ScreenPixels(&width, &height);
  if (width == p.screen_width && height == p.screen_height) return;
  if (p.screen_width > 0 && p.screen_height > 0) {
    // Scaled in 64 bits so that the product cannot overflow: x 320 on a 640 wide screen becomes
    // 640 on a 1280 wide one.
    p.screen_x = int(int64_t(p.screen_x) * width / p.screen_width);
    p.screen_y = int(int64_t(p.screen_y) * height / p.screen_height);
  }
  p.screen_width = width;
  p.screen_height = height;
  p.screen_x = Clamp(p.screen_x, 0, width - 1);
  p.screen_y = Clamp(p.screen_y, 0, height - 1);
}

}  // namespace

namespace detail {}  // namespace detail

void AddPointerListener(PointerListener listener) {
  Listeners().push_back(std::move(listener));
}

void ScreenPixels(int* width, int* height) {
  Machine& m = TheMachine();
  if (m.graphics_mode && m.graphics.pixels != nullptr) {
    *width = m.graphics.width;
    *height = m.graphics.height;
  } else {
    *width = 640;
    *height = 200;
  }
}

void ScreenPosition(int* x, int* y) {
  PointerState& p = TheMachine().pointer;
  FollowMode(p);
  *x = p.screen_x;
  *y = p.screen_y;
}

// Moves the position the devices report, and tells them.
static void MoveDevices(PointerState& p, int dx, int dy) {
  // Only the stored position stops at the edge; the listeners get the whole motion. At x 639 of
  // 640, a dx of 5 leaves 639 and still reports 5.
  p.screen_x = Clamp(p.screen_x + dx, 0, p.screen_width - 1);
  p.screen_y = Clamp(p.screen_y + dy, 0, p.screen_height - 1);
  PointerChange change;
  change.dx = dx;
  change.dy = dy;
  Tell(change);
}

void PointerMove(int dx, int dy) {
  PointerState& p = TheMachine().pointer;
  FollowMode(p);
  p.follow.Release();
  MoveDevices(p, dx, dy);
}

void PointerMoveTo(int x, int y) {
  PointerState& p = TheMachine().pointer;
  FollowMode(p);
  if (p.follow.seeing()) {
    p.follow.Target(x, y);
    FollowHostPointer();
    return;
  }
  MoveDevices(p, x - p.screen_x, y - p.screen_y);
}

void PointerLeft() {
  TheMachine().pointer.follow.Release();
}

void ProgramPointerSeen(int x, int y) {
  TheMachine().pointer.follow.Seen(x, y);
}

void ProgramPointerLost() {
  TheMachine().pointer.follow.Lost();
}

void FollowHostPointer() {
  PointerState& p = TheMachine().pointer;
  int dx = 0, dy = 0;
  p.follow.Step(&dx, &dy);
  if (dx != 0 || dy != 0) {
    // The mode may have changed since the target was set.
    FollowMode(p);
    MoveDevices(p, dx, dy);
  }
}

bool ProgramPointerFollows() {
  return TheMachine().pointer.follow.seeing();
}

void PointerWheel(int steps) {
  if (steps == 0) return;
  PointerChange change;
  change.kind = PointerChange::kWheel;
  change.wheel = steps;
  Tell(change);
}

void ButtonHold::Button(int button, bool down) {
  // A release waits too while older changes are held, so the order is kept.
  if (holding_ || delivering_ || !held_.empty()) {
    if (held_.size() < kMostHeld) held_.push_back(uint8_t((button & 0x7F) | (down ? 0x80 : 0)));
    return;
  }
  // Set first: telling the press may run the program's event routine, and
  // the front end may take the release from the host meanwhile.
  holding_ = down;
  PointerButton(button, down);
}

bool ButtonHold::Idle() {
  // Telling a change can run program code that idles again; the nested call must not hand over
  // later changes.
  if (delivering_) return false;
  delivering_ = true;
  holding_ = false;
  bool told = false;
  // Stops after a press: of a held release, press, release, the first two go now and the last at
  // the next Idle.
  while (!held_.empty() && !holding_) {
    const uint8_t held = held_.front();
    // Removed before the telling, during which Button may append to the list.
    held_.erase(held_.begin());
    holding_ = (held & 0x80) != 0;
    PointerButton(held & 0x7F, holding_);
    told = true;
  }
  delivering_ = false;
  return told;
}

void PointerButton(int button, bool down) {
  PointerState& p = TheMachine().pointer;
  // The mouse driver indexes tables of three with this number.
  if (button < 0 || button > 2) return;
  // The state changes before Tell because the mouse driver copies it into its packet.
  const uint8_t bit = uint8_t(1 << button);
  if (down)
    p.buttons |= bit;
  else
    p.buttons &= uint8_t(~bit);
  PointerChange change;
  change.kind = down ? PointerChange::kPress : PointerChange::kRelease;
  change.button = button;
  Tell(change);
}

}  // namespace pc
