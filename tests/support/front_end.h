// The one front end of the in-process tests: it types what a test asks for
// when the program waits, and keeps what the program writes. Everything is
// off until a test turns it on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pc/core/machine.h"

namespace vexlo_test {

constexpr uint16_t kEscKey = 0x011B;

class FakeFrontEnd : public pc::FrontEnd {
 public:
  // Typed one at a time, each when the program is idle.
  std::vector<uint16_t> keys;
  // Once `keys` are typed: Esc whenever the program is idle.
  bool escape_when_idle = false;
  // Types only while the program waits in a key read, not while it polls.
  bool only_when_blocked = false;
  // Esc once, at this pump (0: never): a key that comes while the program
  // is busy.
  int escape_at_pump = 0;
  // DOS standard output is added here when it is set.
  std::string* output = nullptr;
  // Whether the machine's clock follows the host's.
  bool real_time = false;

  // The pumps so far.
  int pumps = 0;

  void Pump() override {
    if (++pumps == escape_at_pump) pc::TheMachine().PushKey(kEscKey);
  }
  void Idle() override {
    pc::Machine& m = pc::TheMachine();
    if (only_when_blocked && !m.blocked_on_input) return;
    if (next_ < keys.size()) {
      m.PushKey(keys[next_++]);
    } else if (escape_when_idle) {
      m.PushKey(kEscKey);
    }
  }
  void StandardOutput(const char* bytes, size_t count) override {
    if (output != nullptr) output->append(bytes, count);
  }
  bool RealTime() const override { return real_time; }

 private:
  size_t next_ = 0;
};

// A fake front end that leaves with Esc whenever the program waits.
inline std::unique_ptr<FakeFrontEnd> EscapingFrontEnd() {
  auto front = std::make_unique<FakeFrontEnd>();
  front->escape_when_idle = true;
  return front;
}

}  // namespace vexlo_test
