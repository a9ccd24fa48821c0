#include "pc/core/testing.h"

namespace pc::testing {
namespace {

class AnsweringFrontEnd : public FrontEnd {
 public:
  void Idle() override {
    if (TheMachine().blocked_on_input) TheMachine().PushKey(0x011B);
  }
  bool RealTime() const override { return false; }
};

}  // namespace

std::unique_ptr<FrontEnd> MakeAnsweringFrontEnd() {
  return std::make_unique<AnsweringFrontEnd>();
}

void BootTestMachine(const Settings& settings, const ResidentDrivers& drivers,
                     std::unique_ptr<FrontEnd> front) {
  BootMachine(settings, drivers, front ? std::move(front) : MakeAnsweringFrontEnd());
}

}  // namespace pc::testing
