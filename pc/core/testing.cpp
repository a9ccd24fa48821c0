#include "pc/core/testing.h"

namespace pc::testing {
namespace {

// A blocked key read is answered with Esc at once; nothing else happens.
class AnsweringFrontEnd : public FrontEnd {
 public:
  AnsweringFrontEnd() : FrontEnd(kNoPump) {}
  void Idle() override {
    if (TheMachine().blocked_on_input) TheMachine().PushKey(0x011B);
  }
  bool RealTime() const override { return false; }
};

}  // namespace

void BootTestMachine(const Settings& settings, const ResidentDrivers& drivers,
                     std::unique_ptr<FrontEnd> front) {
  BootMachine(settings, drivers, front ? std::move(front) : std::make_unique<AnsweringFrontEnd>());
}

}  // namespace pc::testing
