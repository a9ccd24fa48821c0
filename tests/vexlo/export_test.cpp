// vexlo export and thumbnail, run as a user runs them: the PNG is the
// viewer's picture, a true-scale PDF measures what the drawing says, and a
// batch over a folder reports every file and writes nothing half.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/picture.h"
#include "tests/support/test_support.h"
#include "tools/lib/dwg_writer.h"

namespace {

namespace fs = std::filesystem;
using vexlo_test::Picture;
using vexlo_test::RunProgram;
using vexlo_tools::DwgWriter;

std::string Sample(const std::string& name) {
  return std::string(VEXLO_BIN_DIR) + "/" + name;
}

// The viewer's picture of a file, headless on its 1024 x 768 screen.
bool ViewerShot(const std::string& file, const vexlo_test::TempDir& dir, Picture* shot) {
  vexlo_test::RunOptions run;
  run.keys = "{shot viewer}{Esc}";
  run.env["VEXLO_SCREEN_DIR"] = dir.path();
  RunProgram("vexloadi", {file}, run);
  return vexlo_test::ReadPng(dir.File("viewer.png"), shot);
}

// The export is the viewer's graphics area (below the menu bar's row of 16
// dots, 960 x 704 beside the screen menu and above the prompt area) dot for
// dot, except where the viewer's crosshair is: one row and one column.
void ExpectViewersPicture(const Picture& viewer, const Picture& exported, const std::string& what) {
  ASSERT_EQ(exported.width, 960) << what;
  ASSERT_EQ(exported.height, 704) << what;
  std::vector<int> rows(704), columns(960);
  std::vector<std::pair<int, int>> differ;
  for (int y = 0; y < 704; ++y) {
    for (int x = 0; x < 960; ++x) {
      if (exported.Same(viewer, x, y, x, y + 16)) continue;
      differ.emplace_back(x, y);
      ++rows[size_t(y)];
      ++columns[size_t(x)];
    }
  }
  const int row = int(std::max_element(rows.begin(), rows.end()) - rows.begin());
  const int column = int(std::max_element(columns.begin(), columns.end()) - columns.begin());
  int elsewhere = 0;
  for (auto [x, y] : differ)
    if (x != column && y != row) ++elsewhere;
  EXPECT_EQ(elsewhere, 0) << what << ": dots differ away from the crosshair";
}

TEST(VexloExport, APngIsTheViewersPictureDotForDot) {
  std::vector<std::string> files = {Sample("PLAN.DWG"), Sample("PART.DWG"), Sample("MODEL.DWG")};
  const std::string data = vexlo_test::TestDataDir();
  if (!data.empty()) {
    for (const char* f : {"dwg/AC1009/cnc-autolisp__COVRPAGE.DWG",
                          "dwg/AC1009/libredwg__test_test-data_r11_ACEB10.dwg",
                          "dwg/AC1006/mjs-ac1006__t_data_entity_3dface_3DFACE1.DWG",
                          "sld/velisp__examples_slide_up.sld",
                          "sld/civil3d__2021_Block_G-General_G-Legend_SYMB_NRTH.sld"})
      files.push_back(data + "/" + f);
  }
  for (const std::string& file : files) {
    if (!vexlo_test::FileExists(file)) continue;
    vexlo_test::TempDir dir;
    Picture viewer, exported;
    ASSERT_TRUE(ViewerShot(file, dir, &viewer)) << file;
    auto r = RunProgram("vexlo", {"export", "-f", "png", "-o", dir.File("out.png"), file});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    ASSERT_TRUE(vexlo_test::ReadPng(dir.File("out.png"), &exported)) << file;
    ExpectViewersPicture(viewer, exported, file);
  }
}

// A drawing of two lines from the origin: 20 m along x and 10 m along y, in
// millimetres.
std::vector<uint8_t> MeasuredDrawing() {
  DwgWriter w("AC1009");
  w.Line({0, 0}, {20000, 0});
  w.Line({0, 0}, {0, 10000});
  return w.Build();
}

// The extent of the dark dots of a page that pdftoppm made at 254 dots an
// inch (10 a millimetre).
struct Extent {
  int min_x = 1 << 30, min_y = 1 << 30, max_x = -1, max_y = -1;
};
Extent DarkExtent(const Picture& page) {
  Extent e;
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) {
      if (page.At(x, y)[0] >= 128) continue;
      e.min_x = std::min(e.min_x, x);
      e.max_x = std::max(e.max_x, x);
      e.min_y = std::min(e.min_y, y);
      e.max_y = std::max(e.max_y, y);
    }
  }
  return e;
}

bool PdfPage(const std::string& pdf, const vexlo_test::TempDir& dir, Picture* page) {
  const std::string command =
      "pdftoppm -r 254 -gray -singlefile '" + pdf + "' '" + dir.File("page") + "' 2>&1";
  if (std::system(command.c_str()) != 0) return false;
  return vexlo_test::ReadPgm(dir.File("page.pgm"), page);
}

TEST(VexloExport, ATrueScalePdfMeasuresWhatTheDrawingSays) {
  if (std::system("command -v pdftoppm >/dev/null") != 0)
    GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  vexlo_test::TempDir dir;
  dir.Write("measured.dwg", MeasuredDrawing());
  // 20 m at 1:100 is 200 mm on an A3 sheet (420 x 297 mm), 2000 dots at 254 dpi.
  auto r =
      RunProgram("vexlo", {"export", "-f", "pdf", "--paper", "A3", "--scale", "1:100", "--units",
                           "mm", "-o", dir.File("scaled.pdf"), dir.File("measured.dwg")});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  Picture page;
  ASSERT_TRUE(PdfPage(dir.File("scaled.pdf"), dir, &page));
  EXPECT_NEAR(page.width, 4200, 1);
  EXPECT_NEAR(page.height, 2970, 1);
  const Extent e = DarkExtent(page);
  // The pen is 0.25 mm (2.5 dots) wide with round ends.
  EXPECT_NEAR(e.max_x - e.min_x, 2000 + 2, 3);
  EXPECT_NEAR(e.max_y - e.min_y, 1000 + 2, 3);

  // In inches: the same drawing at 1:1000 is 20000 / 1000 in = 20 in, too
  // long for A3; at 1:2000 it is 10 in = 2540 dots.
  r = RunProgram("vexlo", {"export", "-f", "pdf", "--paper", "A3", "--scale", "1:2000", "--units",
                           "in", "-o", dir.File("inches.pdf"), dir.File("measured.dwg")});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  ASSERT_TRUE(PdfPage(dir.File("inches.pdf"), dir, &page));
  EXPECT_NEAR(DarkExtent(page).max_x - DarkExtent(page).min_x, 2540 + 2, 3);

  // Read as metres, or as feet: 20 km at 1:100000 is 200 mm; 20,000 ft at
  // 1:24000 is 10 in.
  for (const auto& [units, scale, dots] :
       {std::tuple{"m", "1:100000", 2000}, std::tuple{"ft", "1:24000", 2540}}) {
    r = RunProgram(
        "vexlo", {"export", "-f", "pdf", "--paper", "A3", "--scale", scale, "--units", units, "-o",
                  dir.File("units.pdf"), "--force", dir.File("measured.dwg")});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    ASSERT_TRUE(PdfPage(dir.File("units.pdf"), dir, &page));
    EXPECT_NEAR(DarkExtent(page).max_x - DarkExtent(page).min_x, dots + 2, 3) << units;
  }

  // Without a scale it fills the paper inside the 10 mm margin: 400 mm wide,
  // or 277 mm high when that is less (20 : 10 is wider than 400 : 277).
  r = RunProgram("vexlo", {"export", "-o", dir.File("fitted.pdf"), dir.File("measured.dwg")});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  ASSERT_TRUE(PdfPage(dir.File("fitted.pdf"), dir, &page));
  EXPECT_NEAR(page.width, 2970, 1);  // A4 landscape by default
  EXPECT_NEAR(page.height, 2100, 1);
  const Extent f = DarkExtent(page);
  EXPECT_NEAR(f.max_x - f.min_x, 2770, 6);
  EXPECT_GE(f.min_x, 95);
  EXPECT_LE(f.max_x, 2970 - 95);
}

// The lines of a report, by the file name they are about.
std::map<std::string, std::string> ReportsByName(const std::string& out) {
  std::map<std::string, std::string> by_name;
  size_t start = 0;
  for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = out.substr(start, end - start);
    const size_t p = line.find("\"path\":\"");
    if (p == std::string::npos) continue;
    const std::string path = line.substr(p + 8, line.find('"', p + 8) - p - 8);
    by_name[fs::path(path).filename().string()] = line;
  }
  return by_name;
}

TEST(VexloExport, AFolderGivesAReportLineForEveryFileAndKeepsWhatExists) {
  vexlo_test::TempDir dir;
  dir.MakeDir("archive");
  dir.MakeDir("archive/sheets");
  dir.Write("archive/bridge sheet A.dwg", vexlo_test::ReadFile(Sample("PLAN.DWG")));
  dir.Write("archive/sheets/PART.DWG", vexlo_test::ReadFile(Sample("PART.DWG")));
  dir.Write("archive/OLD.DWG", DwgWriter("AC1001").Build());
  dir.Write("archive/notes.txt", "not a drawing");
  const std::string out = dir.File("out");
  auto r = RunProgram("vexlo", {"export", "-f", "pdf", "-j", "2", "-d", out, dir.File("archive")});
  EXPECT_EQ(r.exit_code, 1) << r.err;  // OLD.DWG is older than any release read
  auto reports = ReportsByName(r.out);
  ASSERT_EQ(reports.size(), 3u) << r.out;
  EXPECT_NE(reports["bridge sheet A.dwg"].find("\"status\":\"whole\""), std::string::npos);
  EXPECT_NE(reports["bridge sheet A.dwg"].find("\"line\":"), std::string::npos);
  EXPECT_NE(reports["PART.DWG"].find("\"status\":\"whole\""), std::string::npos);
  EXPECT_NE(
      reports["OLD.DWG"].find("\"status\":\"failed\",\"entities\":{},\"skipped\":0,\"vectors\":0,"
                              "\"messages\":[\"Unsupported drawing version\"]"),
      std::string::npos)
      << reports["OLD.DWG"];
  EXPECT_NE(reports["OLD.DWG"].find("\"output\":null"), std::string::npos);
  EXPECT_TRUE(vexlo_test::FileExists(out + "/bridge sheet A.pdf"));
  EXPECT_TRUE(vexlo_test::FileExists(out + "/sheets/PART.pdf"));
  std::vector<std::string> written;
  for (const auto& e : fs::recursive_directory_iterator(out))
    if (e.is_regular_file()) written.push_back(e.path().filename().string());
  EXPECT_EQ(written.size(), 2u) << "no temporary file and nothing for OLD.DWG";

  // Again: what is there is kept, unless --force.
  const auto before = fs::last_write_time(out + "/sheets/PART.pdf");
  r = RunProgram("vexlo",
                 {"export", "-f", "pdf", "-d", out + "/sheets", dir.File("archive/sheets")});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("\"status\":\"kept\""), std::string::npos) << r.out;
  EXPECT_EQ(fs::last_write_time(out + "/sheets/PART.pdf"), before);
  r = RunProgram("vexlo", {"export", "-f", "pdf", "--force", "-d", out + "/sheets",
                           dir.File("archive/sheets")});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("\"status\":\"whole\""), std::string::npos) << r.out;
}

TEST(VexloExport, ADrawingThatMultipliesWithoutEndIsStoppedByItsBudget) {
  const std::string file =
      std::string(VEXLO_SOURCE_DIR) + "/fuzz/crashes/self_inserting_array_32767x32767.dwg";
  vexlo_test::TempDir dir;
  auto r = RunProgram("vexlo", {"export", "-o", dir.File("a.svg"), file});
  EXPECT_EQ(r.exit_code, 1) << r.out;
  EXPECT_NE(r.out.find("\"status\":\"partial\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("stopped:"), std::string::npos) << r.out;
  EXPECT_TRUE(vexlo_test::FileExists(dir.File("a.svg"))) << "what was drawn is written";
}

TEST(VexloExport, UsageErrorsSayWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    std::string said;
  };
  const std::string plan = Sample("PLAN.DWG");
  for (const Case& c : {
           Case{{"export"}, "name at least one"},
           Case{{"export", "-f", "gif", plan}, "-f takes svg, pdf or png"},
           Case{{"export", "-o", "a.svg", "-d", "x", plan}, "-o and -d do not go together"},
           Case{{"export", "-o", "a.svg", plan, plan}, "-o names one file"},
           Case{{"export", "-o", "a.tif", plan}, "-o names no svg, pdf or png file"},
           Case{{"export", "-f", "png", "--paper", "A4", plan}, "a png has no paper"},
           Case{{"export", "-f", "png", "--size", "100x100", plan}, "from 320x176"},
           Case{{"export", "-f", "pdf", "--scale", "1:100", plan}, "--scale needs --units"},
           Case{{"export", "--scale", "1:0", "--units", "mm", plan}, "--scale takes 1:N"},
           Case{{"export", "--scale", "1:100", "--units", "yd", plan}, "--units is mm, cm, m"},
           Case{{"export", "--paper", "B7", plan}, "--paper takes"},
           Case{{"export", "-j", "0", plan}, "-j takes"},
       }) {
    auto r = RunProgram("vexlo", c.args);
    EXPECT_EQ(r.exit_code, 2) << c.said;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << c.said << ": " << r.err;
  }
}

// How many dots of a picture are not black.
int Lit(const Picture& p) {
  int lit = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (p.At(x, y)[0] | p.At(x, y)[1] | p.At(x, y)[2]) ++lit;
  return lit;
}

TEST(VexloThumbnail, ShowsTheStoredViewElseTheExtents) {
  vexlo_test::TempDir dir;
  auto r = RunProgram("vexlo", {"thumbnail", "-s", "128", Sample("PLAN.DWG"), dir.File("t.png")});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  Picture t;
  ASSERT_TRUE(vexlo_test::ReadPng(dir.File("t.png"), &t));
  EXPECT_EQ(t.width, 128);
  EXPECT_EQ(t.height, 93);
  EXPECT_GT(Lit(t), 200);

  // Header extents and view far from the lines: the stored view shows
  // nothing, the thumbnail shows the lines.
  DwgWriter w("AC1009");
  w.Line({0, 0}, {10, 0});
  w.Line({0, 0}, {0, 10});
  w.SetExtents({1000, 1000, 0}, {1010, 1010, 0});
  w.SetView(1005, 1005, 10, 1.3);
  dir.Write("stale.dwg", w.Build());
  r = RunProgram("vexlo",
                 {"export", "-f", "png", "-o", dir.File("stored.png"), dir.File("stale.dwg")});
  ASSERT_TRUE(vexlo_test::ReadPng(dir.File("stored.png"), &t));
  EXPECT_EQ(Lit(t), 0) << "the stored view is empty";
  r = RunProgram("vexlo", {"thumbnail", dir.File("stale.dwg"), dir.File("t.png")});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_TRUE(vexlo_test::ReadPng(dir.File("t.png"), &t));
  EXPECT_EQ(t.width, 256);
  EXPECT_GT(Lit(t), 150);

  r = RunProgram("vexlo", {"thumbnail", dir.File("missing.dwg"), dir.File("none.png")});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_FALSE(vexlo_test::FileExists(dir.File("none.png")));

  // The drawing itself named as the picture, by the same or another path,
  // stays the drawing.
  const std::string drawing = vexlo_test::ReadFile(dir.File("stale.dwg"));
  for (const std::string& out : {dir.File("stale.dwg"), dir.path() + "/./stale.dwg"}) {
    r = RunProgram("vexlo", {"thumbnail", dir.File("stale.dwg"), out});
    EXPECT_EQ(r.exit_code, 1) << out;
    EXPECT_NE(r.err.find("the output would be the input itself"), std::string::npos) << r.err;
    EXPECT_EQ(vexlo_test::ReadFile(dir.File("stale.dwg")), drawing) << out;
  }
}

}  // namespace

namespace {

// What the disk should hold after a run of exports: for each output name,
// nothing, a file of the user's (which only --force may replace), or one of
// ours.
enum class Held { kNothing, kUsers, kOurs };

// Random exports into one folder, with and without --force, of drawings that
// draw and one that cannot, between which the user puts files of their own
// in the outputs' places or removes outputs; after each step the folder holds
// exactly what the model says, and never a temporary file.
TEST(VexloExport, OutputsOnDiskFollowTheModelThroughRandomRuns) {
  vexlo_test::TempDir dir;
  dir.MakeDir("in");
  dir.MakeDir("out");
  const std::vector<std::string> inputs = {"a.dwg", "b plan.dwg", "broken.dwg"};
  dir.Write("in/a.dwg", vexlo_test::ReadFile(Sample("PART.DWG")));
  dir.Write("in/b plan.dwg", vexlo_test::ReadFile(Sample("PLAN.DWG")));
  dir.Write("in/broken.dwg", std::string("AC1.40"));
  const std::string users = "the user's own file";
  std::map<std::string, Held> model;
  unsigned seed = 22;
  auto next = [&seed](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int step = 0; step < 40; ++step) {
    const std::string input = inputs[next(unsigned(inputs.size()))];
    const std::string output = fs::path(input).replace_extension(".svg").string();
    const std::string out_path = dir.File("out/" + output);
    Held& held = model[output];
    switch (next(4)) {
      case 0:
        dir.Write("out/" + output, users);
        held = Held::kUsers;
        break;
      case 1:
        fs::remove(out_path);
        held = Held::kNothing;
        break;
      default: {
        const bool force = next(2) == 0;
        std::vector<std::string> args = {"export", "-d", dir.File("out"), dir.File("in/" + input)};
        if (force) args.insert(args.begin() + 1, "--force");
        auto r = RunProgram("vexlo", args);
        const bool draws = input != "broken.dwg";
        EXPECT_EQ(r.exit_code, draws ? 0 : 1) << step << ": " << r.out;
        if (draws && (force || held == Held::kNothing)) held = Held::kOurs;
      }
    }
    for (const auto& [name, what] : model) {
      const std::string path = dir.File("out/" + name);
      ASSERT_EQ(vexlo_test::FileExists(path), what != Held::kNothing) << step << ": " << name;
      if (what == Held::kUsers) {
        ASSERT_EQ(vexlo_test::ReadFile(path), users) << step;
      }
      if (what == Held::kOurs) {
        ASSERT_EQ(vexlo_test::ReadFile(path).rfind("<?xml", 0), 0u) << step;
      }
    }
    for (const auto& e : fs::directory_iterator(dir.File("out")))
      ASSERT_EQ(e.path().filename().string().find(".vexlo-"), std::string::npos) << step;
  }
}

}  // namespace

namespace {

// The x of every vertical segment of an SVG's paths ("M x y L x y2").
std::vector<double> VerticalsX(const std::string& svg) {
  std::vector<double> xs;
  for (size_t d = svg.find(" d=\""); d != std::string::npos; d = svg.find(" d=\"", d + 1)) {
    const std::string path = svg.substr(d + 4, svg.find('"', d + 4) - d - 4);
    std::istringstream in(path);
    std::string op;
    double x = 0, y = 0, lx = 0, ly = 0;
    while (in >> op) {
      if (op == "M") {
        in >> x >> y;
      } else if (op == "L") {
        in >> lx >> ly;
        if (lx == x && ly != y) xs.push_back(x);
        x = lx;
        y = ly;
      }
    }
  }
  std::sort(xs.begin(), xs.end());
  return xs;
}

TEST(VexloExport, SvgVectorsAreFinerThanATenThousandthOfThePicture) {
  // 20,000 units across, and two short verticals one unit apart: 1/20,000
  // of the picture's width, 0.048 of a pixel in a picture 960 wide.
  DwgWriter w("AC1009");
  w.Line({0, 0}, {20000, 0});
  w.Line({10000, 0}, {10000, 100});
  w.Line({10001, 0}, {10001, 100});
  vexlo_test::TempDir dir;
  dir.Write("fine.dwg", w.Build());
  auto r = RunProgram(
      "vexlo", {"export", "--view", "extents", "-o", dir.File("fine.svg"), dir.File("fine.dwg")});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const std::string svg = vexlo_test::ReadFile(dir.File("fine.svg"));
  EXPECT_NE(svg.find("width=\"960px\" height=\"704px\""), std::string::npos);
  const std::vector<double> xs = VerticalsX(svg);
  ASSERT_EQ(xs.size(), 2u) << svg;
  EXPECT_NEAR(xs[1] - xs[0], 960.0 / 20000.0, 0.02);
  EXPECT_NEAR(xs[0], 480.0, 1.0);
}

}  // namespace

namespace {

// FNV-1a of a file's bytes.
uint64_t FileHash(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  uint64_t h = 1469598103934665603ull;
  for (char c; in.get(c);) h = (h ^ uint8_t(c)) * 1099511628211ull;
  return h;
}

// Only the runs that draw on a cairo surface load it (from vexlo-cairo.so
// beside the program): the others start without its libraries. The files
// they write are the same bytes as before cairo moved to its module (made
// with the system's cairo 1.16: another cairo may stroke a dot otherwise).
TEST(VexloCommand, OnlySvgPdfAndThumbnailsLoadCairoAndTheirBytesStayTheSame) {
  vexlo_test::TempDir dir;
  const std::string plan = Sample("PLAN.DWG");
  struct Case {
    std::vector<std::string> args;
    bool cairo;
    std::string output;  // and its bytes' hash, when not empty
    uint64_t hash;
  };
  const std::vector<Case> cases = {
      {{"info", "--json", plan}, false, "", 0},
      {{"export", "-f", "png", "-o", dir.File("p.png"), plan}, false, "", 0},
      {{"thumbnail", "-s", "128", plan, dir.File("t.png")}, true, "t.png", 15225744580016566921ull},
      {{"export", "-f", "svg", "-o", dir.File("p.svg"), plan},
       true,
       "p.svg",
       4402972916172826859ull},
      {{"export", "-f", "pdf", "-o", dir.File("p.pdf"), plan}, true, "", 0},
  };
  for (const Case& c : cases) {
    vexlo_test::RunOptions run;
    run.env["LD_DEBUG"] = "files";
    auto r = RunProgram("vexlo", c.args, run);
    const std::string what = c.args[0] + " " + c.args[1];
    EXPECT_EQ(r.exit_code, 0) << what << "\n"
                              << r.err.substr(r.err.size() > 2000 ? r.err.size() - 2000 : 0);
    EXPECT_EQ(r.err.find("libcairo") != std::string::npos, c.cairo) << what;
    if (!c.output.empty()) {
      EXPECT_EQ(FileHash(dir.File(c.output)), c.hash) << what << ": " << c.output;
    }
  }
}

}  // namespace
