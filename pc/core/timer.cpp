// The BIOS data area and the timer tick count (18.2 ticks a second, counted
// from midnight). With a real-time front end the count follows the host's
// clock; otherwise it advances by one every kPollsPerTick polls (reads of
// the count, input polls), so that scripted runs are the same every time.
#include "pc/core/timer.h"

#include <chrono>
#include <ctime>

#include "pc/core/machine.h"
#include "pc/core/regs.h"

namespace pc {

Timer::Timer() {
  PutWord(0x00, 0x3F8);   // COM1
  PutWord(0x02, 0x2F8);   // COM2
  PutWord(0x10, 0x0427);  // two serial ports, colour 80 x 25, a coprocessor, diskettes
  data_area[0x49] = 3;    // text mode 3
  PutWord(0x4A, 80);
}

namespace {

constexpr uint32_t kPollsPerTick = 1000;
constexpr uint32_t kTicksPerDay = 0x1800B0;

Timer& TheTimer() {
  return TheMachine().Part<Timer>();
}

uint32_t HostTicksSinceMidnight() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  double fraction =
      double(std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count() % 1000) /
      1000.0;
  double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
  return uint32_t(seconds * 1193180.0 / 65536.0) % kTicksPerDay;
}

bool RealTime() {
  const Machine& m = TheMachine();
  return m.front != nullptr && m.front->RealTime();
}

}  // namespace

namespace detail {

uint32_t TimerTickCount() {
  if (RealTime()) return HostTicksSinceMidnight();
  CountPoll();
  return uint32_t(TheMachine().polls / kPollsPerTick % kTicksPerDay);
}

uint8_t BiosDataByte(uint16_t offset) {
  offset &= 0xFF;
  if (offset >= 0x6C && offset < 0x70) return uint8_t(TimerTickCount() >> (8 * (offset - 0x6C)));
  return TheTimer().data_area[offset];
}

void SetBiosDataByte(uint16_t offset, uint8_t value) {
  offset &= 0xFF;
  if (offset >= 0x6C && offset < 0x70) return;  // the count is the clock's
  TheTimer().data_area[offset] = value;
}

}  // namespace detail

}  // namespace pc
