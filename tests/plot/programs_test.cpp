// Both builds of the plot program run as a user runs them: each on its own
// program drive with its own settings file, printing to a file and to LPT1.
#include <filesystem>

#include "common/plot_records.h"
#include "tests/support/test_support.h"
#include "tools/lib/printer_data.h"
#include "vexlo2/vexlo2.h"

namespace {

using vexlo_test::RunOptions;
using vexlo_test::TempDir;

// A copy of a built program with the initial settings file beside it, the
// record the build lays down: the one on the program drive may hold what a
// user saved since.
std::string Install(const TempDir& dir, const std::string& program, const std::string& settings) {
  namespace fs = std::filesystem;
  fs::copy_file(std::string(VEXLO_BIN_DIR) + "/" + program, dir.File(program));
  PlotSettings initial = vexlo2::InitialSettings();
  dir.Write(settings, std::string(reinterpret_cast<const char*>(&initial), sizeof initial));
  return dir.File(program);
}

PlotSettings Read(const std::string& path) {
  std::string bytes = vexlo_test::ReadFile(path);
  PlotSettings s;
  PlotSettingsFromBytes(bytes.data(), bytes.size(), &s);
  return s;
}

// What the settings hold may be the user's; that they are sound is the
// build's.
TEST(PlotPrograms, TheInstallationHoldsSoundSettingsForBothBuilds) {
  for (const char* name : {"VEXLO-A.CFG", "VEXLO.CFG"}) {
    std::string bytes = vexlo_test::ReadFile(std::string(VEXLO_BIN_DIR) + "/" + name);
    ASSERT_EQ(bytes.size(), sizeof(PlotSettings)) << name;
    PlotSettings s = Read(std::string(VEXLO_BIN_DIR) + "/" + name);
    EXPECT_EQ(PlotSettingsProblem(s), nullptr) << name;
  }
  PlotSettings initial = vexlo2::InitialSettings();
  EXPECT_EQ(PlotSettingsProblem(initial), nullptr);
  EXPECT_EQ(+initial.scale_x, 1.0);
  EXPECT_EQ(+initial.orientation, kPortrait);
  EXPECT_EQ(+initial.to_file, 0);
  EXPECT_EQ(+initial.copies, 1);
}

TEST(PlotPrograms, TheSecondBuildEditsItsOwnSettingsFromTheCommandLine) {
  TempDir program_drive, work;
  std::string program = Install(program_drive, "vexlo2", "VEXLO.CFG");
  RunOptions options;
  options.cwd = work.path();
  options.keys =
      "2"
      "6x4{Enter}"
      "4"
      "{Enter}";
  auto r = vexlo_test::RunProgram(program, {"init", "PLAN.DWG"}, options);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("2) Plotting Area   :  "), std::string::npos) << r.out;
  PlotSettings s = Read(program_drive.File("VEXLO.CFG"));
  EXPECT_EQ(+s.width, 6.0);
  EXPECT_EQ(+s.height, 4.0);
  EXPECT_EQ(+s.to_file, 1);
  EXPECT_FALSE(vexlo_test::FileExists(program_drive.File("VEXLO-A.CFG")));

  // Then it plots with them, into PLAN.LST in the working folder.
  std::string header("\x2C\x01\xC2\x01", 4);  // 300 rows, 450 across
  std::string line("\x00\x00\x00\x00\xC1\x01\x2B\x01", 8);
  work.Write("$PF.TMP", header + line);
  options.keys = "{Enter}";
  r = vexlo_test::RunProgram(program, {"PLOT", "PLAN.DWG"}, options);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  std::string data = vexlo_test::ReadFile(work.File("PLAN.LST"));
  auto page = vexlo_tools::DecodePrinterData(std::vector<uint8_t>(data.begin(), data.end()));
  EXPECT_EQ(page.error, "");
  EXPECT_TRUE(page.Dot(0, 0));
  EXPECT_TRUE(page.Dot(449, 299));
}

// A plot of many records from a script: the plot is busy through all of
// them, so the script's end brings no Esc while it rasterises, and the
// whole plot is printed.
TEST(PlotPrograms, AScriptedPlotIsBusyWhileItRasterises) {
  TempDir program_drive, work;
  std::string program = Install(program_drive, "vexlo2", "VEXLO.CFG");
  PlotSettings s = vexlo2::InitialSettings();
  s.printer = kPlotLaserJet;
  s.to_file = 1;
  vexlo2::ComputeDerivedFields(s);
  program_drive.Write("VEXLO.CFG", std::string(reinterpret_cast<const char*>(&s), sizeof s));
  const PlotFileHeader header{900, 600};
  std::string plot(reinterpret_cast<const char*>(&header), sizeof header);
  for (int i = 0; i < 30000; ++i) {
    const PlotRecord r{int16_t(i % 600), int16_t(i % 900), int16_t(i % 600), int16_t(i % 900)};
    plot.append(reinterpret_cast<const char*>(&r), sizeof r);
  }
  work.Write("$PF.TMP", plot);
  RunOptions options;
  options.cwd = work.path();
  options.keys = "{Enter}";
  auto r = vexlo_test::RunProgram(program, {"PLOT", "PLAN.DWG"}, options);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err.find("key script used up"), std::string::npos) << r.err;
  std::string data = vexlo_test::ReadFile(work.File("PLAN.LST"));
  auto page = vexlo_tools::DecodePrinterData(std::vector<uint8_t>(data.begin(), data.end()));
  EXPECT_EQ(page.error, "");
  EXPECT_TRUE(page.Dot(0, 0));
  EXPECT_TRUE(page.Dot(599, 899));
}

TEST(PlotPrograms, EscInTheSettingsEndsWith251AndSavesNothing) {
  TempDir program_drive;
  std::string program = Install(program_drive, "VEXLO2.OVL", "VEXLO-A.CFG");
  std::string before = vexlo_test::ReadFile(program_drive.File("VEXLO-A.CFG"));
  RunOptions options;
  options.keys = "3{Esc}";
  auto r = vexlo_test::RunProgram(program, {"INIT", "C:\\PLAN.DWG"}, options);
  EXPECT_EQ(r.exit_code, 251);
  EXPECT_EQ(vexlo_test::ReadFile(program_drive.File("VEXLO-A.CFG")), before);
}

TEST(PlotPrograms, PrintingGoesToLpt1) {
  TempDir program_drive, work;
  std::string program = Install(program_drive, "VEXLO2.OVL", "VEXLO-A.CFG");
  work.Write("$PF.TMP", std::string("\x10\x00\x10\x00", 4));
  RunOptions options;
  options.cwd = work.path();
  options.env["VEXLO_LPT1"] = "file:" + work.File("printer.prn");
  auto r = vexlo_test::RunProgram(program, {"PLOT", "C:\\PLAN.DWG"}, options);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  std::string printed = vexlo_test::ReadFile(work.File("printer.prn"));
  EXPECT_EQ(printed.substr(0, 2),
            "\x1B"
            "E");
  EXPECT_EQ(printed.substr(printed.size() - 3),
            "\x0C\x1B"
            "E");

  // Through a command of the user's: the data arrive on its input.
  options.env["VEXLO_LPT1"] = "pipe:cat > '" + work.File("piped.prn") + "'";
  r = vexlo_test::RunProgram(program, {"PLOT", "C:\\PLAN.DWG"}, options);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(vexlo_test::ReadFile(work.File("piped.prn")), printed);

  // No printer: not ready, and A ends with 251.
  options.env.erase("VEXLO_LPT1");
  options.keys = "A ";
  r = vexlo_test::RunProgram(program, {"PLOT", "C:\\PLAN.DWG"}, options);
  EXPECT_EQ(r.exit_code, 251);
  EXPECT_NE(r.out.find("Printer not ready.  Abort or Retry?: "), std::string::npos);

  // A printer that does not take the data is not ready either: a full
  // device, a command that ends without reading them.
  for (const char* lpt1 : {"file:/dev/full", "pipe:true"}) {
    options.env["VEXLO_LPT1"] = lpt1;
    r = vexlo_test::RunProgram(program, {"PLOT", "C:\\PLAN.DWG"}, options);
    EXPECT_EQ(r.exit_code, 251) << lpt1 << r.out << r.err;
    EXPECT_NE(r.out.find("Printer not ready.  Abort or Retry?: "), std::string::npos) << lpt1;
  }
}

}  // namespace

namespace {

// The viewer and the plot program installed side by side, and a drawing.
struct Installation {
  TempDir program_drive, work, shots;
  std::string vexloadi;
  Installation() {
    namespace fs = std::filesystem;
    vexloadi = Install(program_drive, "vexloadi", "VEXLO-A.CFG");
    fs::copy_file(std::string(VEXLO_BIN_DIR) + "/VEXLO2.OVL", program_drive.File("VEXLO2.OVL"));
    fs::copy_file(std::string(VEXLO_BIN_DIR) + "/PLAN.DWG", work.File("PLAN.DWG"));
  }
  vexlo_test::RunResult Run(const std::string& keys) const {
    RunOptions options;
    options.cwd = work.path();
    options.keys = keys;
    options.env["VEXLO_SCREEN_DIR"] = shots.path();
    return vexlo_test::RunProgram(vexloadi, {"PLAN.DWG"}, options);
  }
};

TEST(PlotPrograms, PlotFromTheViewerToFilesOfBothPrinters) {
  if (!std::filesystem::exists(std::string(VEXLO_BIN_DIR) + "/PLAN.DWG"))
    GTEST_SKIP() << "no sample drawing";
  Installation in;
  // P opens the settings; 4 plots to a file, Enter starts; Enter takes the
  // default output file name.
  auto r = in.Run("{shot before}p4{Enter}{Enter}{shot after}{Esc}");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("Output file <"), std::string::npos) << r.out;
  std::string data = vexlo_test::ReadFile(in.work.File("PLAN.LST"));
  auto page = vexlo_tools::DecodePrinterData(std::vector<uint8_t>(data.begin(), data.end()));
  EXPECT_EQ(page.printer, vexlo_tools::PrintedPage::Printer::kLaserJet);
  EXPECT_EQ(page.error, "");
  EXPECT_GT(page.CountDots(), 10000);
  // The viewer's picture comes back as it was.
  EXPECT_EQ(vexlo_test::ReadFile(in.shots.File("before.png")),
            vexlo_test::ReadFile(in.shots.File("after.png")));
  EXPECT_EQ(Read(in.program_drive.File("VEXLO-A.CFG")).to_file, 1);

  // The Epson, to a name typed.
  r = in.Run("p0y{Enter}EPSON.PRN{Enter}{Esc}");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  data = vexlo_test::ReadFile(in.work.File("EPSON.PRN"));
  page = vexlo_tools::DecodePrinterData(std::vector<uint8_t>(data.begin(), data.end()));
  EXPECT_EQ(page.printer, vexlo_tools::PrintedPage::Printer::kEpson);
  EXPECT_EQ(page.error, "");
  EXPECT_GT(page.CountDots(), 1000);
}

TEST(PlotPrograms, TheViewerWithoutThePlotProgram) {
  if (!std::filesystem::exists(std::string(VEXLO_BIN_DIR) + "/PLAN.DWG"))
    GTEST_SKIP() << "no sample drawing";
  Installation in;
  std::filesystem::remove(in.program_drive.File("VEXLO2.OVL"));
  auto r = in.Run("p {Esc}");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find(" Printer plot option not installed "), std::string::npos) << r.out;
}

}  // namespace
