// The program's own mouse drivers: Mouse Systems and Microsoft serial mice
// on COM1 or COM2, the bus mouse, and the DOS mouse driver's event routine.
// Each turns a device report into counts across and upward and the button
// bits (4 left, 1 right, 2 middle) for ApplyMouseReport.
#include "pc/pc.h"
#include "vexloadi/devices/detect.h"
#include "vexloadi/devices/pointer.h"

namespace vexloadi {

namespace {

constexpr uint8_t kDosDriverMode = 0xFF;
// The wheel of the DOS mouse drivers that have one: function 11h answers
// "WM", and event bit 80h says the wheel turned, by BH notches.
constexpr uint16_t kWheelSignature = 0x574D;
constexpr uint16_t kWheelEvent = 0x80;
constexpr uint16_t kPic = 0x20, kPicMask = 0x21, kSecondPicMask = 0xA1;
constexpr uint8_t kEndOfInterrupt = 0x20;
// 8250 registers from the base port.
constexpr uint16_t kData = 0, kInterruptEnable = 1, kLineControl = 3, kModemControl = 4,
                   kLineStatus = 5;
constexpr uint8_t kReceived = 0x01, kOverrun = 0x02, kLineErrors = 0x0E;
// Bus mouse ports from its base.
constexpr uint16_t kBusData = 0, kBusControl = 2;
// A report moving this far or further left or down is taken for noise.
constexpr int kLeastCount = -99;

// The marks our serial handlers carry just before their entries, so that
// another copy of these drivers knows them.
constexpr uint16_t kMouseSystemsMarks[2] = {0xFADE, 0xFEED};
constexpr uint16_t kMicrosoftMarks[2] = {0xBADE, 0xBEAD};

void EndOfInterrupt() {
  pc::Out(kPic, kEndOfInterrupt);
  pc::EnableInterrupts();
}

void Report(int dx, int dy, int buttons) {
  if (dx < kLeastCount || dy < kLeastCount) return;
  ApplyMouseReport(dx, dy, buttons);
}

// Five-byte reports: a first byte 10000LMR (buttons inverted), then dx, dy,
// dx, dy as signed bytes, y upward; each half is a report of its own.
void MouseSystemsHandler() {
  MouseState& m = Pointer.mouse;
  const uint8_t status = pc::In(uint16_t(m.serial_base + kLineStatus));
  EndOfInterrupt();
  if ((status & kReceived) == 0) return;
  const uint8_t byte = pc::In(uint16_t(m.serial_base + kData));
  if (status & kLineErrors) {
    m.packet_state = 0;
    m.report_dx = m.report_dy = 0;
    return;
  }
  if ((byte & 0xF8) == 0x80) {
    m.report_buttons = uint8_t(~byte & 7);
    m.packet_state = 2;
    return;
  }
  // A half dropped for its counts leaves the state at 0: the byte that ended
  // it is no first byte, or it would have been taken as one above.
  switch (m.packet_state) {
    case 2:
      m.report_dx = int8_t(byte);
      m.packet_state = 4;
      break;
    case 4:
      m.report_dy = int8_t(byte);
      m.packet_state = 6;
      if (m.report_dx < kLeastCount || m.report_dy < kLeastCount) m.packet_state = 0;
      Report(m.report_dx, m.report_dy, m.report_buttons);
      break;
    case 6:
      m.report_dx = int8_t(byte);
      m.packet_state = 8;
      break;
    case 8:
      m.report_dy = int8_t(byte);
      m.packet_state = 0;
      Report(m.report_dx, m.report_dy, m.report_buttons);
      break;
    default:  // waiting for a first byte
      break;
  }
}

// Three seven-bit bytes: 1LRYYXX (the high bits of the counts), then the low
// six bits of dx and of dy, y downward.
void MicrosoftHandler() {
  MouseState& m = Pointer.mouse;
  const uint8_t byte = pc::In(uint16_t(m.serial_base + kData));
  EndOfInterrupt();
  if (byte & 0x40) {
    m.report_buttons = uint8_t(((byte & 0x20) ? 4 : 0) + ((byte & 0x10) ? 1 : 0));
    m.report_dx = int8_t((byte & 0x03) << 6);  // the high bits until the low ones come
    m.report_dy = int8_t((byte & 0x0C) << 4);
    m.packet_state = 2;
    return;
  }
  if (pc::In(uint16_t(m.serial_base + kLineStatus)) & kOverrun) {
    m.packet_state = 0;
    return;
  }
  switch (m.packet_state) {
    case 2:
      m.report_dx = int8_t((byte & 0x3F) | uint8_t(m.report_dx));
      m.packet_state = 4;
      break;
    case 4: {
      const int dy = -int8_t((byte & 0x3F) | uint8_t(m.report_dy));
      m.packet_state = 0;
      Report(m.report_dx, dy, m.report_buttons);
      break;
    }
    default:
      break;
  }
}

// One interrupt per report: the four nibbles of the counts latched through
// the control port, the buttons (pressed = 0) in the last read.
void BusMouseHandler() {
  MouseState& m = Pointer.mouse;
  EndOfInterrupt();
  const uint16_t data = uint16_t(m.bus_base + kBusData),
                 control = uint16_t(m.bus_base + kBusControl);
  uint8_t nibble[4] = {};
  static const uint8_t kSelect[4] = {0x90, 0xB0, 0xD0, 0xF0};
  for (int i = 0; i < 4; ++i) {
    pc::Out(control, kSelect[i]);
    nibble[i] = pc::In(data);
  }
  pc::Out(control, 0);
  const int dx = int8_t(((nibble[1] & 0x0F) << 4) | (nibble[0] & 0x0F));
  const int dy = -int8_t(((nibble[3] & 0x0F) << 4) | (nibble[2] & 0x0F));
  const int buttons = ((nibble[3] & 0x80) ? 0 : 4) + ((nibble[3] & 0x20) ? 0 : 1);
  if (buttons == m.last_buttons && dx == 0 && dy == 0) return;
  m.last_buttons = uint16_t(buttons);
  ApplyMouseReport(dx, dy, buttons);
}

// Called by the DOS mouse driver with its button state in BX.
void DosMouseHandler(pc::Regs& event) {
  MouseState& m = Pointer.mouse;
  uint8_t high = uint8_t(event.bx >> 8);
  const bool turned = m.wheel && (event.ax & kWheelEvent) != 0;
  if (turned) {
    // BH carries the notches, negative away from the user, not buttons.
    m.wheel_steps = int16_t(m.wheel_steps - int8_t(high));
    high = 0;
  }
  pc::Regs r;
  r.ax = 0x0B;
  pc::Int86(0x33, r);
  const uint8_t low = uint8_t(event.bx);
  int buttons = 0;
  if (low == 0xFF) {
    buttons = high == 0xFF ? 5 : 4;
  } else if (high == 0xFF) {
    buttons = 1;
  } else {
    if (low & 2) buttons |= 1;
    if (low & 1) buttons |= 4;
    if (low & 4) buttons |= 2;
  }
  // A turn of the wheel is a report of its own, so that a reader waiting
  // for one comes to look at the wheel.
  if (buttons == m.last_buttons && r.cx == 0 && r.dx == 0 && !turned) return;
  m.last_buttons = uint16_t(buttons);
  ApplyMouseReport(int16_t(r.cx), -int16_t(r.dx), buttons);
}

// Puts a handler on an interrupt vector, keeping the one it replaces.
void Install(uint8_t vector, void (*handler)(), const uint16_t* marks) {
  MouseState& m = Pointer.mouse;
  m.saved_vector = pc::GetVector(vector);
  m.saved_vector_number = vector;
  m.handler = pc::RegisterRoutine([handler](pc::Regs&, std::span<const uint16_t>) { handler(); });
  if (marks != nullptr) pc::SetRoutineMarks(m.handler, marks[0], marks[1]);
  pc::SetVector(vector, m.handler);
}

void StartSerialMouse(Mouse code) {
  MouseState& m = Pointer.mouse;
  const bool com2 = code == Mouse::kMouseSystemsCom2 || code == Mouse::kMicrosoftCom2;
  const bool mouse_systems = code == Mouse::kMouseSystemsCom1 || code == Mouse::kMouseSystemsCom2;
  m.serial_base = com2 ? 0x2F8 : 0x3F8;
  m.interrupt_mask = com2 ? 0xF7 : 0xEF;
  m.packet_state = 0;
  Install(com2 ? 0x0B : 0x0C, mouse_systems ? MouseSystemsHandler : MicrosoftHandler,
          mouse_systems ? kMouseSystemsMarks : kMicrosoftMarks);
  m.serial_installed = true;
  m.mode = 0;
  const uint16_t base = m.serial_base;
  pc::Out(uint16_t(base + kLineControl), 0x80);  // the divisor follows
  pc::Out(uint16_t(base + kInterruptEnable), 0);
  pc::Out(uint16_t(base + kData), 0x60);  // 1200 baud
  // Eight data bits (Mouse Systems) or seven (Microsoft), no parity, one stop bit.
  pc::Out(uint16_t(base + kLineControl), mouse_systems ? 3 : 2);
  pc::Out(uint16_t(base + kInterruptEnable), 0);
  pc::Out(kPicMask, uint8_t(pc::In(kPicMask) & m.interrupt_mask));
  if (pc::In(uint16_t(base + kLineStatus)) & kReceived) pc::In(uint16_t(base + kData));
  pc::Out(uint16_t(base + kInterruptEnable), 1);  // received data
  // OUT2 lets the interrupt through; the Microsoft mouse lives on DTR and RTS.
  pc::Out(uint16_t(base + kModemControl), mouse_systems ? 0x08 : 0x0B);
}

void StartBusMouse() {
  MouseState& m = Pointer.mouse;
  if (!BusMouseAnswers(m.bus_base)) return;
  // The card's interrupt line shows in the low bits of its control port
  // (bit 0 IRQ 5 ... bit 3 IRQ 2) as its timer pulses it.
  const uint16_t control = uint16_t(m.bus_base + kBusControl);
  uint8_t previous = pc::In(control), changed = 0;
  for (int i = 0; i < 10000; ++i) {
    const uint8_t now = pc::In(control);
    changed = uint8_t(changed | (now ^ previous));
    previous = now;
  }
  const int line = ((changed & 1) || changed == 0) ? 5 : (changed & 8) ? 2 : (changed & 4) ? 3 : 4;
  Install(uint8_t(0x0A + line - 2), BusMouseHandler, nullptr);
  const int shift = line - 2;
  m.mode = uint8_t((0xFB << shift) | (0xFB >> (8 - shift)));
  m.interrupt_mask = m.mode;
  pc::Out(kPicMask, uint8_t(pc::In(kPicMask) & m.mode));
  // An AT brings IRQ 2 in through the second controller's line 9.
  if (pc::PeekByte(pc::MakeFar(0xF000, 0xFFFE)) == 0xFC)
    pc::Out(kSecondPicMask, uint8_t(pc::In(kSecondPicMask) & ~0x02));
}

void StartDosMouse() {
  MouseState& m = Pointer.mouse;
  m.mode = kDosDriverMode;
  pc::Regs r;
  r.ax = 0;
  pc::Int86(0x33, r);
  if (m.event_routine != 0) pc::UnregisterRoutine(m.event_routine);
  m.event_routine =
      pc::RegisterRoutine([](pc::Regs& regs, std::span<const uint16_t>) { DosMouseHandler(regs); });
  r = pc::Regs{};
  r.ax = 0x0C;
  r.cx = 0xFFFF;  // every event
  r.es = pc::FarSegment(m.event_routine);
  r.dx = pc::FarOffset(m.event_routine);
  pc::Int86(0x33, r);
  // A driver with a wheel says so and reports it from now on.
  r = pc::Regs{};
  r.ax = 0x11;
  pc::Int86(0x33, r);
  m.wheel = r.ax == kWheelSignature;
  m.wheel_steps = 0;
}

// Whether the handler the mouse's vector held before ours is another copy
// of these drivers, which still needs its line.
bool PreviousOwnerIsOurs() {
  const pc::FarPtr entry = Pointer.mouse.saved_vector;
  if (entry == 0) return false;
  const uint16_t first = pc::PeekCodeWord(entry - 4), second = pc::PeekCodeWord(entry - 2);
  return (first == kMouseSystemsMarks[0] && second == kMouseSystemsMarks[1]) ||
         (first == kMicrosoftMarks[0] && second == kMicrosoftMarks[1]);
}

}  // namespace

void StartMouse(Mouse code) {
  StopMouse();
  switch (code) {
    case Mouse::kMouseSystemsCom1:
    case Mouse::kMouseSystemsCom2:
    case Mouse::kMicrosoftCom1:
    case Mouse::kMicrosoftCom2:
      StartSerialMouse(code);
      break;
    case Mouse::kBus:
      StartBusMouse();
      break;
    case Mouse::kDosDriver:
      StartDosMouse();
      break;
    default:
      break;
  }
}

void StopMouse() {
  MouseState& m = Pointer.mouse;
  if (m.mode == kDosDriverMode) {
    // The reset makes the driver drop our event routine.
    pc::Regs r;
    r.ax = 0;
    pc::Int86(0x33, r);
  }
  if (m.mode == 0 && m.serial_installed && !PreviousOwnerIsOurs()) {
    pc::Out(kPicMask, uint8_t(pc::In(kPicMask) | uint8_t(~m.interrupt_mask)));
    pc::Out(uint16_t(m.serial_base + kInterruptEnable), 0);
  }
  if (m.saved_vector_number != 0) pc::SetVector(m.saved_vector_number, m.saved_vector);
  if (m.handler != 0) pc::UnregisterRoutine(m.handler);
  if (m.event_routine != 0) pc::UnregisterRoutine(m.event_routine);
  m.handler = m.event_routine = m.saved_vector = 0;
  m.saved_vector_number = 0;
  m.serial_installed = false;
  m.packet_state = 0;
  m.mode = 0;
}

}  // namespace vexloadi
