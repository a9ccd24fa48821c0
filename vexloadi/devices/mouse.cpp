// The mouse state below the pointer: what the drivers' interrupt side
// changes (ApplyMouseReport) and ReadMouse takes. The drivers themselves are
// in mouse_drivers.cpp.
#include "pc/pc.h"
#include "vexloadi/devices/pointer.h"

namespace vexloadi {

namespace {

constexpr uint16_t kAlreadyRead = 0x8000;

// One axis of a report: count d (a signed byte), ratio r in sixteenths, the
// remainder m carried in sixteenths.
void Scale(int d, uint8_t r, int16_t* remainder, int16_t* position, int16_t* gathered) {
  const int8_t count = int8_t(d);
  if (count > 0) {
    const int16_t v = int16_t(count * r + *remainder);
    *position = int16_t(*position + (v >> 4));
    *gathered = int16_t(*gathered + (v >> 4));
    *remainder = int16_t(v & 15);
  } else if (count < 0) {
    const int16_t v = int16_t(-count * r - *remainder);
    *position = int16_t(*position - (v >> 4));
    *gathered = int16_t(*gathered - (v >> 4));
    *remainder = int16_t(-(v & 15));
  }
}

int16_t Within(int v, int16_t lo, int16_t hi) {
  return v < lo ? lo : (v > hi ? hi : int16_t(v));
}

}  // namespace

void ApplyMouseReport(int dx, int dy, int buttons) {
  MouseState& m = Pointer.mouse;
  Scale(dx, m.ratio_x, &m.remainder_x, &m.x, &m.gathered_x);
  Scale(dy, m.ratio_y, &m.remainder_y, &m.y, &m.gathered_y);
  m.report = uint16_t(buttons & 7);
}

void SetMouseRange(int x0, int y0, int x1, int y1) {
  MouseState& m = Pointer.mouse;
  m.min_x = int16_t(x0 < x1 ? x0 : x1);
  m.max_x = int16_t(x0 < x1 ? x1 : x0);
  m.min_y = int16_t(y0 < y1 ? y0 : y1);
  m.max_y = int16_t(y0 < y1 ? y1 : y0);
}

void SetMouseRatio(int rx, int ry) {
  Pointer.mouse.ratio_x = uint8_t(rx);
  Pointer.mouse.ratio_y = uint8_t(ry);
}

void ReadMouse(int16_t* x, int16_t* y, int16_t* buttons) {
  MouseState& m = Pointer.mouse;
  // A report arriving meanwhile is applied wholly before or wholly after.
  pc::DisableInterrupts();
  *buttons = int16_t(m.report);
  if ((m.report & kAlreadyRead) == 0) {
    // Added before the bounds are applied, so a long move does not wrap.
    *x = Within(*x + m.gathered_x, m.min_x, m.max_x);
    *y = Within(*y + m.gathered_y, m.min_y, m.max_y);
    m.gathered_x = m.gathered_y = 0;
    m.report |= kAlreadyRead;
  }
  pc::EnableInterrupts();
}

int TakeWheelSteps() {
  MouseState& m = Pointer.mouse;
  pc::DisableInterrupts();
  const int steps = m.wheel_steps;
  m.wheel_steps = 0;
  pc::EnableInterrupts();
  return steps;
}

}  // namespace vexloadi
