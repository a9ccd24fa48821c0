// The ADI digitizer driver and the Summagraphics tablet, both polled; the
// pointer clamp of the graphics area.
#include "vexloadi/devices/pointer.h"

#include "vexloadi/devices/display.h"
#include "vexloadi/shell/shell.h"
#include "vexloadi/startup/settings.h"

namespace vexloadi {

PointerState Pointer;

namespace {

constexpr uint8_t kDigitizerVector = 0x79;

// Line status bits of the serial port.
constexpr uint8_t kDataReady = 0x01;
constexpr uint8_t kReceiveErrors = 0x1E;  // overrun, parity, framing, break

// The tablet's commands.
constexpr uint8_t kTabletReset = 0x00;
constexpr uint8_t kTabletStart = 0x77;
constexpr uint8_t kTabletPromptMode = 0x44;
constexpr uint8_t kTabletRequest = 0x50;
constexpr int kTabletAnswerPolls = 20000;
// Bytes without a report start that a reading takes before it gives up.
constexpr int kMaxStrayBytes = 80;

void DigitizerFailure(const char* message) {
  if (!Startup.AcadMode && !Shell.DisplayNotStarted) TermDisplay();
  RestoreTextScreen();
  pc::dos::Printf(message, kDigitizerVector);
  pc::dos::Exit(1);
}

// The pointer moves by the change of the divided raw position, so a
// digitizer or a tablet acts like a mouse whose speed the step sets.
void MoveBy(int16_t* x, int16_t* y, uint16_t a, uint16_t b, uint16_t* last_x, uint16_t* last_y) {
  *x = int16_t(uint16_t(*x) + uint16_t(a - *last_x));
  *y = int16_t(uint16_t(*y) + uint16_t(b - *last_y));
  *last_x = a;
  *last_y = b;
}

uint8_t TimerTickLow() {
  return pc::PeekByte(pc::MakeFar(0x40, 0x6C));
}

uint8_t NextTick(uint8_t tick) {
  uint8_t now = TimerTickLow();
  while (now == tick) now = TimerTickLow();
  return now;
}

// Waits for a received byte at most `polls` polls; false when none came.
bool WaitForByte(const TabletPorts& ports, int polls, uint8_t* status) {
  for (int i = 0; i < polls; ++i) {
    *status = pc::In(ports.line_status);
    if (*status & kDataReady) return true;
  }
  return false;
}

}  // namespace

void StartDigitizer() {
  Startup.PointingDeviceKind = PointingDevice::kMouse;
  if (pc::GetVector(kDigitizerVector) == 0)
    DigitizerFailure("\nADI digitizer driver not found at interrupt 0x%X");
  pc::Regs r;
  r.ax = 1;
  r.bx = 1;
  pc::Int86(kDigitizerVector, r);
  if (r.ax == 0) DigitizerFailure("\nUnsuccessful ADI digitizer initialization");
  Startup.PointingDeviceKind = PointingDevice::kAdiDigitizer;
}

void ReadDigitizer(int16_t* x, int16_t* y, int16_t* buttons, bool clamp) {
  DigitizerState& d = Pointer.digitizer;
  const int16_t x0 = *x, y0 = *y;
  pc::Regs r;
  r.ax = 3;
  pc::Int86(kDigitizerVector, r);
  bool moved_only = false;
  switch (r.ax) {
    case 0:
      *buttons = -1;
      break;
    case 2:
      MoveBy(x, y, r.bx / d.step_x, r.cx / d.step_y, &d.last_x, &d.last_y);
      moved_only = true;
      break;
    case 3:
      MoveBy(x, y, r.bx / d.step_x, r.cx / d.step_y, &d.last_x, &d.last_y);
      *buttons = 4;
      break;
    case 4:
      *buttons = 1;
      break;
    case 5:
      MoveBy(x, y, r.cx / d.step_x, r.dx / d.step_y, &d.last_x, &d.last_y);
      *buttons = 4;
      break;
    default:  // 1 and unknown answers leave the button code as it was
      break;
  }
  if (clamp) ClampPointer(x, y);
  // Compared after the clamp: a move held at the edge is no move.
  if (moved_only) *buttons = (*x == x0 && *y == y0) ? -1 : 0;
}

void EndDigitizer() {
  pc::Regs r;
  r.ax = 2;
  pc::Int86(kDigitizerVector, r);
}

void SetDigitizerStep(int sx, int sy) {
  Pointer.digitizer.step_x = uint16_t(sx > 0 ? sx : 1);
  Pointer.digitizer.step_y = uint16_t(sy > 0 ? sy : 1);
}

void StartTablet(int port) {
  DigitizerState& d = Pointer.digitizer;
  const uint16_t base = port == 2 ? 0x2F8 : 0x3F8;
  d.tablet_ports = TabletPorts{base, uint16_t(base + 1), uint16_t(base + 3), uint16_t(base + 4),
                               uint16_t(base + 5)};
  const TabletPorts& ports = d.tablet_ports;

  // About half a timer tick of polling. A host far faster than the PCs of
  // the time would overflow the count, so it stops at the largest one.
  uint8_t tick = NextTick(TimerTickLow());
  uint32_t count = 0;
  while (TimerTickLow() == tick && count < 0xFFFF) ++count;
  d.tablet_timeout = int16_t(count >> 1);

  pc::Out(ports.interrupt_enable, 0);
  pc::Regs r;
  r.ax = 0x00EB;  // 9600 baud, odd parity, one stop bit, eight data bits
  r.dx = uint16_t(port == 2 ? 1 : 0);
  pc::Int86(0x14, r);
  pc::Out(ports.line_control, 0x0B);
  pc::Out(ports.modem_control, 0x0C);

  pc::In(ports.data);
  pc::Out(ports.data, kTabletReset);
  // 200 ms: four timer ticks of 55 ms at most, three and a bit at least.
  for (int i = 0; i < 4; ++i) tick = NextTick(tick);
  pc::Out(ports.data, kTabletStart);

  uint8_t status = 0;
  if (WaitForByte(ports, kTabletAnswerPolls, &status) && (pc::In(ports.data) & 0x80) != 0) {
    pc::Out(ports.data, kTabletPromptMode);
    return;
  }
  RestoreTextScreen();
  pc::dos::Puts("\nError initializing tablet.  Check connections.");
  pc::dos::Exit(1);
}

void ReadTablet(int16_t* x, int16_t* y, int16_t* buttons, bool clamp) {
  DigitizerState& d = Pointer.digitizer;
  const TabletPorts& ports = d.tablet_ports;
  pc::Out(ports.data, kTabletRequest);
  const int16_t x0 = *x, y0 = *y;
  *buttons = -1;

  // Byte 0 is the one with bit 7 set; a byte that arrives damaged starts
  // the wait afresh. A device that keeps sending something else is not a
  // tablet answering: after that many bytes the reading reports nothing.
  int count = 0, bytes = 0;
  for (;;) {
    uint8_t status = pc::In(ports.line_status);
    if ((status & kDataReady) == 0) {
      if (++count >= d.tablet_timeout) return;
      continue;
    }
    uint8_t byte = pc::In(ports.data);
    if (++bytes > kMaxStrayBytes) return;
    if (status & kReceiveErrors) {
      count = 0;
      continue;
    }
    if (byte & 0x80) {
      uint8_t report[5] = {byte, 0, 0, 0, 0};
      for (int i = 1; i < 5; ++i) {
        // A tablet that stops in the middle of a report (its cable pulled)
        // must not hang the program: each byte gets the timeout too.
        if (!WaitForByte(ports, d.tablet_timeout > 0 ? d.tablet_timeout : 1, &status)) return;
        report[i] = pc::In(ports.data);
        if (status & kReceiveErrors) return;
      }
      const uint16_t raw_x = uint16_t(4 * ((report[1] & 0x7F) + 128 * (report[2] & 0x7F)));
      const uint16_t raw_y = uint16_t(4 * ((report[3] & 0x7F) + 128 * (report[4] & 0x7F)));
      // Each press is reported once, on the first report that shows it.
      switch (report[0] & 7) {
        case 0:
          if (d.tablet_buttons == 2)
            *buttons = 0;
          else
            d.tablet_buttons = 2;
          break;
        case 1:
          if (d.tablet_buttons != 3) {
            d.tablet_buttons = 3;
            *buttons = 4;
          }
          break;
        default:
          if (d.tablet_buttons != 4) {
            d.tablet_buttons = 4;
            *buttons = 1;
          }
          break;
      }
      MoveBy(x, y, raw_x / d.step_x, raw_y / d.step_y, &d.tablet_last_x, &d.tablet_last_y);
      if (clamp) ClampPointer(x, y);
      if (*x == x0 && *y == y0 && *buttons == 0) *buttons = -1;
      return;
    }
  }
}

void ClampPointer(int16_t* x, int16_t* y) {
  const Kinit& k = Display.kinit;
  if (*x < 0 && Pointer.list_mode == kListClosed) *x = 0;
  if (*x > k.pixdots) *x = k.pixdots;
  if (*y < 0) *y = 0;
  if (*y > k.piydots) *y = int16_t(k.piydots + 2);
}

}  // namespace vexloadi
