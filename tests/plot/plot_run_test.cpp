// PLOT from the viewer, with a viewport set up by hand: the plot program
// started twice on the same machine, the plot vector file, the printer data,
// and the viewer's state given back on every path.
#include "vexloadi/plot/plot_run.h"

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include "common/clip.h"
#include "tests/plot/plot_fixture.h"
#include "tools/lib/printer_data.h"
#include "vexloadi/devices/display.h"
#include "vexloadi/drawing/drawing.h"
#include "vexloadi/drawing/entity_walk.h"
#include "vexloadi/drawing/frames.h"
#include "vexloadi/plot/plot_writer.h"
#include "vexloadi/shell/shell.h"
#include "vexloadi/startup/program_state.h"
#include "vexloadi/startup/settings.h"
#include "vexloadi/viewer/input.h"
#include "vexloadi/viewer/layers.h"
#include "vexloadi/viewer/menu.h"
#include "vexloadi/viewer/viewer.h"
#include "vexloadi/viewer/viewer_state.h"

namespace plot_test {
namespace {

namespace fs = std::filesystem;

// Counts what the screen draws of the viewport, clipped as the writer clips.
int drawn_vectors = 0;
void CountVector(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t colour) {
  const vexloadi::Viewport& v = vexloadi::CurrentViewport();
  const ClipRectangle clip{v.x0, v.y0, v.x1, v.y1};
  if ((RegionCode(clip, x1, y1) & RegionCode(clip, x2, y2)) != 0) return;
  if (ClipLine(clip, x1, y1, x2, y2) != 0) ++drawn_vectors;
}

class PlotRunTest : public PlotTest {
 protected:
  void SetUp() override {
    std::string sample = std::string(VEXLO_BIN_DIR) + "/PLAN.DWG";
    if (!fs::exists(sample)) GTEST_SKIP() << "no sample drawing in " << VEXLO_BIN_DIR;
    fs::copy_file(std::string(VEXLO_BIN_DIR) + "/VEXLO2.OVL", program_.File("VEXLO2.OVL"));
    fs::copy_file(sample, drive_c_.File("PLAN.DWG"));
    PlotSettings s = MakeSettings(kPlotLaserJet, 4.0, 3.0);
    s.resolution_x = s.resolution_y = 75;
    WriteSettings(s);
  }
  void TearDown() override { Release(); }
  // What the viewer holds goes back to the machine's memory.
  static void Release() {
    vexloadi::CloseDrawing();
    vexloadi::FreePlotBuffer();
    for (int i = 0; i < vexloadi::kViewportCount; ++i) vexloadi::FreeLayers(i);
    vexloadi::FreeInsertFrames();
    vexloadi::ResetProgramState();
  }

  // The viewer showing PLAN.DWG in one viewport; then PLOT with the keys.
  int Plot(const std::string& keys) {
    Release();
    Boot(keys);
    if (before_run) before_run();
    vexloadi::ResetProgramState();
    pc::testing::SetProgramStart("Z:\\VEXLOADI.EXE", "");
    vexloadi::Startup.CurrentDrive = 3;
    std::snprintf(vexloadi::Shell.CurrentPath, sizeof vexloadi::Shell.CurrentPath, "\\");
    vexloadi::InitDisplay(0x7A, 0x8077);
    vexloadi::GoGraphics();
    vexloadi::ShowMenuBar();
    vexloadi::SetPointerBounds(vexloadi::Viewports.graphics_width - 2,
                               vexloadi::Viewports.graphics_height - 2, true);
    vexloadi::LoadViewport(0, "PLAN.DWG");
    before = vexloadi::CurrentViewport();
    line_output = vexloadi::Display.LineOutput;
    try {
      vexloadi::PlotRun(vexloadi::ViewerMode::kDrawing, 0);
    } catch (const pc::ProgramEnd& end) {
      return end.exit_code;
    }
    return -1;
  }
  std::string Screen() const { return pc::ScreenText(pc::TheMachine().screen); }
  void ExpectViewerBack() {
    const vexloadi::Viewport& v = vexloadi::CurrentViewport();
    EXPECT_EQ(v.x0, before.x0);
    EXPECT_EQ(v.y1, before.y1);
    EXPECT_EQ(v.x1, before.x1);
    EXPECT_EQ(v.scale_x, before.scale_x);
    EXPECT_EQ(v.offset_y, before.offset_y);
    EXPECT_EQ(vexloadi::Display.LineOutput, line_output);
    EXPECT_TRUE(vexloadi::Display.GraphicsActive);
    EXPECT_FALSE(vexloadi::Plot.file_open);
    EXPECT_EQ(vexloadi::Plot.PlotBuffer, nullptr);
  }

  vexloadi::Viewport before;
  vexloadi::LineOutputRoutine line_output = nullptr;
};

TEST_F(PlotRunTest, FromTheViewerToThePrinterFile) {
  // INIT: Enter starts the plot; PLOT: Enter takes the default file name.
  EXPECT_EQ(Plot("{Enter}{Enter}"), -1) << out_;
  ExpectViewerBack();
  // The vectors the screen shows of the viewport are in the plot file; the
  // fitted rectangle's edges round a little differently.
  std::string plot_file = vexlo_test::ReadFile(CFile("$PF.TMP"));
  drawn_vectors = 0;
  vexloadi::Display.LineOutput = CountVector;
  vexloadi::DrawDrawing();
  vexloadi::Display.LineOutput = line_output;
  EXPECT_GT(drawn_vectors, 10);
  EXPECT_EQ(plot_file.size() % 8, 4u);
  EXPECT_NEAR(double(plot_file.size() / 8), drawn_vectors, drawn_vectors * 0.05);
  std::string data = vexlo_test::ReadFile(CFile("PLAN.LST"));
  auto page = vexlo_tools::DecodePrinterData(std::vector<uint8_t>(data.begin(), data.end()));
  EXPECT_EQ(page.error, "");
  EXPECT_GT(page.CountDots(), 500);
  // Fitted to the 4-inch width (300 dots).
  int right = 0;
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x)
      if (page.Dot(x, y) && x > right) right = x;
  EXPECT_GT(right, 250);
  EXPECT_LT(right, 304);

  // The plot is the screen's picture: the viewport drawn on the screen
  // again, nearly every printed dot has a lit pixel where it came from (a
  // printed dot spans more than three pixels here).
  vexloadi::DrawDrawing();
  const pc::GraphicsSurface& g = pc::TheMachine().graphics;
  ASSERT_NE(g.pixels, nullptr);
  PlotSettings saved = SavedSettings();
  const double dx = before.x1 - before.x0, dy = before.y1 - before.y0;
  const double fx = (saved.width_dots - 2) / dx, fy = (saved.height_dots - 2) / dy;
  const double fit = std::min(fx, fy);
  // The plot's rows count from the top of the fitted rectangle, which keeps
  // the lower-left corner.
  const double top =
      fx < fy ? dy + int((saved.width_dots - dx) * dy / dx) : double(saved.height_dots);
  const int bottom_row = vexloadi::Display.kinit.ybias - 1;
  auto lit_near = [&](int sx, int sy) {
    for (int y = sy - 4; y <= sy + 4; ++y)
      for (int x = sx - 4; x <= sx + 4; ++x)
        if (x >= 0 && y >= 0 && x < g.width && y < g.height && g.pixels[y * g.width + x] != 0)
          return true;
    return false;
  };
  int dots = 0, matched = 0;
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) {
      if (!page.Dot(x, y)) continue;
      ++dots;
      int device_x = before.x0 + int(x / fit), device_y = before.y0 + int((top - y) / fit);
      matched += lit_near(device_x, bottom_row - device_y);
    }
  }
  // A picture out of place matches less than half.
  EXPECT_GT(matched, dots * 90 / 100) << matched << " of " << dots;
}

// PLAN.DWG's frame lies on the edges of its fitted view: on the paper it is
// the edge of the picture on all four sides, whichever printer and
// orientation.
TEST_F(PlotRunTest, NothingOfTheViewIsLostAtThePapersEdges) {
  const struct {
    uint8_t printer;
    uint8_t orientation;
  } cases[] = {{kPlotLaserJet, kPortrait},
               {kPlotLaserJet, kLandscape},
               {kPlotEpson, kPortrait},
               {kPlotEpson, kLandscape}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.printer) + " " + std::to_string(c.orientation));
    PlotSettings s = MakeSettings(c.printer, 4.0, 3.0, c.orientation);
    if (c.printer == kPlotLaserJet) s.resolution_x = s.resolution_y = 75;
    WriteSettings(s);
    ASSERT_EQ(Plot("{Enter}{Enter}"), -1) << out_;
    std::string data = vexlo_test::ReadFile(CFile("PLAN.LST"));
    auto page = vexlo_tools::DecodePrinterData(std::vector<uint8_t>(data.begin(), data.end()));
    ASSERT_EQ(page.error, "");
    int left = page.width, right = -1, top = page.height, bottom = -1;
    for (int y = 0; y < page.height; ++y) {
      for (int x = 0; x < page.width; ++x) {
        if (!page.Dot(x, y)) continue;
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
    ASSERT_GT(right - left, 100);
    ASSERT_GT(bottom - top, 100);
    int on_left = 0, on_right = 0, on_top = 0, on_bottom = 0;
    for (int y = top; y <= bottom; ++y)
      on_left += page.Dot(left, y), on_right += page.Dot(right, y);
    for (int x = left; x <= right; ++x)
      on_top += page.Dot(x, top), on_bottom += page.Dot(x, bottom);
    const int height = bottom - top + 1, width = right - left + 1;
    EXPECT_GT(on_left, height * 9 / 10) << on_left << " of " << height;
    EXPECT_GT(on_right, height * 9 / 10) << on_right << " of " << height;
    EXPECT_GT(on_top, width * 9 / 10) << on_top << " of " << width;
    EXPECT_GT(on_bottom, width * 9 / 10) << on_bottom << " of " << width;
    fs::remove(CFile("PLAN.LST"));
  }
}

TEST_F(PlotRunTest, EscInTheSettingsMakesNoPlot) {
  EXPECT_EQ(Plot("{Esc}"), -1);
  ExpectViewerBack();
  EXPECT_EQ(vexlo_test::ReadFile(CFile("$PF.TMP")), "");
  EXPECT_FALSE(vexlo_test::FileExists(CFile("PLAN.LST")));
}

TEST_F(PlotRunTest, AMissingPlotProgramIsReportedBeforeAnythingIsWritten) {
  fs::remove(program_.File("VEXLO2.OVL"));
  std::string settings = vexlo_test::ReadFile(program_.File("VEXLO-A.CFG"));
  EXPECT_EQ(Plot(" "), -1);
  EXPECT_NE(out_.find("\n Printer plot option not installed \n press a key "), std::string::npos);
  EXPECT_EQ(vexlo_test::ReadFile(program_.File("VEXLO-A.CFG")), settings);
  ExpectViewerBack();
}

TEST_F(PlotRunTest, APlotProgramThatCannotRunOrCrashesMakesNoPlot) {
  // Not a program at all.
  fs::permissions(program_.File("VEXLO2.OVL"),
                  fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                  fs::perm_options::remove);
  EXPECT_EQ(Plot(" "), -1);
  EXPECT_NE(out_.find(" Insufficient memory to run printer plot "), std::string::npos) << out_;
  ExpectViewerBack();
  // One that ends by a signal.
  fs::remove(program_.File("VEXLO2.OVL"));
  program_.Write("VEXLO2.OVL", "#!/bin/sh\nkill -SEGV $$\n");
  fs::permissions(program_.File("VEXLO2.OVL"), fs::perms::owner_all);
  EXPECT_EQ(Plot(" "), -1);
  EXPECT_NE(out_.find(" The printer plot program ended abnormally "), std::string::npos) << out_;
  EXPECT_EQ(vexlo_test::ReadFile(CFile("$PF.TMP")), "");
  ExpectViewerBack();
}

TEST_F(PlotRunTest, AKeyWhileDrawingCancelsThePlot) {
  before_run = [&] {
    front_->on_pump = [] {
      if (vexloadi::Plot.PlotBuffer != nullptr && !pc::TheMachine().keys.size())
        pc::TheMachine().PushKey(0x1F73);
    };
  };
  EXPECT_EQ(Plot("{Enter} "), -1);
  before_run = nullptr;
  EXPECT_NE(out_.find("\n Plot Cancelled \n press a key "), std::string::npos) << out_;
  EXPECT_FALSE(vexlo_test::FileExists(CFile("PLAN.LST")));
  ExpectViewerBack();
}

TEST_F(PlotRunTest, ADiskFullWhileWritingThePlotFileEndsWith255) {
  struct rlimit saved {};
  getrlimit(RLIMIT_FSIZE, &saved);
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  before_run = [&] {
    front_->on_pump = [&] {
      if (vexloadi::Plot.PlotBuffer != nullptr) {
        struct rlimit small = saved;
        small.rlim_cur = 12;
        setrlimit(RLIMIT_FSIZE, &small);
      }
    };
  };
  int code = Plot("{Enter} ");
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
  before_run = nullptr;
  EXPECT_EQ(code, vexloadi::kPlotDiskFullExitCode);
  EXPECT_NE(out_.find("\n Fatal Error: Disk full \n press a key "), std::string::npos) << out_;
}

TEST_F(PlotRunTest, BrokenSettingsMakeNoPlot) {
  // Settings spoilt after the plot program saved them are never divided by.
  Boot("  ");
  pc::testing::SetProgramStart("Z:\\VEXLOADI.EXE", "");
  PlotSettings s = MakeSettings(kPlotLaserJet, 4.0, 3.0);
  EXPECT_TRUE(vexloadi::ReadPlotSettings());
  s.width_dots = 0;
  WriteSettings(s);
  EXPECT_FALSE(vexloadi::ReadPlotSettings());
  s = MakeSettings(kPlotLaserJet, 4.0, 3.0);
  s.scale_x = 0;
  WriteSettings(s);
  EXPECT_FALSE(vexloadi::ReadPlotSettings());
  EXPECT_NE(out_.find(" Invalid config file "), std::string::npos);
  // Cut one byte before the last field used, and just after it.
  s = MakeSettings(kPlotLaserJet, 4.0, 3.0);
  const std::string bytes(reinterpret_cast<const char*>(&s), sizeof s);
  program_.Write("VEXLO-A.CFG", bytes.substr(0, kPlotSettingsNeeded - 1));
  EXPECT_FALSE(vexloadi::ReadPlotSettings());
  program_.Write("VEXLO-A.CFG", bytes.substr(0, kPlotSettingsNeeded));
  EXPECT_TRUE(vexloadi::ReadPlotSettings());
  // Landscape: the pairs are swapped for the writer.
  s = MakeSettings(kPlotLaserJet, 4.0, 3.0, kLandscape);
  s.origin_x_dots = 7;
  WriteSettings(s);
  EXPECT_TRUE(vexloadi::ReadPlotSettings());
  EXPECT_EQ(+vexloadi::Plot.settings.origin_y_dots, 7);
  EXPECT_EQ(+vexloadi::Plot.settings.width_dots, +s.height_dots);
}

}  // namespace
}  // namespace plot_test
