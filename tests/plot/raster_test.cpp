// The PLOT run: bands and phases, the dots of the segments, the printer data
// of both printers byte for byte (to a file and to LPT1), and every way it
// stops. Golden files: tests/golden/plot_*.lst; run with
// VEXLO_UPDATE_GOLDEN=1 to record them again (a picture of each is written
// into the current folder to look at before committing).
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "common/clip.h"
#include "tests/plot/plot_fixture.h"
#include "tests/support/golden.h"
#include "tools/lib/printer_data.h"

namespace plot_test {
namespace {

using namespace std::string_literals;
using vexlo2::Plot;
using vexlo_tools::DecodePrinterData;
using vexlo_tools::PrintedPage;

std::vector<uint8_t> Bytes(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

std::string GoldenPath(const std::string& name) {
  return std::string(VEXLO_SOURCE_DIR) + "/tests/golden/" + name;
}

void WritePgm(const PrintedPage& page, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "P5\n" << page.width << " " << page.height << "\n255\n";
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x) out.put(page.Dot(x, y) ? char(0) : char(255));
}

class Raster : public PlotTest {
 protected:
  Outcome PlotToFile(const PlotSettings& s, const std::string& keys = "{Enter}",
                     uint32_t free_memory = 450 * 1024) {
    WriteSettings(s);
    return Run({"PLOT", "C:\\PLAN.DWG"}, keys, free_memory);
  }
  std::string Output() const { return vexlo_test::ReadFile(CFile("PLAN.LST")); }

  void ExpectGolden(const std::string& name, const std::string& bytes) {
    if (vexlo_test::RecordingGoldens()) {
      std::ofstream(GoldenPath(name), std::ios::binary) << bytes;
      // A picture of it to look at before it is committed, in the folder
      // the test runs in.
      WritePgm(DecodePrinterData(Bytes(bytes)), name + ".pgm");
      return;
    }
    std::string golden = vexlo_test::ReadFile(GoldenPath(name));
    EXPECT_TRUE(golden == bytes) << name << " differs from its golden file (" << bytes.size()
                                 << " bytes, golden " << golden.size()
                                 << "). After a deliberate change run with VEXLO_UPDATE_GOLDEN=1.";
  }
};

// A small picture: a frame, a diagonal, a dot pattern that makes the byte
// 0x1A (dots 3, 4 and 6 of a byte), and a line whose Epson row ends at
// column 25.
std::vector<PlotRecord> Picture() {
  return {{0, 0, 99, 0},    {99, 0, 99, 59},  {99, 59, 0, 59},  {0, 59, 0, 0},  {5, 5, 60, 50},
          {19, 20, 19, 20}, {20, 20, 20, 20}, {22, 20, 22, 20}, {0, 70, 25, 70}};
}

TEST_F(Raster, BandsAndPhases) {
  const struct {
    uint8_t printer;
    double width, height;
    int feed, origin_y;
    uint32_t free_memory;
    int page_width, page_height, band_height, phase_count, band_size;
  } cases[] = {
      // LaserJet at 300 dpi, 8 x 10 inches: 16 phases of 192 rows.
      {kPlotLaserJet, 8, 10, 3000, 0, 450 * 1024, 2408, 3000, 192, 15, 64801},
      // The plot reaches beyond the page: the page's height counts.
      {kPlotLaserJet, 8, 10, 3000, 300, 450 * 1024, 2408, 3000, 192, 15, 64801},
      {kPlotLaserJet, 8, 10, 500, 0, 450 * 1024, 2408, 3000, 192, 2, 64801},
      // Epson, 8 x 10 inches: the feed extent 1200 becomes 720 rows.
      {kPlotEpson, 8, 10, 1200, 0, 450 * 1024, 960, 728, 520, 1, 64801},
      // A small page fits one band.
      {kPlotEpson, 2, 1, 100, 0, 450 * 1024, 240, 80, 80, 0, 64801},
      // Less memory: shorter bands.
      {kPlotLaserJet, 8, 10, 3000, 0, 20000, 2408, 3000, 48, 62, 20000},
  };
  for (const auto& c : cases) {
    Boot("", c.free_memory);
    Plot.settings = MakeSettings(c.printer, c.width, c.height);
    Plot.settings.origin_y_dots = int16_t(c.origin_y);
    // Memory a test before may have left in use counts too.
    const int32_t band_size =
        c.band_size < 64801 ? int32_t(pc::dos::FarFreeMemory() & ~7u) : c.band_size;
    vexlo2::SizeBands(c.feed);
    SCOPED_TRACE(std::to_string(c.feed) + " " + std::to_string(c.free_memory));
    EXPECT_EQ(Plot.band_size, band_size);
    EXPECT_EQ(Plot.page_width, c.page_width);
    EXPECT_EQ(Plot.page_height, c.page_height);
    EXPECT_EQ(Plot.band_height, c.band_height);
    EXPECT_EQ(Plot.phase_count, c.phase_count);
    EXPECT_EQ(Plot.band_top, -8);
    EXPECT_EQ(Plot.band_bottom, c.band_height + 7);
    if (c.printer == kPlotLaserJet) {
      EXPECT_EQ(Plot.bytes_per_row, c.page_width / 8);
    }
    EXPECT_EQ(out_.find("increase available memory") != std::string::npos, c.free_memory < 64801);
    vexlo2::ResetPlotState();
  }
}

// The plot state of a machine that has ended points into a heap that is
// gone: starting again on the next machine forgets it and frees nothing.
TEST_F(Raster, TheNextMachineStartsFromAFreshPlotState) {
  Plot.settings = MakeSettings(kPlotEpson, 8, 10);
  vexlo2::SizeBands(1200);
  ASSERT_NE(Plot.BandBuffer, nullptr);
  Boot("");
  const uint32_t whole = pc::dos::FarFreeMemory();
  vexlo2::ResetPlotState();
  EXPECT_EQ(Plot.BandBuffer, nullptr);
  EXPECT_EQ(pc::dos::FarFreeMemory(), whole);
}

TEST_F(Raster, GoldenPrinterFilesOfBothPrinters) {
  const struct {
    const char* golden;
    uint8_t printer;
    uint8_t orientation;
    double width, height;
    int16_t feed, cross;
  } cases[] = {
      {"plot_laserjet_portrait.lst", kPlotLaserJet, kPortrait, 1.5, 1.2, 80, 100},
      {"plot_laserjet_landscape.lst", kPlotLaserJet, kLandscape, 1.2, 1.5, 100, 80},
      {"plot_epson_portrait.lst", kPlotEpson, kPortrait, 1.0, 1.2, 133, 100},
      {"plot_epson_landscape.lst", kPlotEpson, kLandscape, 1.0, 1.5, 166, 80},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    PlotSettings s = MakeSettings(c.printer, c.width, c.height, c.orientation);
    if (c.printer == kPlotLaserJet) s.resolution_x = s.resolution_y = 75;
    WritePlotFile(c.feed, c.cross, Picture());
    Outcome o = PlotToFile(s);
    EXPECT_EQ(o.exit_code, 0) << o.out;
    std::string bytes = Output();
    ExpectGolden(c.golden, bytes);
    // To a file no byte is the DOS end-of-file character.
    EXPECT_EQ(bytes.find('\x1A'), std::string::npos);
    PrintedPage page = DecodePrinterData(Bytes(bytes));
    EXPECT_EQ(page.error, "");
    EXPECT_EQ(page.pages, 1);
    if (c.orientation == kPortrait) {
      // The frame's corners and the diagonal's end, as the records have
      // them. The Epson advances the paper by 7 of its 8 pin rows a group.
      auto dot = [&](int x, int y) {
        return c.printer == kPlotLaserJet ? page.Dot(x, y) : page.Dot(x, y / 8 * 7 + y % 8);
      };
      EXPECT_TRUE(dot(0, 0) && dot(99, 0) && dot(99, 59) && dot(0, 59));
      EXPECT_TRUE(dot(60, 50));
    }
  }
}

TEST_F(Raster, EndOfFileCharactersInTheData) {
  // The dots 3, 4 and 6 of the third byte of a LaserJet row make 0x1A.
  PlotSettings s = MakeSettings(kPlotLaserJet, 1.5, 1.2);
  s.resolution_x = s.resolution_y = 75;
  WritePlotFile(80, 100, {{19, 20, 19, 20}, {20, 20, 20, 20}, {22, 20, 22, 20}});
  PlotToFile(s);
  std::string file = Output();
  EXPECT_NE(file.find("\x1B*b3W\x00\x00\x1E"s), std::string::npos);
  // To the printer the byte goes as it is.
  lpt1_ = "file:" + CFile("LPT1.OUT");
  s.to_file = 0;
  PlotToFile(s, "");
  std::string printed = vexlo_test::ReadFile(CFile("LPT1.OUT"));
  EXPECT_NE(printed.find("\x1B*b3W\x00\x00\x1A"s), std::string::npos);
  file[file.find("\x1B*b3W\x00\x00\x1E"s) + 7] = '\x1A';
  EXPECT_EQ(printed, file);

  // An Epson group of 26 columns gets a blank one more in a file.
  PlotSettings e = MakeSettings(kPlotEpson, 1.0, 1.0);
  WritePlotFile(100, 100, {{0, 10, 25, 10}});
  PlotToFile(e);
  EXPECT_NE(Output().find("\x1BL\x1B\x00"s + std::string(26, '\x20') + "\x00\r\x1BJ\x15"s),
            std::string::npos);
}

TEST_F(Raster, SegmentsAcrossBandsAreSetInBoth) {
  // Long lines in every direction, printed with full bands and with bands
  // of a few rows: the pictures are the same, without a gap.
  std::vector<PlotRecord> records = {
      {3, 0, 3, 299}, {0, 5, 149, 290}, {149, 0, 0, 299}, {10, 150, 140, 151}, {70, 0, 75, 299}};
  PlotSettings s = MakeSettings(kPlotLaserJet, 2.0, 4.0);
  s.resolution_x = s.resolution_y = 75;
  WritePlotFile(300, 152, records);
  PlotToFile(s);
  PrintedPage whole = DecodePrinterData(Bytes(Output()));
  Outcome o = PlotToFile(s, "{Enter}", 1000);
  EXPECT_NE(o.out.find("To improve plot performance, increase available memory."),
            std::string::npos);
  EXPECT_GT(Plot.phase_count, 4);
  PrintedPage banded = DecodePrinterData(Bytes(Output()));
  // Each band clips the segments afresh, so a dot may move by one; none
  // goes missing, and every row of a steep line has its dot in both.
  auto near = [](const PrintedPage& page, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (page.Dot(x + dx, y + dy)) return true;
    return false;
  };
  for (int y = 0; y < 320; ++y) {
    for (int x = 0; x < 152; ++x) {
      ASSERT_TRUE(!whole.Dot(x, y) || near(banded, x, y)) << x << "," << y;
      ASSERT_TRUE(!banded.Dot(x, y) || near(whole, x, y)) << x << "," << y;
    }
  }
  for (const PrintedPage* page : {&whole, &banded}) {
    for (int y = 0; y < 300; ++y) {
      ASSERT_TRUE(page->Dot(3, y)) << y;
      int found = 0;
      for (int x = 69; x <= 76; ++x) found += page->Dot(x, y);
      ASSERT_GE(found, 1) << y;
    }
  }
}

// The printers' own dot routines, reached through another address: the
// rasteriser then sets every dot through the routine, checked one by one.
void LaserThroughTheRoutine(int32_t x, int32_t row) {
  vexlo2::SetDotLaser(x, row);
}
void EpsonThroughTheRoutine(int32_t x, int32_t row) {
  vexlo2::SetDotEpson(x, row);
}

TEST_F(Raster, TheDotsOfASegmentAreTheRoutinesDots) {
  // Segments of every slope (45 degrees among them, which end a row beyond
  // their end), and across and down the page from the same ends, ending
  // on, inside and beyond the band's edges and the page's, set the same
  // dots as the printer's dot routine sets.
  std::mt19937 random(21);
  std::uniform_int_distribution<int> coordinate(-40, 240), step(-60, 60);
  for (bool laser : {true, false}) {
    vexlo2::ResetPlotState();
    auto& p = Plot;
    p.page_width = laser ? 160 : 150;
    p.bytes_per_row = 20;
    p.band_height = 48;
    std::vector<uint8_t> fast(8000), checked(8000);
    for (int band = 0; band < 4; ++band) {
      p.band_top = -8 + band * p.band_height;
      p.band_bottom = p.band_height + 7 + band * p.band_height;
      std::fill(fast.begin(), fast.end(), 0);
      std::fill(checked.begin(), checked.end(), 0);
      for (int i = 0; i < 400; ++i) {
        int32_t x1 = coordinate(random), y1 = coordinate(random);
        int32_t d = step(random);
        int32_t x2 = x1 + d, y2 = i % 3 == 0 ? y1 + (i % 2 ? d : -d) : y1 + step(random);
        for (const auto& [to_x, to_y] : {std::pair{x2, y2}, {x2, y1}, {x1, y2}}) {
          p.BandBuffer = fast.data();
          p.set_dot = laser ? vexlo2::SetDotLaser : vexlo2::SetDotEpson;
          vexlo2::RasterLine(x1, y1, to_x, to_y);
          p.BandBuffer = checked.data();
          p.set_dot = laser ? LaserThroughTheRoutine : EpsonThroughTheRoutine;
          vexlo2::RasterLine(x1, y1, to_x, to_y);
        }
      }
      EXPECT_TRUE(fast == checked) << (laser ? "LaserJet" : "Epson") << ", band " << band;
    }
    p.BandBuffer = nullptr;  // the vectors' memory, not the machine's
  }
}

TEST_F(Raster, TheDotsOfLongSegmentsAreTheRoutinesDots) {
  // Segments as long as a page of 16-bit records allows and longer, at
  // shallow slopes whose error term reaches its bound seldom, upward and
  // downward, on a page wider than 16 bits.
  const struct {
    int32_t x1, y1, x2, y2;
  } cases[] = {
      {0, 0, 65535, 47},    {0, 47, 65535, 0}, {3, 10, 65000, 11}, {65535, 2, 0, 45},
      {100, 0, 65635, 1},   {0, 5, 65999, 40}, {7, 0, 54, 47},     {20000, -8, 20047, 56},
      {0, 0, 65535, 65535}, {1, 2, 65534, 3},  {65998, 40, 0, 41}, {0, 30, 65535, 30},
  };
  for (bool laser : {true, false}) {
    vexlo2::ResetPlotState();
    auto& p = Plot;
    p.page_width = 66000;
    p.bytes_per_row = 8250;
    p.band_height = 48;
    p.band_top = -8;
    p.band_bottom = p.band_height + 7;
    std::vector<uint8_t> fast(64 * 8250), checked(64 * 8250);
    for (const auto& c : cases) {
      p.BandBuffer = fast.data();
      p.set_dot = laser ? vexlo2::SetDotLaser : vexlo2::SetDotEpson;
      vexlo2::RasterLine(c.x1, c.y1, c.x2, c.y2);
      p.BandBuffer = checked.data();
      p.set_dot = laser ? LaserThroughTheRoutine : EpsonThroughTheRoutine;
      vexlo2::RasterLine(c.x1, c.y1, c.x2, c.y2);
      ASSERT_TRUE(fast == checked) << (laser ? "LaserJet" : "Epson") << ", " << c.x1 << "," << c.y1
                                   << " to " << c.x2 << "," << c.y2;
    }
    p.BandBuffer = nullptr;
  }
}

TEST_F(Raster, LandscapeRunsTheDrawingsXAxisDownThePage) {
  PlotSettings s = MakeSettings(kPlotLaserJet, 1.2, 1.5, kLandscape);
  s.resolution_x = s.resolution_y = 75;
  // A line along the drawing's x axis at its top edge.
  WritePlotFile(100, 80, {{0, 0, 99, 0}});
  PlotToFile(s);
  PrintedPage page = DecodePrinterData(Bytes(Output()));
  int column = -1;
  for (int x = 0; x < page.width; ++x)
    if (page.Dot(x, 50)) column = x;
  ASSERT_GE(column, 0);
  for (int y = 0; y < 100; ++y) EXPECT_TRUE(page.Dot(column, y)) << y;
  EXPECT_EQ(page.CountDots(), 100);
  // The picture's top edge is at its cross extent, its bottom edge (a
  // record's y of 80) at column 0, both on the paper.
  EXPECT_EQ(column, 80);
  WritePlotFile(100, 80, {{0, 80, 99, 80}});
  PlotToFile(s);
  page = DecodePrinterData(Bytes(Output()));
  for (int y = 0; y < 100; ++y) EXPECT_TRUE(page.Dot(0, y)) << y;
}

TEST_F(Raster, AnEmptyPlotFileSendsOnlyTheSequencesAndBlankRows) {
  PlotSettings s = MakeSettings(kPlotLaserJet, 1.0, 1.0);
  s.resolution_x = s.resolution_y = 75;
  s.copies = 3;
  WritePlotFile(74, 75, {});
  PlotToFile(s);
  std::string expected =
      "\x1B"
      "E\x1B&l3X\x1B&l2E\x1B&l0L\x1B*t75R\x1B*rA";
  for (int r = 0; r < 75; ++r) expected += "\x1B*b0W";
  expected +=
      "\x1B*rB\x0C\x1B"
      "E";
  EXPECT_EQ(Output(), expected);
  // Legal paper above 10.28 inches.
  s.height = 10.5;
  PlotToFile(s);
  EXPECT_EQ(Output().substr(0, 12),
            "\x1B"
            "E\x1B&l3A\x1B&l3X");
  // Epson: blank groups, each a paper advance.
  WritePlotFile(0, 0, {});
  PlotToFile(MakeSettings(kPlotEpson, 1.0, 1.0));
  std::string epson = Output();
  EXPECT_EQ(epson.substr(0, 8), "\x1BL\x00\x00\r\x1BJ\x15"s);
  EXPECT_EQ(epson.size(), 10u * 8 + 1);
  EXPECT_EQ(epson.back(), '\x0C');
}

TEST_F(Raster, OutputFileQuestions) {
  PlotSettings s = MakeSettings(kPlotLaserJet, 1.0, 1.0);
  WritePlotFile(75, 75, {});
  // Esc at the name: nothing is sent.
  Outcome o = PlotToFile(s, "{Esc}");
  EXPECT_EQ(o.exit_code, vexlo2::kPlotNoOutputFile);
  EXPECT_NE(o.out.find("Output file <C:\\PLAN.LST>:"), std::string::npos);
  EXPECT_FALSE(vexlo_test::FileExists(CFile("PLAN.LST")));
  // A name typed; a file that cannot be made, then Retry and Abort.
  o = PlotToFile(s, "C:\\OUT.PRN{Enter}");
  EXPECT_EQ(o.exit_code, 0);
  EXPECT_TRUE(vexlo_test::FileExists(CFile("OUT.PRN")));
  o = PlotToFile(s, "C:\\NO\\X.LST{Enter}r{Enter}");
  EXPECT_EQ(o.exit_code, 0);
  EXPECT_NE(o.out.find("\nError opening C:\\NO\\X.LST;  Abort or Retry?: "), std::string::npos);
  EXPECT_TRUE(vexlo_test::FileExists(CFile("PLAN.LST")));
  o = PlotToFile(s, "C:\\NO\\X.LST{Enter}A ");
  EXPECT_EQ(o.exit_code, vexlo2::kPlotTerminated);
  EXPECT_NE(o.out.find("\nPlot terminated.\npress a key"), std::string::npos);
}

// The drawing itself is never the output file, by whatever spelling: the
// name is refused and asked for again.
TEST_F(Raster, TheDrawingIsNeverTheOutputFile) {
  PlotSettings s = MakeSettings(kPlotLaserJet, 1.0, 1.0);
  WriteSettings(s);
  WritePlotFile(75, 75, {});
  drive_c_.MakeDir("X");
  const std::string drawing = "the user's drawing";
  for (auto [path, typed] :
       {std::pair{"C:\\PLAN.DWG", "C:\\PLAN.DWG"}, std::pair{"C:\\PLAN.DWG", "plan.dwg"},
        std::pair{"C:\\PLAN.DWG", "c:.\\X\\..\\Plan.Dwg"}, std::pair{"PLAN.DWG", "C:/PLAN.DWG"},
        std::pair{"C:\\PLAN.LST", ""}}) {
    std::string file = std::string(path).substr(std::string(path).find('P'));
    drive_c_.Write(file, drawing);
    Outcome o = Run({"PLOT", path}, std::string(typed) + "{Enter}OUT.LST{Enter}");
    EXPECT_EQ(o.exit_code, 0) << typed;
    EXPECT_NE(o.out.find("Not the drawing itself: give another output file name."),
              std::string::npos)
        << typed;
    EXPECT_EQ(vexlo_test::ReadFile(CFile(file)), drawing) << typed;
    EXPECT_TRUE(vexlo_test::FileExists(CFile("OUT.LST"))) << typed;
    std::filesystem::remove(CFile("OUT.LST"));
  }
}

// Nor is any other file the system reads: another drawing, a slide, the
// plot's own vector file, the settings, a program. Other files, a plot
// made before among them, are replaced.
TEST_F(Raster, NoDrawingSlideOrFileOfTheProgramsIsTheOutputFile) {
  PlotSettings s = MakeSettings(kPlotLaserJet, 1.0, 1.0);
  WriteSettings(s);
  WritePlotFile(75, 75, {{0, 0, 10, 10}});
  const std::string vectors = vexlo_test::ReadFile(CFile("$PF.TMP"));
  drive_c_.Write("PLAN.DWG", "the drawing plotted");
  drive_c_.Write("PART.DWG", "another drawing");
  drive_c_.Write("NOTE.SLD", "a slide");
  program_.Write("PRMSET", "a program");
  program_.Write("VEXLO2.OVL", "the plot program");
  const std::string settings = vexlo_test::ReadFile(program_.File("VEXLO-A.CFG"));
  struct Case {
    const char* typed;
    std::string host;  // the file that must stay as it was
    std::string bytes;
  };
  const Case refused[] = {
      {"PART.DWG", CFile("PART.DWG"), "another drawing"},
      {"c:\\note.sld", CFile("NOTE.SLD"), "a slide"},
      {"NEW.DWG", CFile("NEW.DWG"), ""},
      {"$PF.TMP", CFile("$PF.TMP"), vectors},
      {"Z:\\VEXLO-A.CFG", program_.File("VEXLO-A.CFG"), settings},
      {"Z:\\PRMSET", program_.File("PRMSET"), "a program"},
      {"z:vexlo2.ovl", program_.File("VEXLO2.OVL"), "the plot program"},
  };
  for (const Case& c : refused) {
    Outcome o = Run({"PLOT", "C:\\PLAN.DWG"}, std::string(c.typed) + "{Enter}OUT.LST{Enter}");
    EXPECT_EQ(o.exit_code, 0) << c.typed;
    EXPECT_NE(o.out.find("A drawing, a slide or a file of the programs is never written over: "
                         "give another output file name."),
              std::string::npos)
        << c.typed << "\n"
        << o.out;
    EXPECT_EQ(vexlo_test::FileExists(c.host) ? vexlo_test::ReadFile(c.host) : "", c.bytes)
        << c.typed;
    EXPECT_TRUE(vexlo_test::FileExists(CFile("OUT.LST"))) << c.typed;
    std::filesystem::remove(CFile("OUT.LST"));
  }
  // A plot again into the same file, a file of the user's, a new plot on
  // the program drive: printer data, as asked.
  drive_c_.Write("OLD.LST", "an earlier plot");
  drive_c_.Write("NOTES.TXT", "notes");
  for (const auto& [typed, host] :
       {std::pair{"OLD.LST", CFile("OLD.LST")}, std::pair{"NOTES.TXT", CFile("NOTES.TXT")},
        std::pair{"Z:\\OUT.LST", program_.File("OUT.LST")}}) {
    Outcome o = Run({"PLOT", "C:\\PLAN.DWG"}, std::string(typed) + "{Enter}");
    EXPECT_EQ(o.exit_code, 0) << typed;
    EXPECT_EQ(o.out.find("give another output file name"), std::string::npos) << typed;
    EXPECT_EQ(vexlo_test::ReadFile(host).substr(0, 2),
              "\x1b"
              "E")
        << typed;
  }
  EXPECT_EQ(vexlo_test::ReadFile(CFile("PLAN.DWG")), "the drawing plotted");
}

TEST_F(Raster, DefaultOutputNames) {
  PlotSettings s = MakeSettings(kPlotLaserJet, 1.0, 1.0);
  WriteSettings(s);
  WritePlotFile(75, 75, {});
  drive_c_.MakeDir("A.B");
  for (auto [drawing, shown] : {std::pair{"C:\\A.B\\PLAN", "C:\\A.B\\PLAN.LST"},
                                std::pair{"C:\\A.B\\PLAN.DWG", "C:\\A.B\\PLAN.LST"}}) {
    Outcome o = Run({"PLOT", drawing}, "{Enter}");
    EXPECT_NE(o.out.find(std::string("Output file <") + shown + ">:"), std::string::npos) << o.out;
    EXPECT_TRUE(vexlo_test::FileExists(CFile("A.B/PLAN.LST")));
  }
}

TEST_F(Raster, PrinterNotReady) {
  PlotSettings s = MakeSettings(kPlotLaserJet, 1.0, 1.0, kPortrait, false);
  WritePlotFile(75, 75, {});
  // No printer configured: Abort.
  Outcome o = PlotToFile(s, "a ");
  EXPECT_EQ(o.exit_code, vexlo2::kPlotTerminated);
  EXPECT_NE(o.out.find("\nPrinter not ready.  Abort or Retry?: "), std::string::npos);
  // The printer's folder appears while the question waits: Retry prints.
  std::string folder = drive_c_.File("spool");
  lpt1_ = "file:" + folder + "/lpt1.prn";
  before_run = [&] {
    front_->on_pump = [&] {
      if (out_.find("Abort or Retry") != std::string::npos)
        std::filesystem::create_directories(folder);
    };
  };
  o = PlotToFile(s, "r");
  EXPECT_EQ(o.exit_code, 0);
  std::string printed = vexlo_test::ReadFile(folder + "/lpt1.prn");
  EXPECT_EQ(printed.substr(0, 2),
            "\x1B"
            "E");
  // The printer file is appended to.
  before_run = nullptr;
  PlotToFile(s, "");
  EXPECT_EQ(vexlo_test::ReadFile(folder + "/lpt1.prn"), printed + printed);
}

// A printer that does not take the data is not ready: the plot asks, and
// after a Retry that finds it working again it goes on without losing a
// byte.
TEST_F(Raster, APrinterThatFailsWhilePrintingIsNotReady) {
  PlotSettings s = MakeSettings(kPlotLaserJet, 2.0, 4.0, kPortrait, false);
  WritePlotFile(300, 152, {{0, 0, 100, 299}, {100, 0, 0, 299}});
  lpt1_ = "file:" + CFile("GOOD.PRN");
  ASSERT_EQ(PlotToFile(s, "").exit_code, 0);
  std::string good = vexlo_test::ReadFile(CFile("GOOD.PRN"));
  ASSERT_GT(good.size(), 4096u);

  // A full device: Abort.
  lpt1_ = "file:/dev/full";
  Outcome o = PlotToFile(s, "a ");
  EXPECT_EQ(o.exit_code, vexlo2::kPlotTerminated);
  EXPECT_NE(o.out.find("\nPrinter not ready.  Abort or Retry?: "), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("\nPlot terminated.\npress a key"), std::string::npos);

  // The disk fills halfway through the plot and has room again when the
  // user answers Retry.
  lpt1_ = "file:" + CFile("LPT1.PRN");
  struct rlimit saved {};
  getrlimit(RLIMIT_FSIZE, &saved);
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  before_run = [&] {
    struct rlimit small = saved;
    small.rlim_cur = 2048;
    setrlimit(RLIMIT_FSIZE, &small);
    front_->on_pump = [&] {
      if (out_.find("Abort or Retry") != std::string::npos) setrlimit(RLIMIT_FSIZE, &saved);
    };
  };
  o = PlotToFile(s, "r");
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(o.exit_code, 0);
  EXPECT_NE(o.out.find("\nPrinter not ready.  Abort or Retry?: "), std::string::npos) << o.out;
  EXPECT_TRUE(vexlo_test::ReadFile(CFile("LPT1.PRN")) == good);
}

// A print queue's command that fails after 1000 bytes and works when it is
// started again: after the Retry the new command gets the whole job, which
// prints as the first try would have, on either printer.
TEST_F(Raster, ARetriedPrintCommandGetsTheWholeJob) {
  const std::string spool = drive_c_.File("spool");
  std::filesystem::create_directories(spool);
  const std::string command = "pipe:if [ -e " + spool + "/failed ]; then cat > " + spool +
                              "/second.prn; else : > " + spool + "/failed; head -c 1000 > " +
                              spool + "/first.prn; exit 1; fi";
  // Horizontal lines every third row: many rows of full width.
  std::vector<PlotRecord> lines;
  for (int16_t y = 0; y < 600; y += 3) lines.push_back({0, y, 599, y});
  for (uint8_t printer : {kPlotLaserJet, kPlotEpson}) {
    SCOPED_TRACE(int(printer));
    PlotSettings s = MakeSettings(printer, 5.0, 8.0, kPortrait, false);
    WritePlotFile(600, 600, lines);
    lpt1_ = "file:" + CFile("GOOD.PRN");
    std::filesystem::remove(CFile("GOOD.PRN"));
    ASSERT_EQ(PlotToFile(s, "").exit_code, 0);
    const std::string good = vexlo_test::ReadFile(CFile("GOOD.PRN"));
    ASSERT_GT(good.size(), 16u * 1024);

    std::filesystem::remove(spool + "/failed");
    lpt1_ = command;
    Outcome o = PlotToFile(s, "r");
    EXPECT_EQ(o.exit_code, 0);
    EXPECT_NE(o.out.find("\nPrinter not ready.  Abort or Retry?: "), std::string::npos) << o.out;
    EXPECT_EQ(vexlo_test::ReadFile(spool + "/first.prn").size(), 1000u);
    const std::string second = vexlo_test::ReadFile(spool + "/second.prn");
    EXPECT_TRUE(second == good) << second.size() << " bytes against " << good.size();
    PrintedPage page = DecodePrinterData(Bytes(second));
    PrintedPage first_try = DecodePrinterData(Bytes(good));
    EXPECT_EQ(page.error, "");
    EXPECT_EQ(page.dpi_x, first_try.dpi_x);
    EXPECT_EQ(page.pages, 1);
    EXPECT_EQ(page.CountDots(), first_try.CountDots());
  }
}

TEST_F(Raster, CtrlCWhileRasterisingCancels) {
  lpt1_ = "file:" + CFile("LPT1.OUT");
  PlotSettings s = MakeSettings(kPlotLaserJet, 1.0, 1.0, kPortrait, false);
  s.resolution_x = s.resolution_y = 75;
  WritePlotFile(75, 75, {{0, 0, 70, 70}});
  before_run = [] { pc::TheMachine().PushKey(0x2E03); };
  Outcome o = PlotToFile(s, "");
  EXPECT_EQ(o.exit_code, 0);
  // The start and end sequences, no band.
  EXPECT_EQ(vexlo_test::ReadFile(CFile("LPT1.OUT")),
            "\x1B"
            "E\x1B&l1X\x1B&l2E\x1B&l0L\x1B*t75R\x1B*rA\x1B*rB\x0C\x1B"
            "E");
}

// Keys typed while the plot rasterises: other keys are read away and the
// plot goes on; a Ctrl-C after them still cancels. A program that has taken
// the keyboard interrupt is asked every question, one a record a phase.
TEST_F(Raster, KeysTypedWhileRasterising) {
  const struct {
    std::vector<uint16_t> keys;
    bool printed;
  } cases[] = {
      {{0x2D78}, true},                  // x
      {{0x2D78, 0x011B, 0x1C0D}, true},  // x, Esc, Enter
      {{0x2D78, 0x2E03}, false},         // x, Ctrl-C
  };
  lpt1_ = "file:" + CFile("LPT1.OUT");
  PlotSettings s = MakeSettings(kPlotLaserJet, 1.0, 1.0, kPortrait, false);
  s.resolution_x = s.resolution_y = 75;
  WritePlotFile(75, 75, std::vector<PlotRecord>(10, PlotRecord{0, 0, 70, 70}));
  const std::string end =
      "\x1B*rB\x0C\x1B"
      "E";
  for (const auto& c : cases) {
    std::filesystem::remove(CFile("LPT1.OUT"));
    before_run = [&] {
      for (uint16_t key : c.keys) pc::TheMachine().PushKey(key);
    };
    Outcome o = PlotToFile(s, "");
    EXPECT_EQ(o.exit_code, 0);
    const std::string printed = vexlo_test::ReadFile(CFile("LPT1.OUT"));
    EXPECT_EQ(printed.size() > 60, c.printed) << printed.size();
    EXPECT_EQ(printed.substr(printed.size() - end.size()), end);
    // Read away, none is left for what comes after the plot; a Ctrl-C stays.
    EXPECT_EQ(pc::TheMachine().keys.size(), c.printed ? 0u : 1u);
  }
  int questions = 0;
  before_run = [&] {
    const pc::FarPtr bios = pc::GetVector(0x16);
    pc::SetVector(0x16, pc::RegisterRoutine([&, bios](pc::Regs& r, std::span<const uint16_t>) {
                    if (r.ah() == 0x01) ++questions;
                    pc::CallFar(bios, r, {});
                  }));
  };
  EXPECT_EQ(PlotToFile(s, "").exit_code, 0);
  EXPECT_EQ(questions, 10 * (Plot.phase_count + 1));
}

TEST_F(Raster, CtrlBreakEndsThePlotAfterThePhase) {
  lpt1_ = "file:" + CFile("LPT1.OUT");
  PlotSettings s = MakeSettings(kPlotLaserJet, 2.0, 4.0, kPortrait, false);
  s.resolution_x = s.resolution_y = 75;
  std::vector<PlotRecord> records(2000, PlotRecord{0, 0, 100, 299});
  WritePlotFile(300, 152, records);
  bool broken = false;
  before_run = [&] {
    front_->on_pump = [&] {
      if (!broken && out_.find("Processing Phase 2 of") != std::string::npos) {
        broken = true;
        pc::Regs r;
        pc::Int86(0x1B, r);
      }
    };
  };
  Outcome o = PlotToFile(s, "", 4000);
  EXPECT_EQ(o.exit_code, 0);
  EXPECT_NE(o.out.find("**CANCEL**"), std::string::npos);
  EXPECT_EQ(o.out.find("Processing Phase 3"), std::string::npos);
  PrintedPage page = DecodePrinterData(Bytes(vexlo_test::ReadFile(CFile("LPT1.OUT"))));
  EXPECT_EQ(page.error, "");
  EXPECT_EQ(page.pages, 1);
  EXPECT_EQ(page.rows_sent, Plot.band_height);
  // The Ctrl-Break vector is DOS's again.
  EXPECT_NE(pc::GetVector(0x23), 0u);
  EXPECT_NE(pc::GetVector(0x23), Plot.break_handler);
}

TEST_F(Raster, FailuresOfThePlot) {
  PlotSettings s = MakeSettings(kPlotLaserJet, 2.0, 4.0);
  // No plot vector file.
  Outcome o = PlotToFile(s);
  EXPECT_EQ(o.exit_code, vexlo2::kPlotTerminated);
  EXPECT_NE(o.out.find("I/O Error 1 NPD\nPlot terminated.\npress a key"), std::string::npos);
  // Memory for less than one band.
  WritePlotFile(300, 152, {{0, 0, 100, 100}});
  o = PlotToFile(s, "{Enter}", 500);
  EXPECT_EQ(o.exit_code, vexlo2::kPlotTerminated);
  EXPECT_NE(o.out.find("Out of memory\nPlot terminated."), std::string::npos);
  // A full disk while writing the output file.
  struct rlimit saved {};
  getrlimit(RLIMIT_FSIZE, &saved);
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  before_run = [&] {
    struct rlimit small = saved;
    small.rlim_cur = 2048;
    setrlimit(RLIMIT_FSIZE, &small);
  };
  o = PlotToFile(s);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(o.exit_code, vexlo2::kPlotTerminated);
  EXPECT_NE(o.out.find("I/O Error in OB\nPlot terminated."), std::string::npos);
  // Nothing of the failed output is left under its name, which looked like
  // a finished plot; an earlier plot there stays as it was.
  EXPECT_FALSE(vexlo_test::FileExists(CFile("PLAN.LST")));
  drive_c_.Write("PLAN.LST", "an earlier plot");
  old_handler = std::signal(SIGXFSZ, SIG_IGN);
  o = PlotToFile(s);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(o.exit_code, vexlo2::kPlotTerminated);
  EXPECT_EQ(Output(), "an earlier plot");
}

TEST_F(Raster, BrokenPlotFilesPrintWithoutHarm) {
  PlotSettings s = MakeSettings(kPlotLaserJet, 1.0, 1.0);
  s.resolution_x = s.resolution_y = 75;
  // Coordinates anywhere, a negative feed extent, half a record at the end.
  WritePlotFile(-500, 32767,
                {{-32768, -32768, 32767, 32767}, {32767, -5, -32768, 5}, {10, 10, 10, 10}});
  drive_c_.Write("$PF.TMP", vexlo_test::ReadFile(CFile("$PF.TMP")) + "\x01\x02\x03");
  Outcome o = PlotToFile(s);
  EXPECT_EQ(o.exit_code, 0);
  EXPECT_EQ(DecodePrinterData(Bytes(Output())).error, "");
  // Only part of a header.
  drive_c_.Write("$PF.TMP", "\x10");
  o = PlotToFile(s);
  EXPECT_EQ(o.exit_code, 0);
  WritePlotFile(30000, -30000, {{-32768, -32768, 32767, 32767}});
  s.orientation = kLandscape;
  s.origin_x = 50;
  o = PlotToFile(s);
  EXPECT_EQ(o.exit_code, 0);
}

}  // namespace
}  // namespace plot_test

namespace plot_test {
namespace {

// Settings and plot files spoilt at random bytes: a plot is made or the
// program stops with its message, never a crash or a hang.
TEST_F(Raster, SpoiltFilesAreSurvived) {
  std::mt19937 random(13);
  PlotSettings good = MakeSettings(kPlotLaserJet, 1.0, 1.0);
  good.resolution_x = good.resolution_y = 75;
  std::string settings(reinterpret_cast<const char*>(&good), sizeof good);
  WritePlotFile(75, 75, {{0, 0, 70, 70}, {5, 60, 60, 5}, {-3, 10, 90, 12}});
  std::string plot = vexlo_test::ReadFile(CFile("$PF.TMP"));
  for (int round = 0; round < 200; ++round) {
    std::string s = settings, p = plot;
    for (int k = int(random() % 4); k >= 0; --k) s[random() % s.size()] = char(random());
    for (int k = int(random() % 6); k >= 0; --k) p[random() % p.size()] = char(random());
    if (random() % 5 == 0) s.resize(random() % s.size());
    if (random() % 5 == 0) p.resize(random() % p.size());
    program_.Write("VEXLO-A.CFG", s);
    drive_c_.Write("$PF.TMP", p);
    Outcome o = Run({"PLOT", "C:\\PLAN.DWG"}, "{Enter}  ");
    SCOPED_TRACE(round);
    ASSERT_TRUE(o.exit_code == 0 || o.exit_code == vexlo2::kPlotTerminated) << o.exit_code;
    if (o.exit_code == 0) {
      std::string data = Output();
      ASSERT_EQ(DecodePrinterData(Bytes(data)).error, "");
    }
    vexlo2::ResetPlotState();
  }
}

}  // namespace
}  // namespace plot_test
