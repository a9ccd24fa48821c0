// The ADI digitizer driver at interrupt 79h: AX = 1 starts it, 2 ends it,
// 3 reads one report: 3 the pick button at (BX, CX), 4 the other button,
// each press once; otherwise 2, the puck at (BX, CX), on every read, as a
// digitizer reports its puck while it lies on the tablet (so that a reading
// made to settle the position finds it). Raw coordinates from the host
// pointer, y upward; AX 0 before the start.
#include <deque>

#include "pc/core/machine.h"
#include "pc/core/pointer.h"
#include "pc/core/regs.h"
#include "pc/devices/devices.h"

namespace pc::devices {
namespace {

constexpr uint8_t kVector = 0x79;
constexpr size_t kMaxReports = 64;

struct Report {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
};

struct Digitizer {
  bool started = false;
  std::deque<Report> reports;
};

Digitizer& TheDigitizer() {
  return TheMachine().Part<Digitizer>();
}

Report Puck(uint16_t ax) {
  uint32_t x = 0, y = 0;
  RawPointer(&x, &y);
  Report report;
  report.ax = ax;
  report.bx = uint16_t(x);
  report.cx = uint16_t(y);
  return report;
}

void OnPointer(const PointerChange& change) {
  Digitizer& d = TheDigitizer();
  if (!d.started || change.kind != PointerChange::kPress) return;
  if (d.reports.size() >= kMaxReports) d.reports.pop_front();
  d.reports.push_back(Puck(change.button == 0 ? 3 : 4));
}

void Service(Regs& r) {
  Digitizer& d = TheDigitizer();
  switch (r.ax) {
    case 1:
      d.started = true;
      d.reports.clear();
      r.ax = 1;
      break;
    case 2:
      d.started = false;
      d.reports.clear();
      break;
    case 3: {
      if (!d.started && d.reports.empty()) {
        r.ax = 0;
        break;
      }
      Report report = Puck(2);
      if (!d.reports.empty()) {
        report = d.reports.front();
        d.reports.pop_front();
      }
      r.ax = report.ax;
      r.bx = report.bx;
      r.cx = report.cx;
      r.dx = report.dx;
      break;
    }
    default:
      r.ax = 0;
      break;
  }
}

}  // namespace

void InstallDigitizer() {
  SetVector(kVector, RegisterRoutine([](Regs& r, std::span<const uint16_t>) { Service(r); }));
  AddPointerListener(OnPointer);
}

void QueueDigitizerReport(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
  TheDigitizer().reports.push_back(Report{ax, bx, cx, dx});
}

}  // namespace pc::devices
