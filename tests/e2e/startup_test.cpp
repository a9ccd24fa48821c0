// VEXLOADI started headless the way a user starts it: the switch help, a
// file that cannot be shown, and every real drawing.
#include <filesystem>

#include "tests/support/manifest.h"
#include "tests/support/test_support.h"

namespace {

using vexlo_test::RunOptions;
using vexlo_test::RunProgram;

TEST(Startup, SwitchHelpShowsBothPagesAndEndsWithZero) {
  RunOptions options;
  options.keys = " ";
  auto r = RunProgram("vexloadi", {"/?"}, options);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string& out = r.out;
  size_t first = out.find("  Command line parameters");
  size_t more = out.find("press a key for more.");
  size_t devices = out.find("  Input Devices (Mouse)");
  // All three texts must be found before their offsets are compared: npos is the largest size_t,
  // so a missing prompt would still satisfy first < more, and a missing second page more <
  // devices.
  ASSERT_NE(first, std::string::npos) << out;
  ASSERT_NE(more, std::string::npos);
  ASSERT_NE(devices, std::string::npos);
  EXPECT_LT(first, more);
  EXPECT_LT(more, devices);
  EXPECT_NE(out.find("     VEXLOADI [d:] [filename] [/Ncs] [/I0x#] [/mp]\n"), std::string::npos);
  EXPECT_NE(out.find("\nCmd Line   Pointing Device"), std::string::npos);
  EXPECT_NE(out.find(" /M:0  - No mouse installed"), std::string::npos);
  EXPECT_NE(out.find(" /2    - Mouse Systems serial mouse, COM2"), std::string::npos);
  // The key typed answered the wait: nothing had to be forced.
  EXPECT_EQ(r.err.find("giving Esc"), std::string::npos) << r.err;
}

TEST(Startup, AFileThatCannotBeShownIsReportedAndTheProgramEnds) {
  struct Row {
    const char* argument;
    const char* message;
  };
  // The expected name differs by row: a bare name is reported in upper case with .DWG added, so
  // plan becomes PLAN.DWG, while a name with an extension or a directory part comes back as typed,
  // so ..\PLAN gains no .DWG.
  for (const Row& row : {Row{"PLAN.TXT", "\nCan't open PLAN.TXT\npress a key"},
                         Row{"plan", "\nCan't open PLAN.DWG\npress a key"},
                         Row{"..\\PLAN", "\nCan't open ..\\PLAN\npress a key"}}) {
    RunOptions options;
    // Answers the "press a key" that ends each message.
    options.keys = " ";
    auto r = RunProgram("vexloadi", {row.argument}, options);
    // A script sees that the file was not shown.
    EXPECT_EQ(r.exit_code, 2) << row.argument << r.err;
    EXPECT_NE(r.out.find(row.message), std::string::npos) << r.out;
    // The shell was not entered: its title never appeared.
    EXPECT_EQ(r.out.find("Vexlo! v4.0"), std::string::npos);
  }
}

TEST(Startup, EveryRealDrawingOpensWithoutAnErrorReport) {
  VEXLO_REQUIRE_TESTDATA();
  int shown = 0;
  for (const auto& e : vexlo_test::ReadManifest()) {
    if (e.kind != "DWG") continue;
    std::string path = vexlo_test::TestDataDir() + "/" + e.path;
    RunOptions options;
    // One Esc serves both outcomes: it leaves the viewer when the drawing is shown, and answers
    // the key wait when the version is refused.
    options.keys = "{Esc}";
    auto r = RunProgram("vexloadi", {path}, options);
    // Lasts to the end of this pass of the loop, so a failure in either branch names its drawing
    // and prints what the run said.
    SCOPED_TRACE(e.path + "\n" + r.out + r.err);
    if (e.version == "AC1.40") {
      EXPECT_NE(r.out.find("Unsupported drawing version"), std::string::npos);
      EXPECT_EQ(r.exit_code, 2);
    } else {
      EXPECT_EQ(r.exit_code, 0);
      // A key prompt would mean the viewer stopped to give a message, even if it then ended with
      // zero.
      EXPECT_EQ(r.out.find("press a key"), std::string::npos);
      ++shown;
    }
  }
  // Keeps the loop from passing on nothing: a manifest with no DWG rows would run no check above.
  // Refused AC1.40 drawings are not counted, so at least 301 others must be listed.
  EXPECT_GT(shown, 300);
}

TEST(Startup, WithoutADisplayDriverViewingEndsWithTheDriverMessage) {
  auto sample = std::string(VEXLO_BIN_DIR) + "/PLAN.DWG";
  if (!std::filesystem::exists(sample)) GTEST_SKIP() << "no sample drawing in " << VEXLO_BIN_DIR;
  RunOptions options;
  options.env["VEXLO_ADI_VECTOR"] = "none";
  auto r = RunProgram("vexloadi", {sample}, options);
  // A missing driver ends with 1, apart from the 2 of a drawing that cannot be shown.
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("\nADI display driver not found at interrupt 0x7A"), std::string::npos)
      << r.out;
}

}  // namespace
