// The ADI digitizer driver at interrupt 79h: AX = 1 starts it, 2 ends it,
// 3 reads one report: AX 0 nothing, 2 moved to (BX, CX), 3 the pick button
// at (BX, CX), 4 the other button; raw coordinates from the host pointer,
// y upward. Moves in a row are one report; every press is one.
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
  static Digitizer digitizer;
  return digitizer;
}

void Queue(const Report& report) {
  std::deque<Report>& reports = TheDigitizer().reports;
  if (report.ax == 2 && !reports.empty() && reports.back().ax == 2) {
    reports.back() = report;
    return;
  }
  if (reports.size() >= kMaxReports) reports.pop_front();
  reports.push_back(report);
}

void OnPointer(const PointerChange& change) {
  if (!TheDigitizer().started || change.kind == PointerChange::kRelease) return;
  uint32_t x = 0, y = 0;
  RawPointer(&x, &y);
  Report report;
  report.ax = change.kind == PointerChange::kMove ? 2 : (change.button == 0 ? 3 : 4);
  report.bx = uint16_t(x);
  report.cx = uint16_t(y);
  Queue(report);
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
    case 3:
      if (d.reports.empty()) {
        r.ax = 0;
        break;
      }
      r.ax = d.reports.front().ax;
      r.bx = d.reports.front().bx;
      r.cx = d.reports.front().cx;
      r.dx = d.reports.front().dx;
      d.reports.pop_front();
      break;
    default:
      r.ax = 0;
      break;
  }
}

}  // namespace

void InstallDigitizer() {
  TheDigitizer() = Digitizer{};
  SetVector(kVector, RegisterRoutine([](Regs& r, std::span<const uint16_t>) { Service(r); }));
  AddPointerListener(OnPointer);
}

void QueueDigitizerReport(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
  TheDigitizer().reports.push_back(Report{ax, bx, cx, dx});
}

}  // namespace pc::devices
