// The one way a test boots a PC: a TestMachine, booted from a few options
// and ended when it goes (at the end of the test, or of its fixture).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "pc/core/machine.h"
#include "pc/core/settings.h"
#include "pc/core/testing.h"

namespace vexlo_test {

struct BootOptions {
  // The machine's settings: drives, screen mode, printer, ports, driver log...
  pc::Settings settings{};
  // The drivers resident at boot: those of a PC the programs run on.
  pc::ResidentDrivers drivers = pc::testing::kProgramDrivers;
  // The front end. Without one, pc::testing's: a blocked key read is
  // answered with Esc, nothing is shown or kept.
  std::unique_ptr<pc::FrontEnd> front{};
  // Without a front end: the headless one the settings make instead (its
  // key script, its screen captures), as a program run headless has.
  bool headless = false;
  // The drives mapped from the settings as a program's start maps them:
  // settings.drives, else C: at settings.start_dir; Z: at
  // settings.program_dir. Without it the machine has no drive.
  bool map_drives = false;
  // What a program started now sees: its DOS path ("Z:\\VEXLOADI.EXE"),
  // command tail and environment. Nothing is set when the path is "".
  std::string program{};
  std::string tail{};
  std::map<std::string, std::string> environment{};
};

// A fixture holds one as a member declared after the folders the machine
// uses, so that the machine ends (its files closed, its printer flushed)
// before they are removed.
class TestMachine {
 public:
  TestMachine() = default;
  explicit TestMachine(BootOptions options) { Boot(std::move(options)); }
  ~TestMachine() { End(); }
  TestMachine(const TestMachine&) = delete;
  TestMachine& operator=(const TestMachine&) = delete;

  // Boots a fresh machine; one still running ends first.
  void Boot(BootOptions options = {});
  // Ends the machine (files closed, the printer flushed, the front end
  // finished): ShutdownMachine's exit code, 0 when none runs.
  int End();
};

}  // namespace vexlo_test
