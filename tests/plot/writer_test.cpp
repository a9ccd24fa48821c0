// The viewer's side of the plot vector file: vectors clipped to the current
// viewport, turned into printer dots, and written in blocks, none lost.
#include <cerrno>
#include <cstring>

#include "pc/core/machine.h"
#include "pc/core/text_screen.h"
#include "pc/dos/drives.h"
#include "pc/dos/files.h"
#include "tests/support/machine.h"
#include "tests/support/test_support.h"
#include "vexloadi/plot/plot_run.h"
#include "vexloadi/plot/plot_writer.h"
#include "vexloadi/startup/program_state.h"
#include "vexloadi/viewer/viewer_state.h"

// Checks the plot vector file the viewer writes, by reading $PF.TMP back from a temporary drive.
// Boot starts a test machine, sets a known viewport and opens the file in the global Plot state;
// after AllocatePlotBuffer, PlotWriter collects records, and Finish flushes, closes and decodes
// them for comparison with this operator. The buffer must be allocated before vectors are written
// and flushed before the file is read. Later tests cover a full disk, too little memory, and
// PlotTransform, which fits the viewport to the paper and writes the file's header.
inline bool operator==(const PlotRecord& a, const PlotRecord& b) {
  return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

namespace {

using vexloadi::Plot;
using vexloadi::PlotWriter;

class Writer : public testing::Test {
 protected:
  void SetUp() override { Boot(450 * 1024); }
  void TearDown() override {
    // Finish has often freed the buffer already, and one test never gets one, so FreePlotBuffer
    // has to accept a call with nothing to free.
    vexloadi::FreePlotBuffer();
    vexloadi::ResetProgramState();
    machine_.End();
  }
  // A test may call this again to start over with other memory. The viewport runs from 100 to 600
  // across and 50 to 400 up, and with both scales at 1.0 one pixel becomes one dot.
  void Boot(uint32_t free_memory) {
    pc::Settings settings;
    settings.start_dir = drive_.path();
    settings.program_dir = drive_.path();
    settings.free_memory = free_memory;
    machine_.Boot({.settings = settings, .map_drives = true});
    vexloadi::ResetProgramState();
    vexloadi::Viewport& v = vexloadi::CurrentViewport();
    v.x0 = 100;
    v.y0 = 50;
    v.x1 = 600;
    v.y1 = 400;
    ASSERT_EQ(pc::dos::Create("$PF.TMP", 0, &Plot.file), 0);
    Plot.file_open = true;
    Plot.settings.scale_x = Plot.settings.scale_y = 1.0;
  }
  // The records of the file once it is complete.
  std::vector<PlotRecord> Finish() {
    // The flush must come before the close, since the last records may still be in the buffer.
    vexloadi::FlushPlotBuffer();
    pc::dos::Close(Plot.file);
    Plot.file_open = false;
    vexloadi::FreePlotBuffer();
    std::string bytes = vexlo_test::ReadFile(drive_.File("$PF.TMP"));
    // The division drops a torn record at the end, so the copy below stays inside the bytes read;
    // the remainder check then reports it.
    std::vector<PlotRecord> records(bytes.size() / sizeof(PlotRecord));
    std::memcpy(records.data(), bytes.data(), records.size() * sizeof(PlotRecord));
    EXPECT_EQ(bytes.size() % sizeof(PlotRecord), 0u);
    return records;
  }
  vexlo_test::TempDir drive_;
  vexlo_test::TestMachine machine_;
};

TEST_F(Writer, VectorsBecomePrinterDotsFromTheTopLeft) {
  vexloadi::AllocatePlotBuffer();
  EXPECT_EQ(Plot.buffer_capacity, 1024);
  // Dots count from the viewport's left edge and down from its top: x 100 becomes 0, and y 400,
  // the top, becomes 0.
  PlotWriter(100, 400, 110, 400, 7);
  Plot.settings.scale_y = 0.5;
  Plot.settings.origin_y_dots = 30;
  // 400 - 299 = 101 rows, halved to 50.5, plus the origin of 30: the dot is 80 and the half is
  // lost.
  PlotWriter(100, 299, 100, 299, 1);
  // Clipped to the viewport; wholly outside, nothing.
  Plot.settings.scale_y = 1.0;
  Plot.settings.origin_y_dots = 0;
  Plot.settings.origin_x_dots = 5;
  // Cut at the left edge, the line runs from 100 to 200, which gives dots 0 to 100 and, with the
  // origin of 5, 5 to 105.
  PlotWriter(0, 300, 200, 300, 1);
  // It ends at 99, one pixel short of the viewport's left edge, so it leaves no record.
  PlotWriter(0, 100, 99, 300, 1);
  PlotWriter(650, 100, 700, 300, 1);
  std::vector<PlotRecord> records = Finish();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0], (PlotRecord{0, 0, 10, 0}));
  EXPECT_EQ(+records[1].y1, 80);
  EXPECT_EQ(records[2], (PlotRecord{5, 100, 105, 100}));
}

// Extreme but accepted settings (a slide plotted at a scale of millions):
// the dots stop at the ends of the 16-bit range, on the side they lie.
TEST_F(Writer, DotsBeyondTheRangeAreHeldAtItsEnds) {
  vexloadi::AllocatePlotBuffer();
  Plot.settings.scale_x = 1e9;
  Plot.settings.scale_y = -1e9;
  Plot.settings.origin_x_dots = 32767;
  Plot.settings.origin_y_dots = -32768;
  // One end lies 500 pixels right and 350 down, far beyond the range once scaled. The other has
  // distance 0 and lands exactly on the origin, which already sits at the limits, so both ends
  // give the same dot.
  PlotWriter(600, 50, 100, 400, 1);
  std::vector<PlotRecord> records = Finish();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0], (PlotRecord{32767, -32768, 32767, -32768}));
}

TEST_F(Writer, NoVectorIsLostAtTheBufferBoundary) {
  // Little memory: a buffer of 100 records.
  Boot(800);
  vexloadi::AllocatePlotBuffer();
  EXPECT_GT(Plot.buffer_capacity, 0);
  EXPECT_LE(Plot.buffer_capacity, 100);
  int kept = 0;
  // With at most 100 records to a buffer, 1050 vectors force it out at least ten times.
  for (int i = 0; i < 1050; ++i) {
    int x = 100 + i % 400;
    // The end at y 40 lies below the viewport and is cut to 50, giving dot 400 - 50 = 350; the end
    // at 390 gives 10.
    PlotWriter(x, 60, x, i % 3 == 0 ? 40 : 390, 1);
    ++kept;
    // Vectors that are dropped fall at varying places in the buffer and must neither take a record
    // nor disturb the count.
    if (i % 7 == 0) PlotWriter(10, 10, 20, 20, 1);  // outside
  }
  std::vector<PlotRecord> records = Finish();
  ASSERT_EQ(int(records.size()), kept);
  for (int i = 0; i < kept; ++i) {
    // The start x follows the loop counter, so a lost, doubled or reordered record shows at its
    // index.
    ASSERT_EQ(+records[size_t(i)].x1, i % 400) << i;
    ASSERT_EQ(+records[size_t(i)].y2, i % 3 == 0 ? 350 : 10) << i;
  }
}

TEST_F(Writer, ADiskThatIsFullEndsTheProgramWith255) {
  vexloadi::AllocatePlotBuffer();
  PlotWriter(100, 60, 200, 60, 1);
  // Armed after the file was created and while the vector is still in the buffer, so the failure
  // meets the flush.
  pc::dos::FailHostCallsForTest(ENOSPC, 1);
  int code = -1;
  try {
    vexloadi::FlushPlotBuffer();
  } catch (const pc::ProgramEnd& end) {
    code = end.exit_code;
  }
  EXPECT_EQ(code, vexloadi::kPlotDiskFullExitCode);
  EXPECT_NE(pc::ScreenText(pc::TheMachine().screen).find(" Fatal Error: Disk full "),
            std::string::npos);
}

TEST_F(Writer, NoMemoryForOneRecordIsFatal) {
  // Four bytes cannot hold one record of four 16-bit coordinates.
  Boot(4);
  int code = -1;
  try {
    vexloadi::AllocatePlotBuffer();
  } catch (const pc::ProgramEnd& end) {
    code = end.exit_code;
  }
  EXPECT_EQ(code, 1);
}

}  // namespace

namespace {

class Transform : public Writer {};

TEST_F(Transform, TheViewportIsFittedToThePlotArea) {
  // The header is expected as height then width in portrait, swapped in landscape. The last two
  // values are the scales PlotTransform leaves in the settings: the Epson's correction falls on y
  // in portrait and on x in landscape.
  struct Case {
    const char* what;
    uint8_t printer, orientation;
    vexloadi::FileKind kind;
    double scale_x, scale_y;
    int16_t header[2];
    int16_t x1, y1;
    double settings_x, settings_y;
  };
  const Case cases[] = {
      // 600 x 300 dots into 1200 x 900: fitted by width, 1200 x 600.
      {"portrait",
       kPlotLaserJet,
       kPortrait,
       vexloadi::FileKind::kDrawing,
       2,
       2,
       {600, 1200},
       1300,
       650,
       1,
       1},
      {"landscape",
       kPlotLaserJet,
       kLandscape,
       vexloadi::FileKind::kDrawing,
       2,
       2,
       {1200, 600},
       1300,
       650,
       1,
       1},
      {"Epson portrait",
       kPlotEpson,
       kPortrait,
       vexloadi::FileKind::kDrawing,
       2,
       2,
       {600, 1200},
       1300,
       650,
       1,
       1 / 1.6666},
      {"Epson landscape",
       kPlotEpson,
       kLandscape,
       vexloadi::FileKind::kDrawing,
       2,
       2,
       {1200, 600},
       1300,
       650,
       1 / 1.6666,
       1},
      // Pixels twice as wide as high: the rows are stretched to match.
      {"non-square",
       kPlotLaserJet,
       kPortrait,
       vexloadi::FileKind::kDrawing,
       2,
       1,
       {1200, 1200},
       1300,
       650,
       1,
       2},
      {"slide",
       kPlotLaserJet,
       kPortrait,
       vexloadi::FileKind::kSlide,
       2,
       1,
       {1200, 1200},
       1300,
       650,
       1,
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // PlotTransform changes the viewport and the settings, and the previous case closed the file,
    // so each case starts from a fresh boot.
    Boot(450 * 1024);
    vexloadi::Viewport& v = vexloadi::CurrentViewport();
    v.x1 = 700;
    v.y1 = 350;
    v.scale_x = c.scale_x;
    v.scale_y = c.scale_y;
    v.offset_x = 10;
    v.offset_y = 20;
    v.file_type = c.kind;
    PlotSettings& s = Plot.settings;
    s.printer = c.printer;
    s.orientation = c.orientation;
    s.width_dots = 1200;
    s.height_dots = 900;
    // The drawing is scaled by two dots less than the paper's 1200, over a viewport 600 wide,
    // although the viewport itself grows to the full 1200.
    const double f = 1198.0 / 600.0;
    vexloadi::PlotTransform();
    EXPECT_EQ(v.x1, c.x1);
    EXPECT_EQ(v.y1, c.y1);
    EXPECT_DOUBLE_EQ(v.scale_x, c.scale_x * f);
    // The offset is scaled about the viewport's corner and its fraction dropped: 110 x 1.99667 -
    // 100 = 119.63 gives 119.
    EXPECT_EQ(v.offset_x, int32_t((10 + 100) * f - 100));
    EXPECT_EQ(v.offset_y, int32_t((20 + 50) * f - 50));
    EXPECT_DOUBLE_EQ(+s.scale_x, c.settings_x);
    EXPECT_DOUBLE_EQ(+s.scale_y, c.settings_y);
    // From here on, lines the viewer draws go to the plot file.
    EXPECT_EQ(vexloadi::Display.LineOutput, &PlotWriter);
    // Finish does not fit here, because the file holds a four-byte header and no whole record.
    // Nothing is flushed first, so PlotTransform must have written the header itself.
    pc::dos::Close(Plot.file);
    Plot.file_open = false;
    vexloadi::FreePlotBuffer();
    std::string header = vexlo_test::ReadFile(drive_.File("$PF.TMP"));
    ASSERT_EQ(header.size(), 4u);
    int16_t values[2];
    std::memcpy(values, header.data(), 4);
    EXPECT_EQ(values[0], c.header[0]);
    EXPECT_EQ(values[1], c.header[1]);
  }
}

}  // namespace
