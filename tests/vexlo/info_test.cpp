// vexlo info and the command table, run as a user runs them.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"
#include "tools/lib/dwg_writer.h"
#include "tools/lib/sld_writer.h"

namespace {

using vexlo_test::RunProgram;

// VEXLO_BIN_DIR is turned into a std::string first, so that + joins strings. The sample drawing
// must already lie in that directory when the tests run.
std::string Sample(const std::string& name) {
  return std::string(VEXLO_BIN_DIR) + "/" + name;
}

TEST(VexloCommand, HelpOfEveryCommandAndUsageErrors) {
  auto overview = RunProgram("vexlo", {"--help"});
  EXPECT_EQ(overview.exit_code, 0);
  EXPECT_NE(overview.out.find("info"), std::string::npos);
  auto info_help = RunProgram("vexlo", {"info", "--help"});
  EXPECT_EQ(info_help.exit_code, 0);
  EXPECT_NE(info_help.out.find("Usage: vexlo info [--json] FILE..."), std::string::npos);

  // One wrong command line and a piece of the message it must produce.
  struct Case {
    std::vector<std::string> args;
    std::string said;
  };
  // Usage errors go to stderr with exit code 2, which keeps them apart from the 1 that a file not
  // read whole gives below. The empty argument list stands for the bare program name.
  for (const Case& c : {Case{{}, "Usage: vexlo COMMAND"}, Case{{"paint"}, "no command \"paint\""},
                        Case{{"info"}, "name at least one"},
                        Case{{"info", "--colour", "x.dwg"}, "no option --colour"}}) {
    auto r = RunProgram("vexlo", c.args);
    EXPECT_EQ(r.exit_code, 2) << c.said;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
  }
}

TEST(VexloInfo, SaysTheTablesOfADrawingAsJson) {
  auto r = RunProgram("vexlo", {"info", "--json", Sample("PLAN.DWG")});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("\"kind\":\"drawing\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"status\":\"whole\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"layers\":[{\"name\":\"0\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"line\":"), std::string::npos) << r.out;
  // The whole report of one file is one line, so the only newline is the one that ends it.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
}

TEST(VexloInfo, AFileItCannotReadGivesExitCodeOneAndTheReason) {
  vexlo_test::TempDir dir;
  // At 206 bytes this is shorter than the 300 at which an AC1009 drawing still ends inside its
  // header. The reason expected is the version all the same, so the version has to be judged
  // before the length.
  dir.Write("old.dwg", std::string("AC1.40") + std::string(200, '\0'));
  // The zeros come from the count constructor, because a string built from a plain literal would
  // stop at the first zero byte.
  dir.Write("lib.slb", std::string("AutoCAD Slide Library 1.0\r\n\x1a") + std::string(64, '\0'));
  auto r = RunProgram("vexlo", {"info", dir.File("old.dwg"), dir.File("missing.dwg"),
                                dir.File("lib.slb"), Sample("PLAN.DWG")});
  // One file that fails sets the exit code for the run, yet the files after it are still reported:
  // PLAN.DWG comes last and is read whole.
  EXPECT_EQ(r.exit_code, 1);
  // State and reason are matched as one string, so the reason must stand directly under the file
  // it belongs to.
  EXPECT_NE(r.out.find("old.dwg: drawing AC1.40 (not read)\n  ! Unsupported drawing version"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("missing.dwg: unknown (not read)\n  ! cannot read the file: No such file"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("lib.slb: unknown (not read)\n  ! a slide library (a file of slides)"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("PLAN.DWG: drawing AC1009 (read whole)"), std::string::npos) << r.out;
}

TEST(VexloInfo, ADrawingCutShortIsReadInPartWhereverTheCutFalls) {
  const std::string plan = vexlo_test::ReadFile(Sample("PLAN.DWG"));
  struct Case {
    size_t size;
    std::string said;
  };
  // The first four sizes end inside the header, 6 leaving no more than the version tag, and 3000
  // falls among the entities. PLAN.DWG must be longer than 3000 bytes, since substr would
  // otherwise hand back the whole drawing and the last case would fail.
  for (const Case& c :
       {Case{6, "the file ends inside its header"}, Case{24, "the file ends inside its header"},
        Case{119, "the file ends inside its header"}, Case{300, "the file ends inside its header"},
        Case{3000, "the entities end before the end of their section"}}) {
    vexlo_test::TempDir dir;
    dir.Write("cut.dwg", plan.substr(0, c.size));
    auto r = RunProgram("vexlo", {"info", dir.File("cut.dwg")});
    // A file read in part gives the same exit code as one not read at all; only the text tells
    // them apart.
    EXPECT_EQ(r.exit_code, 1) << c.size << " bytes\n" << r.out;
    EXPECT_NE(r.out.find("cut.dwg: drawing AC1009 (read in part)\n  ! " + c.said),
              std::string::npos)
        << c.size << " bytes\n"
        << r.out;
  }
}

TEST(VexloInfo, ARealSlideAndTheLargestRealDrawing) {
  VEXLO_REQUIRE_TESTDATA();
  auto r = RunProgram(
      "vexlo", {"info", "--json", vexlo_test::TestDataDir() + "/sld/velisp__examples_slide_up.sld",
                vexlo_test::TestDataDir() + "/dwg/AC1009/cnc-autolisp__COVRPAGE.DWG"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("\"version\":\"AutoCAD Slide level 2\""), std::string::npos);
  EXPECT_NE(r.out.find("\"grid\":[302,252]"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"insert\":91"), std::string::npos) << r.out;
}

}  // namespace

namespace {

// The state comes from two places in the layer record, the sign of the colour and the flags. A
// colour of -3 prints as colour 3 and off, while flag 0x01 prints as frozen although the colour 5
// is positive.
TEST(VexloInfo, SaysWhetherEachLayerIsOnOffOrFrozen) {
  vexlo_tools::DwgWriter w("AC1009");
  w.AddLayer("WALLS", 1);
  w.AddLayer("HIDDEN", -3);
  w.AddLayer("ICE", 5, 0x01);
  w.Line({0, 0}, {1, 1});
  vexlo_test::TempDir dir;
  dir.Write("layers.dwg", w.Build());
  auto r = RunProgram("vexlo", {"info", dir.File("layers.dwg")});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  for (const char* line : {"    WALLS                            colour   1  on\n",
                           "    HIDDEN                           colour   3  off\n",
                           "    ICE                              colour   5  frozen\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
  r = RunProgram("vexlo", {"info", "--json", dir.File("layers.dwg")});
  EXPECT_NE(r.out.find("{\"name\":\"ICE\",\"colour\":5,\"state\":\"frozen\"}"), std::string::npos)
      << r.out;
}

// A drawing's names go to the terminal as text: control bytes (here the
// start of a command that retitles the terminal) as '?', the letters of
// code page 437 as UTF-8, and the columns stay in line.
TEST(VexloInfo, ANameOfTheFileCannotCommandTheTerminal) {
  vexlo_tools::DwgWriter w("AC1009");
  w.AddLayer("\x1b]2;OWNED\x07", 1);
  // The name is split because a hex escape takes in every hex digit that follows: in one literal,
  // the C of CHE would join \x84 and make it \x84C.
  w.AddLayer(
      "K\x84"
      "CHE",
      2);
  w.Line({0, 0}, {1, 1});
  vexlo_test::TempDir dir;
  dir.Write("names.dwg", w.Build());
  auto r = RunProgram("vexlo", {"info", dir.File("names.dwg")});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  // The raw bytes are looked for in the whole output, since the line checks below would not notice
  // one printed elsewhere.
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find('\x07'), std::string::npos) << r.out;
  // KäCHE takes six bytes in UTF-8 but five columns, and is padded like the five letters of WALLS
  // above: the width counts characters, not bytes.
  for (const char* line : {"    ?]2;OWNED?                       colour   1  on\n",
                           "    K\u00e4CHE                            colour   2  on\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
}

TEST(VexloInfo, ASlideIsWholeOnlyWithItsEndRecord) {
  vexlo_tools::SldWriter w({.high_x = 639, .high_y = 349, .aspect = 1.5});
  w.Colour(7);
  w.Vector(0, 0, 639, 349);
  w.Vector(0, 349, 639, 0);
  // Kept as the full slide from which the shorter cases are cut; Build(false) gives the same
  // vectors without the end record.
  const std::vector<uint8_t> whole = w.Build();
  struct Case {
    std::vector<uint8_t> bytes;
    std::string said;
  };
  // The inner braces with two iterators make a vector of that range, as iterators cannot become
  // uint8_t elements. Losing the end record, the last 5 bytes or all but the first 20 must give
  // the same reason, and even the 20 bytes must still be known as a level 2 slide.
  for (const Case& c :
       {Case{whole, "(read whole)"}, Case{w.Build(false), "(read in part)\n  ! the slide ends"},
        Case{{whole.begin(), whole.end() - 5}, "(read in part)\n  ! the slide ends"},
        Case{{whole.begin(), whole.begin() + 20}, "(read in part)\n  ! the slide ends"}}) {
    vexlo_test::TempDir dir;
    dir.Write("cut.sld", c.bytes);
    auto r = RunProgram("vexlo", {"info", dir.File("cut.sld")});
    // The expected code follows from the expected text, so a new case needs no third field.
    EXPECT_EQ(r.exit_code, c.said == "(read whole)" ? 0 : 1) << c.bytes.size() << " bytes";
    EXPECT_NE(r.out.find("cut.sld: slide AutoCAD Slide level 2 " + c.said), std::string::npos)
        << c.bytes.size() << " bytes\n"
        << r.out;
  }
}

}  // namespace
