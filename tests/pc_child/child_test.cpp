// A program starting another on the same machine: the child's screen and
// output are the parent's, the key script types into it, it runs on the
// parent's drives, its exit code comes back, and no way it ends hangs the
// parent.
#include "tests/support/test_support.h"

namespace {

using vexlo_test::RunOptions;

vexlo_test::RunResult RunProbe(const std::vector<std::string>& args, const std::string& keys,
                               const std::string& cwd = "") {
  RunOptions options;
  options.keys = keys;
  options.cwd = cwd;
  options.timeout_s = 30;
  return vexlo_test::RunProgram(VEXLO_CHILD_PROBE, args, options);
}

std::vector<std::string> Rows(const std::string& text) {
  std::vector<std::string> rows;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    rows.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return rows;
}

TEST(ChildPrograms, TheChildRunsOnTheParentsMachine) {
  vexlo_test::TempDir top;
  top.MakeDir("cad");
  auto r = RunProbe({"spawn", "Z:\\CHILDPRB", "echo", "One"}, "x", top.path());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("parent before\nchild Z:\\CHILDPRB, 3 arguments: [echo] [One]\n"),
            std::string::npos)
      << r.out;
  // The key of the script went to the child; its exit code came back.
  EXPECT_NE(r.out.find("key 2D78\nparent after: exit=7 termination=0 error=0\n"), std::string::npos)
      << r.out;
  EXPECT_EQ(r.err, "");
}

TEST(ChildPrograms, TheScreenOfTheChildIsCapturedFromTheParent) {
  vexlo_test::TempDir shots;
  RunOptions options;
  options.keys = "{shot child}x";
  options.env["VEXLO_SCREEN_DIR"] = shots.path();
  auto r = vexlo_test::RunProgram(VEXLO_CHILD_PROBE, {"spawn", "Z:\\CHILDPRB", "echo"}, options);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::string screen = vexlo_test::ReadFile(shots.File("child.txt"));
  EXPECT_NE(screen.find("child Z:\\CHILDPRB, 2 arguments: [echo]"), std::string::npos) << screen;
  std::string last = vexlo_test::ReadFile(shots.File("last.txt"));
  EXPECT_NE(last.find("parent after: exit=7"), std::string::npos) << last;
}

// A program's text window and attribute are its own: the child starts with
// the whole screen in the normal attribute, whatever window its parent
// writes in, and the parent's window is still there when the child ends.
TEST(ChildPrograms, TheChildHasTheWholeScreenAndTheParentKeepsItsWindow) {
  vexlo_test::TempDir shots;
  RunOptions options;
  options.keys = "{shot child}x";
  options.env["VEXLO_SCREEN_DIR"] = shots.path();
  auto r =
      vexlo_test::RunProgram(VEXLO_CHILD_PROBE, {"windowed", "Z:\\CHILDPRB", "console"}, options);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> rows = Rows(vexlo_test::ReadFile(shots.File("child.txt")));
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[0].substr(0, 8), "CHILD 07") << rows[0];
  EXPECT_EQ(rows[24].substr(76, 3), "END") << rows[24];
  for (int y = 1; y < 24; ++y) EXPECT_EQ(rows[y].find_first_not_of(' '), std::string::npos) << y;
  rows = Rows(vexlo_test::ReadFile(shots.File("last.txt")));
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[4].substr(9, 7), "BACK 1E") << rows[4];
}

TEST(ChildPrograms, AMissingProgramIsTheCallersError) {
  auto r = RunProbe({"spawn", "Z:\\NOSUCH.EXE"}, "");
  EXPECT_NE(r.out.find("parent after: exit=-1 termination=0 error=2\n"), std::string::npos)
      << r.out;
  r = RunProbe({"spawn", "Q:\\NOSUCH.EXE"}, "");
  EXPECT_NE(r.out.find("exit=-1"), std::string::npos) << r.out;
}

TEST(ChildPrograms, ACrashOrAHangNeverHangsTheParent) {
  auto r = RunProbe({"spawn", "Z:\\CHILDPRB", "crash"}, "");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("parent after: exit=255 termination=2"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("ended abnormally"), std::string::npos) << r.err;
  // A child that never ends: the machine gives Esc, then switches off.
  RunOptions options;
  options.env["VEXLO_IDLE_EXIT"] = "1";
  options.timeout_s = 30;
  r = vexlo_test::RunProgram(VEXLO_CHILD_PROBE, {"spawn", "Z:\\CHILDPRB", "hang"}, options);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("switching off"), std::string::npos) << r.err;
  // The Esc keys given on the way are said once, not once each.
  const size_t said = r.err.find("giving Esc");
  EXPECT_NE(said, std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("giving Esc", said + 1), std::string::npos) << r.err;
}

TEST(ChildPrograms, CtrlBreakReachesTheChild) {
  auto r = RunProbe({"spawn", "Z:\\CHILDPRB", "break"}, "a{Break}");
  EXPECT_NE(r.out.find("child got Ctrl-Break\nparent after: exit=3"), std::string::npos)
      << r.out << r.err;
}

}  // namespace
