// The viewer run in-process: a key typed while a long drawing is drawn
// stops the drawing, and Esc then leaves the viewer.
#include <cstring>
#include <memory>

#include "pc/core/machine.h"
#include "pc/dos/drives.h"
#include "pc/dos/files.h"
#include "tests/support/test_support.h"
#include "tools/lib/dwg_writer.h"
#include "vexloadi/devices/display.h"
#include "vexloadi/drawing/entity_walk.h"
#include "vexloadi/shell/shell.h"
#include "vexloadi/startup/program_state.h"
#include "vexloadi/startup/settings.h"
#include "vexloadi/viewer/viewer.h"

using namespace vexloadi;

namespace {

// Types Esc at the given look at the input, and again whenever the program
// waits with nothing to do.
class EscAfterPolls : public pc::FrontEnd {
 public:
  explicit EscAfterPolls(int at) : at_(at) {}
  void Pump() override {
    if (++polls == at_) pc::TheMachine().PushKey(0x011B);
  }
  void Idle() override { pc::TheMachine().PushKey(0x011B); }
  bool RealTime() const override { return false; }
  int polls = 0;

 private:
  int at_;
};

TEST(ViewerLoop, EscTypedDuringALongDrawingStopsItAndLeaves) {
  constexpr int kLines = 40000;
  vexlo_tools::DwgWriter w("AC1009");
  for (int i = 0; i < kLines; ++i) w.Line({double(i % 200), double(i / 200)}, {i % 200 + 0.5, 0.0});
  w.SetExtents({0, 0, 0}, {200, 200, 0});
  w.SetView(100, 100, 200, 1.0);
  vexlo_test::TempDir c, z;
  c.Write("BIG.DWG", w.Build());

  pc::Settings settings;
  settings.mouse = "none";
  settings.start_dir = c.path();
  settings.program_dir = z.path();
  settings.drives = "C=" + c.path();
  pc::BootMachine(settings, std::make_unique<EscAfterPolls>(2000));
  pc::dos::InitDrives(settings);
  pc::dos::SetCurrentDrive(3);
  ResetProgramState();
  Startup.CurrentDrive = 3;
  std::strcpy(Shell.CurrentPath, "\\");
  InitDisplay(0x7A, 0x8077);
  std::strcpy(Shell.ViewNames[0], "BIG.DWG");
  const uint64_t before = Walk.records_walked;
  ViewFiles(Shell.ViewNames, 1);
  // The drawing stopped at the key, long before its end, and the key was
  // left for the command cycle, which left the viewer in text mode.
  EXPECT_GT(Walk.records_walked - before, 100u);
  EXPECT_LT(Walk.records_walked - before, uint64_t(kLines / 4));
  EXPECT_FALSE(Display.GraphicsActive);
  pc::dos::ResetDrives();
}

}  // namespace
