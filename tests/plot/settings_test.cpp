// The settings side of the plot program: the settings file, the screen, the
// options and their input checks, typed as a user types them.
#include <cmath>
#include <filesystem>

#include "tests/plot/plot_fixture.h"

namespace plot_test {
namespace {

using vexlo2::PlotState;

// Drives the plot program with scripted keys and checks what a run leaves behind: its screen,
// output text, exit code and saved settings record; the rounding of inches to dots is checked by a
// direct call. A test that needs settings writes them before the run, and a later run in the same
// test starts from what the earlier one saved. In a menu script the first key picks an option, the
// next keys answer its prompts, and a final Enter on the menu takes the offered option 6. A space
// answers a "press a key" message.
class Settings : public PlotTest {
 protected:
  Outcome Init(const std::string& script) { return Run({"INIT", "C:\\PLAN.DWG"}, script); }
};

TEST_F(Settings, DerivedFieldsOfBothPrinters) {
  // Sizes are in inches, and the expected dots show the rounding. A LaserJet width goes up to a
  // multiple of 8, so 7.99 x 300 = 2397 gives 2400 and 1.0 x 75 gives 80, while its height ends
  // one dot short: 10 x 300 - 1 = 2999. For the Epson it is the width that loses a dot, 8 x 120 -
  // 1 = 959, and the vertical origin uses the vertical pitch, 1.0 x 72.
  const struct {
    uint8_t printer;
    int16_t resolution_x, resolution_y;
    double width, height, origin_x, origin_y;
    int16_t width_dots, height_dots, origin_x_dots, origin_y_dots;
  } cases[] = {
      {kPlotLaserJet, 300, 300, 8.0, 10.0, 0.5, 1.0, 2400, 2999, 150, 300},
      {kPlotLaserJet, 300, 300, 7.99, 10.0, 0, 0, 2400, 2999, 0, 0},
      {kPlotLaserJet, 75, 75, 1.0, 1.0, 0, 0, 80, 74, 0, 0},
      // The Epson's height in dots of the horizontal pitch.
      {kPlotEpson, 120, 72, 8.0, 10.0, 1.0, 1.0, 959, 1200, 120, 72},
  };
  for (const auto& c : cases) {
    PlotSettings s = vexlo2::InitialSettings();
    s.printer = c.printer;
    s.resolution_x = c.resolution_x;
    s.resolution_y = c.resolution_y;
    s.width = c.width;
    s.height = c.height;
    s.origin_x = c.origin_x;
    s.origin_y = c.origin_y;
    vexlo2::ComputeDerivedFields(s);
    // The unary plus hands the macro a temporary value, so no reference is bound to the record's
    // own field; it also makes a uint8_t print as a number.
    EXPECT_EQ(+s.width_dots, c.width_dots) << c.width;
    EXPECT_EQ(+s.height_dots, c.height_dots) << c.height;
    EXPECT_EQ(+s.origin_x_dots, c.origin_x_dots);
    EXPECT_EQ(+s.origin_y_dots, c.origin_y_dots);
  }
}

TEST_F(Settings, TheScreenShowsTheSettingsAtTheirColumns) {
  PlotSettings s = MakeSettings(kPlotEpson, 8, 10.5);
  s.origin_x = 0.25;
  WriteSettings(s);
  Outcome o = Init("{Esc}");
  EXPECT_EQ(o.exit_code, vexlo2::kPlotTerminated);
  std::vector<std::string> rows;
  for (size_t at = 0; at < o.screen.size();) {
    size_t end = o.screen.find('\n', at);
    rows.push_back(o.screen.substr(at, end - at));
    at = end + 1;
  }
  // Stops the test on a short screen, because the checks below index rows up to 11.
  ASSERT_GE(rows.size(), 12u);
  EXPECT_EQ(rows[1].substr(0, 35), "0) Printer         :  Epson printer");
  // Values start at column 22. The trailing spaces are part of the check, so the text must end
  // where the value does.
  EXPECT_EQ(rows[3].substr(22, 9), "0.25, 0  ");
  EXPECT_EQ(rows[4].substr(0, 31), "2) Plotting Area   :  8 x 10.5 ");
  EXPECT_EQ(rows[5].substr(22, 9), "Portrait ");
  EXPECT_EQ(rows[6].substr(22, 4), "Yes ");
  EXPECT_EQ(rows[7].substr(0, 21), "5) Calibrate printer.");
  EXPECT_EQ(rows[9].substr(0, 21), "6) Start printer plot");
  EXPECT_EQ(rows[11].substr(0, 13), "Option <6>:  ");
  PlotSettings saved = SavedSettings();
  // Leaving with Esc must not alter the file. The comparison covers the raw record, so a change in
  // bytes the program does not use would fail too.
  EXPECT_EQ(std::memcmp(&saved, &s, sizeof s), 0);
}

TEST_F(Settings, PairsOfNumbers) {
  const struct {
    const char* typed;
    bool accepted;
    double width, height;
  } cases[] = {
      {"3,4", true, 3, 4},
      {"3X4", true, 3, 4},
      {"3x4", true, 3, 4},
      {"2.5, 11", true, 2.5, 11},
      {",4", false, 0, 0},
      {"3", false, 0, 0},
      {"3,4,", false, 0, 0},
      {"0,4", false, 0, 0},
      {"3,", false, 0, 0},
      {"3 ,4", false, 0, 0},
      {"INF,4", false, 0, 0},
      {"-1x4", false, 0, 0},
      // Decimal numbers only: no hexadecimal after the separator or before it.
      {"3,0X10", false, 0, 0},
      {"0X10,3", false, 0, 0},
      {"1E1,.5", true, 10, 0.5},
      {"1E999,4", false, 0, 0},
  };
  for (const auto& c : cases) {
    WriteSettings(MakeSettings(kPlotLaserJet, 7.5, 10));
    // For "3,4" the keys are 2 to open the plotting area, the pair, and Enter to submit it. The
    // space answers the message after a rejected pair and does no harm on the menu after an
    // accepted one; the last Enter leaves the menu.
    Outcome o = Init(std::string("2") + c.typed + "{Enter} {Enter}");
    PlotSettings s = SavedSettings();
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(o.exit_code, -1);
    if (c.accepted) {
      EXPECT_EQ(+s.width, c.width);
      EXPECT_EQ(+s.height, c.height);
      EXPECT_EQ(o.out.find("Invalid Input"), std::string::npos);
    } else {
      // A rejected pair stores neither number, even when one of them is good: "3," must not leave
      // a width of 3.
      EXPECT_EQ(+s.width, 7.5);
      EXPECT_EQ(+s.height, 10);
      EXPECT_NE(o.out.find("Invalid Input"), std::string::npos);
    }
  }
  // The origin may be zero or negative; Enter on an empty field and Esc
  // change nothing, silently.
  WriteSettings(MakeSettings(kPlotLaserJet, 7.5, 10));
  // Three visits to option 1: the first stores -1 and 0, the second submits an empty field, the
  // third is left with Esc. The last Enter belongs to the menu, and the values of the first visit
  // must survive the other two.
  Outcome o = Init("1-1,0{Enter}1{Enter}1{Esc}{Enter}");
  EXPECT_EQ(+SavedSettings().origin_x, -1.0);
  EXPECT_EQ(+SavedSettings().origin_y, 0.0);
  EXPECT_EQ(o.out.find("Invalid Input"), std::string::npos);
  EXPECT_NE(o.screen.find("1) Plot Origin     :  -1, 0"), std::string::npos);
  // "0X1" is 0 and 1 around the separator X.
  o = Init("10X1{Enter}{Enter}");
  EXPECT_EQ(+SavedSettings().origin_x, 0.0);
  EXPECT_EQ(+SavedSettings().origin_y, 1.0);
  EXPECT_EQ(o.out.find("Invalid Input"), std::string::npos);
}

TEST_F(Settings, PlotAreaLimits) {
  WriteSettings(MakeSettings(kPlotLaserJet, 7.5, 10));
  // The leading 2 is the menu option, so the width typed is 37, one inch over the limit.
  Outcome o = Init("237x10{Enter} {Enter}");
  EXPECT_NE(o.out.find("\nPaper width specified exceeds maximum of 36\"\npress a key."),
            std::string::npos);
  EXPECT_EQ(+SavedSettings().width, 7.5);
  // The limit itself is accepted: 36 is typed after the option key, and no message needs a key.
  Init("236x10{Enter}{Enter}");
  EXPECT_EQ(+SavedSettings().width, 36.0);
  // Here the height, 101, is refused and the 10 from the run before stays. The good width of 8 is
  // dropped with it, which the checks for 36 in the loop below rely on.
  Init("28x101{Enter} {Enter}");
  EXPECT_EQ(+SavedSettings().height, 10.0);
  // An area too small to hold a few dots at the coarsest resolution would be
  // saved as a record that neither program can plot from.
  for (const char* tiny : {"2.001x5{Enter} {Enter}", "25x.01{Enter} {Enter}"}) {
    // The areas typed are .001 x 5 and 5 x .01. At 75 dots to the inch, .01 inch is 0.75 of a dot.
    o = Init(tiny);
    EXPECT_NE(o.out.find("Invalid Input"), std::string::npos) << tiny;
    EXPECT_EQ(+SavedSettings().width, 36.0) << tiny;
    EXPECT_EQ(PlotSettingsProblem(SavedSettings()), nullptr) << tiny;
  }
}

TEST_F(Settings, PrinterResolutionAndCopies) {
  // In a script, 0 opens the printer option and y or n answers the offer to switch. After n come
  // the resolution and the number of copies, both ended by Enter, then the Enter that leaves the
  // menu. A resolution of 200 ends up as 75 and 0 copies as 1.
  const struct {
    const char* script;
    uint8_t printer;
    int16_t resolution, copies;
  } cases[] = {
      // From the LaserJet to the Epson: its fixed resolution.
      {"0y{Enter}", kPlotEpson, 120, 1},
      // N keeps the LaserJet but asks again.
      {"0n300{Enter}7{Enter}{Enter}", kPlotLaserJet, 300, 7},
      {"0n200{Enter}0{Enter}{Enter}", kPlotLaserJet, 75, 1},
      {"0n150{Enter}99{Enter}{Enter}", kPlotLaserJet, 150, 99},
      {"0n{Enter}{Enter}{Enter}", kPlotLaserJet, 75, 1},
  };
  for (const auto& c : cases) {
    PlotSettings start = MakeSettings(kPlotLaserJet, 7.5, 10);
    // A scale other than 1.0 is needed to tell a calibration that was kept from one that was
    // reset.
    start.scale_x = 1.5;
    WriteSettings(start);
    Outcome o = Init(c.script);
    SCOPED_TRACE(c.script);
    PlotSettings s = SavedSettings();
    EXPECT_EQ(+s.printer, c.printer);
    EXPECT_EQ(+s.resolution_x, c.resolution);
    EXPECT_EQ(+s.copies, c.copies);
    // Switching resets the calibration.
    EXPECT_EQ(+s.scale_x, c.printer == kPlotEpson ? 1.0 : 1.5);
    // The Epson's two pitches differ, so the vertical one is checked apart from the 120 in the
    // table.
    if (c.printer == kPlotEpson) {
      EXPECT_EQ(+s.resolution_y, 72);
    }
  }
}

TEST_F(Settings, CalibrationAndItsReset) {
  WriteSettings(MakeSettings(kPlotLaserJet, 7.5, 10));
  Outcome o = Init("5y1.0x1.2{Enter}{Enter}");
  PlotSettings s = SavedSettings();
  // The shorter measured side is stretched and the longer keeps 1.0. A square that came out 1.0
  // wide and 1.2 high gives scale_x = 1.2 / 1.0 = 1.2.
  EXPECT_DOUBLE_EQ(+s.scale_x, 1.2);
  EXPECT_EQ(+s.scale_y, 1.0);
  EXPECT_NE(o.out.find("To calibrate your printer:\n  1) Draw a 1\" x 1\" square using AutoCAD."),
            std::string::npos);
  // A second calibration offers the reset.
  o = Init("5y {Enter}");
  EXPECT_NE(o.out.find("\n\nScales were previously set and now have to be reset.\nProceed with "
                       "reset? \n\nScales have been reset\nRe-printer plot your square.\npress a "
                       "key."),
            std::string::npos);
  // With a calibration in place, option 5 takes no measurements: y confirms the reset, the space
  // answers the message, and the stored scale is 1.0 again.
  EXPECT_EQ(+SavedSettings().scale_x, 1.0);
  // After the reset, measuring works again, this time with the other axis short: 2 wide and 1 high
  // gives scale_y = 2 / 1 = 2.
  Init("5y2x1{Enter}{Enter}");
  EXPECT_DOUBLE_EQ(+SavedSettings().scale_y, 2.0);
  EXPECT_EQ(+SavedSettings().scale_x, 1.0);
}

TEST_F(Settings, OrientationAndFileToggle) {
  WriteSettings(MakeSettings(kPlotLaserJet, 7.5, 10, kPortrait, false));
  // Two separate options, not the number 34: 3 turns portrait into landscape and 4 turns the file
  // output on. Neither asks for an Enter.
  Outcome o = Init("34{Enter}");
  EXPECT_EQ(+SavedSettings().orientation, kLandscape);
  EXPECT_EQ(+SavedSettings().to_file, 1);
  EXPECT_NE(o.screen.find("3) Plot Orientation:  Landscape"), std::string::npos);
  EXPECT_NE(o.screen.find("Reading plot data..."), std::string::npos);
}

TEST_F(Settings, ArgumentsOtherThanThreeDoNothing) {
  WriteSettings(MakeSettings(kPlotLaserJet, 7.5, 10));
  EXPECT_EQ(Run({"INIT"}, "").exit_code, -1);
  EXPECT_EQ(Run({"INIT", "A", "B"}, "").exit_code, -1);
  // The number of arguments is right here but the command word is unknown; the run must print
  // nothing.
  EXPECT_EQ(Run({"HELLO", "A"}, "").out, "");
}

TEST_F(Settings, AMissingSettingsFileTerminates) {
  Outcome o = Init(" ");
  EXPECT_EQ(o.exit_code, vexlo2::kPlotTerminated);
  EXPECT_NE(o.out.find("Error opening configuration file\nPlot terminated.\npress a key"),
            std::string::npos);
  // The failed run must not leave a new settings file behind, or the PLOT run below would meet a
  // different case.
  EXPECT_FALSE(vexlo_test::FileExists(program_.File("VEXLO-A.CFG")));
  o = Run({"PLOT", "C:\\PLAN.DWG"}, " ");
  EXPECT_EQ(o.exit_code, vexlo2::kPlotTerminated);
  EXPECT_NE(o.out.find("Error opening configuration file"), std::string::npos);
}

TEST_F(Settings, NoMemoryForThePathTerminates) {
  // Sound settings are on the disk, so the run cannot end for want of the file.
  WriteSettings(MakeSettings(kPlotLaserJet, 7.5, 10));
  Outcome o = Run({"INIT", "C:\\PLAN.DWG"}, " ", 16);
  EXPECT_EQ(o.exit_code, vexlo2::kPlotTerminated);
  EXPECT_NE(o.out.find("Out of memory\nPlot terminated.\npress a key"), std::string::npos);
}

TEST_F(Settings, BrokenSettingsAreReportedNeverPlotted) {
  PlotSettings zero_width = MakeSettings(kPlotLaserJet, 7.5, 10);
  zero_width.width = 0;
  // A marker in a byte the program does not use, looked for again after the settings screen has
  // saved.
  zero_width.unused_0[3] = 0x55;
  // Plot data is present, so the broken settings are what stops the plot.
  WritePlotFile(100, 100, {{0, 0, 10, 10}});
  // A plot stops.
  WriteSettings(zero_width);
  Outcome o = Run({"PLOT", "C:\\PLAN.DWG"}, " ");
  EXPECT_EQ(o.exit_code, vexlo2::kPlotTerminated);
  EXPECT_NE(o.out.find("holds an invalid plot area\nPlot terminated."), std::string::npos);
  EXPECT_FALSE(vexlo_test::FileExists(CFile("PLAN.LST")));
  // The settings screen starts from the initial settings and saves sound
  // ones, keeping the bytes it does not use.
  o = Init(" {Enter}");
  EXPECT_EQ(o.exit_code, -1);
  EXPECT_NE(o.out.find("The initial settings are shown instead."), std::string::npos);
  PlotSettings saved = SavedSettings();
  EXPECT_EQ(PlotSettingsProblem(saved), nullptr);
  // The marker came through although the screen fell back to the initial settings: the save
  // replaces the fields in use and carries the other bytes over.
  EXPECT_EQ(saved.unused_0[3], 0x55);
  // A short file: sound settings cut one byte before the last field the
  // program uses are incomplete, cut just after it they plot; a short run
  // of zeros is incomplete before any field is looked at.
  const PlotSettings sound = MakeSettings(kPlotLaserJet, 7.5, 10);
  // The record as raw bytes, so that a file can be cut at an exact length.
  const std::string bytes(reinterpret_cast<const char*>(&sound), sizeof sound);
  struct Cut {
    std::string file;
    bool plots;
  };
  const Cut kCuts[] = {
      {bytes.substr(0, kPlotSettingsNeeded - 1), false},
      {bytes.substr(0, kPlotSettingsNeeded), true},
      {std::string(40, '\0'), false},
  };
  for (const Cut& cut : kCuts) {
    SCOPED_TRACE(testing::Message() << cut.file.size() << " bytes");
    // The sound cut creates PLAN.LST, and the run of zeros comes after it. Without the removal
    // that old file would look like a plot from the zeros.
    std::filesystem::remove(CFile("PLAN.LST"));
    program_.Write("VEXLO-A.CFG", cut.file);
    // Enter takes the offered output file.
    o = Run({"PLOT", "C:\\PLAN.DWG"}, "{Enter}");
    EXPECT_EQ(vexlo_test::FileExists(CFile("PLAN.LST")), cut.plots) << o.out;
    if (cut.plots) continue;
    EXPECT_EQ(o.exit_code, vexlo2::kPlotTerminated);
    EXPECT_NE(o.out.find("is incomplete"), std::string::npos);
  }
}

TEST_F(Settings, EditorKeys) {
  WriteSettings(MakeSettings(kPlotLaserJet, 7.5, 10));
  // Backspace, and a full field rings the bell; the field is 30 long.
  Outcome o = Init("29{Bksp}3x4{Enter}{Enter}");
  // The 9 was erased before 3x4 was typed; had it stayed, the width would be 93 and refused as
  // over 36.
  EXPECT_EQ(+SavedSettings().width, 3.0);
  // After the option key come 31 digits for 30 places, so the last one rings the bell. Esc then
  // drops the field, and the width stays 3.
  o = Init("2" + std::string(31, '1') + "{Esc}{Enter}");
  EXPECT_NE(o.out.find('\a'), std::string::npos);
  EXPECT_EQ(+SavedSettings().width, 3.0);
}

}  // namespace
}  // namespace plot_test
