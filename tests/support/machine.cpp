/*
 * Turns a test's options into a booted PC; drives and program start are set only after the boot,
 * on the new machine.
 */
#include "tests/support/machine.h"

#include "pc/dos/drives.h"

namespace vexlo_test {

void TestMachine::Boot(BootOptions options) {
  std::unique_ptr<pc::FrontEnd> front = std::move(options.front);
  // A front end given by the test wins, even when headless is set.
  if (front == nullptr && options.headless) front = pc::MakeHeadlessFrontEnd(options.settings);
  pc::testing::BootTestMachine(options.settings, options.drivers, std::move(front));
  if (options.map_drives) pc::dos::InitDrives(options.settings);
  if (!options.program.empty()) {
    pc::testing::SetProgramStart(options.program, options.tail, options.environment);
  }
}

int TestMachine::End() {
  return pc::ShutdownMachine();
}

}  // namespace vexlo_test
