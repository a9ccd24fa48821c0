// File arguments as a user types them: relative DOS directories, host
// paths that name nothing, and names that differ only in case.
#include <string>

#include "tests/support/test_support.h"

namespace {

using vexlo_test::RunOptions;
using vexlo_test::RunProgram;

std::string Drawing(const char* name) {
  return vexlo_test::ReadFile(std::string(VEXLO_BIN_DIR) + "/" + name);
}

// Views `argument` from `dir`; the screen captured in the viewer, or "" when
// the file was not shown.
std::string ViewedPicture(const vexlo_test::TempDir& dir, const std::string& argument,
                          std::string* out = nullptr) {
  RunOptions options;
  options.cwd = dir.path();
  options.keys = "{shot view}{Esc}";
  options.env["VEXLO_SCREEN_DIR"] = dir.File("shots");
  std::string shot = dir.File("shots/view.png");
  std::remove(shot.c_str());
  auto r = RunProgram("vexloadi", {argument}, options);
  EXPECT_EQ(r.exit_code, 0) << argument << "\n" << r.err;
  if (out != nullptr) *out = r.out;
  return vexlo_test::FileExists(shot) ? vexlo_test::ReadFile(shot) : std::string();
}

TEST(CommandLine, ARelativeDirectoryViewsTheFile) {
  vexlo_test::TempDir dir;
  dir.Write("ONE.DWG", Drawing("PLAN.DWG"));
  dir.MakeDir("SUB");
  for (const char* argument :
       {".\\ONE.DWG", "C:.\\ONE.DWG", "SUB\\..\\ONE.DWG", "ONE.DWG", "\\ONE.DWG", "C:ONE.DWG"}) {
    std::string out;
    EXPECT_NE(ViewedPicture(dir, argument, &out), "") << argument << "\n" << out;
    EXPECT_EQ(out.find("Error opening drawing"), std::string::npos) << argument;
  }
}

// A host user's --version and --help are answered by the PC before the
// program sees its command line: the version, or what the program's own
// help switch shows; never a drawing called --VERSION.
TEST(CommandLine, VersionAndHelpAreAnsweredForEveryProgram) {
  const struct {
    const char* program;
    const char* version;
  } programs[] = {
      {"vexloadi", "vexloadi 4.0\n"}, {"prmset", "prmset 1.0\n"}, {"vexlo2", "vexlo2 4.0\n"}};
  for (const auto& p : programs) {
    auto r = RunProgram(p.program, {"--version"}, RunOptions{});
    EXPECT_EQ(r.exit_code, 0) << p.program << "\n" << r.err;
    EXPECT_EQ(r.out, p.version) << p.program;
    EXPECT_EQ(r.err, "") << p.program;
  }
  // --help is the help switch, whatever else the command line holds.
  for (const char* program : {"vexloadi", "prmset"}) {
    RunOptions options;
    options.keys = " ";
    auto help = RunProgram(program, {"PLAN.DWG", "--help"}, options);
    auto own = RunProgram(program, {"/?"}, options);
    EXPECT_EQ(help.exit_code, 0) << program << "\n" << help.err;
    EXPECT_NE(help.out.find("/I"), std::string::npos) << program << "\n" << help.out;
    EXPECT_EQ(help.out, own.out) << program;
  }
  // The plot program has no help switch of its own: its two commands.
  auto usage = RunProgram("vexlo2", {"--help"}, RunOptions{});
  EXPECT_EQ(usage.exit_code, 0);
  EXPECT_NE(usage.out.find("vexlo2 INIT DRAWING"), std::string::npos) << usage.out;
  EXPECT_NE(usage.out.find("vexlo2 PLOT DRAWING"), std::string::npos) << usage.out;
}

TEST(CommandLine, AHostPathThatNamesNothingCannotBeOpenedAsTyped) {
  vexlo_test::TempDir dir;
  dir.Write("notes.txt", std::string("not a drawing"));
  for (const std::string& argument : {dir.File("nonexistent.dwg"), dir.File("no/such/folder/plan"),
                                      std::string("./nope.dwg"), dir.File("notes.txt")}) {
    RunOptions options;
    options.cwd = dir.path();
    options.keys = " ";
    auto r = RunProgram("vexloadi", {argument}, options);
    EXPECT_EQ(r.exit_code, 2) << argument << "\n" << r.err;
    EXPECT_NE(r.out.find("\nCan't open " + argument + "\npress a key"), std::string::npos)
        << argument << "\n"
        << r.out;
    // Not a switch, and no shell.
    EXPECT_EQ(r.out.find("Vexlo! v4.0"), std::string::npos) << argument;
  }
}

TEST(CommandLine, NamesThatDifferOnlyInCase) {
  vexlo_test::TempDir dir;
  dir.Write("LOWER.DWG", Drawing("PLAN.DWG"));
  dir.Write("lower.dwg", Drawing("PART.DWG"));
  std::string upper = ViewedPicture(dir, "./LOWER.DWG");
  std::string lower = ViewedPicture(dir, "./lower.dwg");
  ASSERT_NE(upper, "");
  ASSERT_NE(lower, "");
  EXPECT_NE(upper, lower) << "each file is reached";
  EXPECT_EQ(ViewedPicture(dir, "LOWER.DWG"), upper);
  EXPECT_EQ(ViewedPicture(dir, "LOWER~1.DWG"), lower) << "the second gets its own alias";

  // With one file, a name DOS cannot hold names it in any case.
  vexlo_test::TempDir one;
  one.Write("PLAN OF 1991.DWG", Drawing("PLAN.DWG"));
  std::string picture = ViewedPicture(one, "PLAN OF 1991.DWG");
  ASSERT_NE(picture, "");
  EXPECT_EQ(ViewedPicture(one, "plan of 1991.dwg"), picture);
  EXPECT_EQ(ViewedPicture(one, "Plan Of 1991.Dwg"), picture);
}

}  // namespace
