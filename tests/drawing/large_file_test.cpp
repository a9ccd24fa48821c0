// A drawing at the start of a host file longer than DOS can hold: DOS sees
// the file's first 4 GiB - 1 bytes, and the drawing opens and draws as it
// would from a file of that size, never from a size that wrapped round.
#include <gtest/gtest.h>

#include <filesystem>

#include "pc/core/machine.h"
#include "pc/core/text_screen.h"
#include "tests/support/machine.h"
#include "tests/support/test_support.h"
#include "tools/lib/dwg_writer.h"
#include "vexloadi/devices/display.h"
#include "vexloadi/drawing/drawing.h"
#include "vexloadi/drawing/entity_walk.h"
#include "vexloadi/startup/program_state.h"
#include "vexloadi/viewer/viewer_state.h"

using namespace vexloadi;

namespace {

int vectors = 0;

void Count(int32_t, int32_t, int32_t, int32_t, int16_t) {
  ++vectors;
}

TEST(LargeFile, ADrawingAtTheStartOfAFileBeyondDosOpensAndDraws) {
  vexlo_test::TempDir c;
  vexlo_tools::DwgWriter w("AC1009");
  w.Line({0, 0}, {10, 10});
  w.Circle({5, 5}, 2);
  c.Write("BIG.DWG", w.Build());
  std::filesystem::resize_file(c.File("BIG.DWG"), (uint64_t(4) << 30) + 1024);

  pc::Settings settings;
  settings.mouse = "none";
  settings.start_dir = c.path();
  settings.drives = "C=" + c.path();
  vexlo_test::TestMachine machine({.settings = settings, .map_drives = true});
  ResetProgramState();
  Viewports.list[0].x1 = 1000;
  Viewports.list[0].y1 = 700;
  Viewports.count = 2;

  ASSERT_TRUE(OpenDrawing("C:\\BIG.DWG", 1));
  EXPECT_EQ(DrawingFileSize(), 0xFFFFFFFFu);
  Display.LineOutput = Count;
  vectors = 0;
  DrawDrawing();
  CloseDrawing();
  EXPECT_GT(vectors, 1);
  EXPECT_EQ(pc::ScreenText(pc::TheMachine().screen).find("press a key"), std::string::npos);
}

}  // namespace
