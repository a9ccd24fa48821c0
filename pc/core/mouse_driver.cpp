// The resident DOS mouse driver (interrupt 33h), fed by the host pointer.
#include "pc/core/machine.h"
#include "pc/core/pointer.h"
#include "pc/core/regs.h"

namespace pc {
namespace {

struct MouseDriver {
  int min_x = 0, max_x = 639, min_y = 0, max_y = 199;
  uint16_t event_mask = 0;
  FarPtr event_routine = 0;
  uint16_t releases[3] = {};
};

MouseDriver& Driver() {
  static MouseDriver driver;
  return driver;
}

int Clamp(int v, int lo, int hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}

uint16_t ButtonBits() {
  return TheMachine().pointer.buttons & 7;
}

// Calls the program's event routine with the condition that happened.
void Notify(uint16_t condition) {
  MouseDriver& d = Driver();
  if (d.event_routine == 0 || (d.event_mask & condition) == 0) return;
  PointerState& p = TheMachine().pointer;
  Regs r;
  r.ax = condition;
  r.bx = ButtonBits();
  r.cx = uint16_t(p.x);
  r.dx = uint16_t(p.y);
  r.si = uint16_t(p.mickeys_x);
  r.di = uint16_t(p.mickeys_y);
  CallFar(d.event_routine, r, {});
}

void MouseService(Regs& r) {
  MouseDriver& d = Driver();
  PointerState& p = TheMachine().pointer;
  switch (r.ax) {
    case 0x0000:  // reset: installed, two buttons
      d = MouseDriver{};
      p.mickeys_x = p.mickeys_y = 0;
      r.ax = p.present ? 0xFFFF : 0;
      r.bx = 2;
      break;
    case 0x0003:
      r.bx = ButtonBits();
      r.cx = uint16_t(p.x);
      r.dx = uint16_t(p.y);
      break;
    case 0x0004:
      p.x = Clamp(int16_t(r.cx), d.min_x, d.max_x);
      p.y = Clamp(int16_t(r.dx), d.min_y, d.max_y);
      break;
    case 0x0005:
    case 0x0006: {
      int b = r.bx < 3 ? r.bx : 0;
      uint16_t* counts = r.ax == 5 ? nullptr : d.releases;
      r.ax = ButtonBits();
      r.bx = counts ? counts[b] : uint16_t(p.presses[b]);
      if (counts)
        counts[b] = 0;
      else
        p.presses[b] = 0;
      r.cx = uint16_t(p.x);
      r.dx = uint16_t(p.y);
      break;
    }
    case 0x0007:
      d.min_x = int16_t(r.cx);
      d.max_x = int16_t(r.dx);
      break;
    case 0x0008:
      d.min_y = int16_t(r.cx);
      d.max_y = int16_t(r.dx);
      break;
    case 0x000B:
      r.cx = uint16_t(p.mickeys_x);
      r.dx = uint16_t(p.mickeys_y);
      p.mickeys_x = p.mickeys_y = 0;
      break;
    case 0x000C:
      d.event_mask = r.cx;
      d.event_routine = MakeFar(r.es, r.dx);
      break;
    default:
      break;
  }
}

}  // namespace

namespace detail {

void InstallMouseDriver() {
  Driver() = MouseDriver{};
  SetVector(0x33, RegisterRoutine([](Regs& r, std::span<const uint16_t>) { MouseService(r); }));
}

}  // namespace detail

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

void PointerMove(int dx, int dy) {
  Machine& m = TheMachine();
  PointerState& p = m.pointer;
  MouseDriver& d = Driver();
  p.mickeys_x += dx;
  p.mickeys_y += dy;
  p.x = Clamp(p.x + dx, d.min_x, d.max_x);
  p.y = Clamp(p.y + dy, d.min_y, d.max_y);
  m.NoteActivity();
  Notify(0x01);
}

void PointerMoveTo(int x, int y) {
  PointerState& p = TheMachine().pointer;
  PointerMove(x - p.x, y - p.y);
}

void PointerButton(int button, bool down) {
  Machine& m = TheMachine();
  PointerState& p = m.pointer;
  if (button < 0 || button > 2) return;
  uint8_t bit = uint8_t(1 << button);
  if (down) {
    p.buttons |= bit;
    ++p.presses[button];
  } else {
    p.buttons &= uint8_t(~bit);
    ++Driver().releases[button];
  }
  m.NoteActivity();
  static const uint16_t kPress[3] = {0x02, 0x08, 0x20};
  static const uint16_t kRelease[3] = {0x04, 0x10, 0x40};
  Notify(down ? kPress[button] : kRelease[button]);
}

}  // namespace pc
