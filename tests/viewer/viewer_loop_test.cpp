// The viewer run in-process: a key typed while a long drawing is drawn
// stops the drawing, and Esc then leaves the viewer.
#include <cstring>
#include <memory>
#include <vector>

#include "pc/core/machine.h"
#include "pc/dos/drives.h"
#include "pc/dos/files.h"
#include "tests/support/front_end.h"
#include "tests/support/machine.h"
#include "tests/support/test_support.h"
#include "tools/lib/dwg_writer.h"
#include "vexloadi/devices/display.h"
#include "vexloadi/drawing/entity_walk.h"
#include "vexloadi/shell/shell.h"
#include "vexloadi/startup/program_state.h"
#include "vexloadi/startup/settings.h"
#include "vexloadi/viewer/viewer.h"
#include "vexloadi/viewer/viewer_state.h"

using namespace vexloadi;

namespace {

// Types its keys one at a time whenever the program waits, then Esc.
std::unique_ptr<vexlo_test::FakeFrontEnd> Typing(std::vector<uint16_t> keys) {
  auto front = vexlo_test::EscapingFrontEnd();
  front->keys = std::move(keys);
  return front;
}

// Types Esc at the given look at the input, and again whenever the program
// waits with nothing to do.
std::unique_ptr<vexlo_test::FakeFrontEnd> EscAfterPolls(int at) {
  auto front = vexlo_test::EscapingFrontEnd();
  front->escape_at_pump = at;
  return front;
}

// A machine with drive C on the folder, the display driver started.
void Boot(vexlo_test::TestMachine& machine, const vexlo_test::TempDir& c,
          const vexlo_test::TempDir& z, std::unique_ptr<pc::FrontEnd> front) {
  pc::Settings settings;
  settings.mouse = "none";
  settings.start_dir = c.path();
  settings.program_dir = z.path();
  settings.drives = "C=" + c.path();
  machine.Boot({.settings = settings, .front = std::move(front), .map_drives = true});
  pc::dos::SetCurrentDrive(3);
  ResetProgramState();
  Startup.CurrentDrive = 3;
  std::strcpy(Shell.CurrentPath, "\\");
  InitDisplay(0x7A, 0x8077);
}

TEST(ViewerLoop, SeveralFilesStartWithTheLayoutDialog) {
  vexlo_test::TempDir c, z;
  for (const char* name : {"A.DWG", "B.DWG"}) {
    vexlo_tools::DwgWriter w("AC1009");
    w.Line({0, 0}, {10, 10});
    w.SetExtents({0, 0, 0}, {10, 10, 0});
    c.Write(name, w.Build());
  }
  // 3: the left and the right half.
  vexlo_test::TestMachine machine;
  Boot(machine, c, z, Typing({0x0433}));
  std::strcpy(Shell.ViewNames[0], "A.DWG");
  std::strcpy(Shell.ViewNames[1], "B.DWG");
  ViewFiles(Shell.ViewNames, 2);
  EXPECT_EQ(Viewports.count, 2);
  EXPECT_STREQ(Viewports.list[0].file_name, "A.DWG");
  EXPECT_STREQ(Viewports.list[1].file_name, "B.DWG");
  EXPECT_EQ(Viewports.list[1].x0, 479 + 2);
  EXPECT_FALSE(Display.GraphicsActive);
}

TEST(ViewerLoop, LeavingTheFirstLayoutDialogGivesOneViewport) {
  vexlo_test::TempDir c, z;
  vexlo_tools::DwgWriter w("AC1009");
  w.Line({0, 0}, {10, 10});
  c.Write("A.DWG", w.Build());
  vexlo_test::TestMachine machine;
  Boot(machine, c, z, Typing({}));
  std::strcpy(Shell.ViewNames[0], "A.DWG");
  std::strcpy(Shell.ViewNames[1], "A.DWG");
  ViewFiles(Shell.ViewNames, 2);
  EXPECT_EQ(Viewports.count, 1);
  EXPECT_EQ(Viewports.list[0].x1, 959);
}

TEST(ViewerLoop, EscTypedDuringALongDrawingStopsItAndLeaves) {
  constexpr int kLines = 40000;
  vexlo_tools::DwgWriter w("AC1009");
  for (int i = 0; i < kLines; ++i) w.Line({double(i % 200), double(i / 200)}, {i % 200 + 0.5, 0.0});
  w.SetExtents({0, 0, 0}, {200, 200, 0});
  w.SetView(100, 100, 200, 1.0);
  vexlo_test::TempDir c, z;
  c.Write("BIG.DWG", w.Build());
  vexlo_test::TestMachine machine;
  Boot(machine, c, z, EscAfterPolls(2000));
  std::strcpy(Shell.ViewNames[0], "BIG.DWG");
  const uint64_t before = Walk.records_walked;
  ViewFiles(Shell.ViewNames, 1);
  // The drawing stopped at the key, long before its end, and the key was
  // left for the command cycle, which left the viewer in text mode.
  EXPECT_GT(Walk.records_walked - before, 100u);
  EXPECT_LT(Walk.records_walked - before, uint64_t(kLines / 4));
  EXPECT_FALSE(Display.GraphicsActive);
}

}  // namespace
