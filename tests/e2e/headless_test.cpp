// The headless interface as a script sees it: key script files, the
// capture folder and its errors, settings said on standard error.
#include <string>

#include "tests/support/picture.h"
#include "tests/support/test_support.h"
#include "tools/lib/dwg_writer.h"

namespace {

using vexlo_test::RunOptions;
using vexlo_test::RunProgram;

// The path is not checked for existence, so the tests that expect captures need the sample drawing
// in place.
std::string Plan() {
  return std::string(VEXLO_BIN_DIR) + "/PLAN.DWG";
}

TEST(Headless, AKeyScriptFileTypesNoLineBreaksAndSkipsComments) {
  vexlo_test::TempDir dir;
  // The comment line and the line breaks must not reach the viewer as keys. With options.keys left
  // unset, the file is the one script here; both captures and an empty standard error show that it
  // ran through to its own {Esc}.
  dir.Write("keys.txt", std::string("# two looks at the plan, then leave\n"
                                    "{shot a}\n"
                                    "{shot b}\n"
                                    "{Esc}\n"));
  RunOptions options;
  options.env["VEXLO_KEYS_FILE"] = dir.File("keys.txt");
  options.env["VEXLO_SCREEN_DIR"] = dir.path();
  auto r = RunProgram("vexloadi", {Plan()}, options);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(vexlo_test::FileExists(dir.File("a.png")));
  EXPECT_TRUE(vexlo_test::FileExists(dir.File("b.png")));
  EXPECT_EQ(r.err, "") << "the script's own Esc ended the viewer";
}

// An array of 10,000 copies of a block, all beyond the view, and then the
// one line in view: the copies come from the read buffer and draw nothing,
// so only the walk's key checks are seen between them. A script's shot
// waits for the whole picture all the same.
TEST(Headless, AShotWaitsForADrawingWhoseBlocksLieOffTheView) {
  vexlo_tools::DwgWriter w("AC1009");
  const int tick = w.BeginBlock("TICK", {0, 0});
  for (int i = 0; i < 20; ++i) w.Line({double(i), 0}, {double(i), 1});
  w.EndBlock();
  vexlo_tools::DwgInsertOptions array;
  array.columns = vexlo_tools::DwgArray{100, 30.0};
  array.rows = vexlo_tools::DwgArray{100, 30.0};
  w.Insert(tick, {1000, 1000}, {}, array);
  w.Line({0, 0}, {1, 1});
  w.SetView(0.5, 0.5, 2, 1.4);
  vexlo_test::TempDir dir;
  dir.Write("ARRAY.DWG", w.Build());
  RunOptions options;
  options.keys = "{shot a}{Esc}";
  options.env["VEXLO_SCREEN_DIR"] = dir.path();
  auto r = RunProgram("vexloadi", {dir.File("ARRAY.DWG")}, options);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  vexlo_test::Picture shot;
  ASSERT_TRUE(vexlo_test::ReadPng(dir.File("a.png"), &shot));
  // Below the menu bar: the line, and the crosshair drawn after it.
  int lit = 0;
  for (int y = 20; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) lit += shot.Rgb(x, y) != 0;
  }
  EXPECT_GT(lit, 100) << "the shot was taken before the drawing was drawn";
}

TEST(Headless, TheCaptureFolderIsCreatedAndAFailedCaptureEndsTheRun) {
  vexlo_test::TempDir dir;
  RunOptions options;
  options.keys = "{shot plan}{Esc}";
  options.env["VEXLO_SCREEN_DIR"] = dir.File("new/shots");
  auto r = RunProgram("vexloadi", {Plan()}, options);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(vexlo_test::FileExists(dir.File("new/shots/plan.png")));
  EXPECT_TRUE(vexlo_test::FileExists(dir.File("new/shots/last.txt")));

  // A folder that cannot be made: at the first shot, and at the last screen.
  dir.Write("file", std::string("not a folder"));
  for (const char* keys : {"{shot plan}{Esc}", "{Esc}"}) {
    options.keys = keys;
    options.env["VEXLO_SCREEN_DIR"] = dir.File("file/shots");
    r = RunProgram("vexloadi", {Plan()}, options);
    EXPECT_EQ(r.exit_code, 74) << keys << "\n" << r.err;
    const std::string said = "vexlo: cannot create the capture folder " + dir.File("file/shots");
    const size_t at = r.err.find(said);
    EXPECT_NE(at, std::string::npos) << r.err;
    // Said once: the last screen is not tried again after a failed shot.
    EXPECT_EQ(r.err.find(said, at + 1), std::string::npos) << r.err;
  }
}

TEST(Headless, AWrongScriptIsRefusedBeforeTheProgramStarts) {
  vexlo_test::TempDir dir;
  dir.Write("keys.txt", std::string("{Esc}\n{shot ../../etc/x}\n"));
  struct Case {
    const char* keys;  // "" uses the file
    const char* said;
  };
  for (const Case& c :
       {Case{"{shot ../x}{Esc}",
             "vexlo: key script: VEXLO_KEYS, character 1: \"{shot ../x}\" names "
             "no file inside the capture folder"},
        Case{"{Esc", "vexlo: key script: VEXLO_KEYS, character 1: \"{\" has no closing \"}\""},
        Case{"", "keys.txt, line 2, column 1: \"{shot ../../etc/x}\" names no file"}}) {
    RunOptions options;
    options.keys = c.keys;
    options.env["VEXLO_SCREEN_DIR"] = dir.path();
    if (*c.keys == '\0') options.env["VEXLO_KEYS_FILE"] = dir.File("keys.txt");
    auto r = RunProgram("vexloadi", {Plan()}, options);
    EXPECT_EQ(r.exit_code, 1) << c.keys;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "") << "the program did not start";
    EXPECT_FALSE(vexlo_test::FileExists(dir.File("last.txt")));
  }
}

TEST(Headless, ASettingThatCannotBeUsedIsSaidAndTheRunGoesOn) {
  RunOptions options;
  options.keys = " ";
  options.env["VEXLO_MOUSE"] = "usb";
  options.env["VEXLO_FREE_MEMORY"] = "1e6";
  auto r = RunProgram("vexloadi", {"/?"}, options);
  EXPECT_EQ(r.exit_code, 0);
  // Standard error is compared whole, so an extra line fails as well as a missing one. The memory
  // line comes first although the mouse was set first above.
  EXPECT_EQ(r.err,
            "vexlo: VEXLO_FREE_MEMORY=\"1e6\" is not a number of bytes (digits, with K or M after "
            "them for kilobytes or megabytes, at most 4095M); using 16384K\n"
            "vexlo: VEXLO_MOUSE=\"usb\" is not auto or none; using auto\n");
}

TEST(Headless, AProgramStartedByAnotherDoesNotSayTheSettingsAgain) {
  RunOptions options;
  options.keys = "x";
  options.env["VEXLO_MOUSE"] = "usb";
  auto r = RunProgram(VEXLO_CHILD_PROBE, {"spawn", "Z:\\CHILDPRB", "echo"}, options);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // An exact match catches a repeat: if the spawned program also reported the setting, the line
  // would appear twice.
  EXPECT_EQ(r.err, "vexlo: VEXLO_MOUSE=\"usb\" is not auto or none; using auto\n");
}

}  // namespace
