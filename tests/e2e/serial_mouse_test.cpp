// VEXLOADI steered by a serial or bus mouse through the program's own
// drivers: a zoom by a window of two picks gives the picture that the DOS
// mouse driver gives.
#include <filesystem>

#include "tests/support/test_support.h"

namespace {

struct Zoomed {
  vexlo_test::RunResult run;
  std::string before, after;  // PNG captures before and after the zoom
};

Zoomed Zoom(const std::string& sample, const std::string& switches,
            const std::map<std::string, std::string>& env) {
  vexlo_test::TempDir dir;
  vexlo_test::RunOptions options;
  options.cwd = dir.path();
  options.env = env;
  options.env["VEXLO_SCREEN_DIR"] = dir.path();
  options.keys =
      "{shot before}{mouse -150,-100}{click left}{mouse 220,160}{click left}{wait}{shot "
      "after}{Esc}";
  Zoomed r;
  std::vector<std::string> args = {sample};
  if (!switches.empty()) args.push_back(switches);
  r.run = vexlo_test::RunProgram("vexloadi", args, options);
  if (vexlo_test::FileExists(dir.File("before.png")))
    r.before = vexlo_test::ReadFile(dir.File("before.png"));
  if (vexlo_test::FileExists(dir.File("after.png")))
    r.after = vexlo_test::ReadFile(dir.File("after.png"));
  return r;
}

TEST(SerialMouse, ZoomByTwoPicksAsWithTheDosDriver) {
  const std::string sample = std::string(VEXLO_BIN_DIR) + "/PLAN.DWG";
  if (!std::filesystem::exists(sample)) GTEST_SKIP() << "no sample drawing in " << VEXLO_BIN_DIR;
  Zoomed dos = Zoom(sample, "", {});
  ASSERT_EQ(dos.run.exit_code, 0) << dos.run.err;
  ASSERT_FALSE(dos.after.empty()) << dos.run.err;
  ASSERT_NE(dos.after, dos.before) << "the two picks did not zoom";
  struct Row {
    const char* name;
    const char* switches;
    std::map<std::string, std::string> env;
  };
  const Row rows[] = {
      {"Microsoft on COM1", "/M:1", {{"VEXLO_COM1", "mouse:microsoft"}, {"VEXLO_MOUSE", "none"}}},
      {"Microsoft on COM2", "/M:2", {{"VEXLO_COM2", "mouse:microsoft"}, {"VEXLO_MOUSE", "none"}}},
      {"Mouse Systems on COM1",
       "/1",
       {{"VEXLO_COM1", "mouse:mousesystems"}, {"VEXLO_MOUSE", "none"}}},
      {"Mouse Systems on COM2 by METAPARM",
       "",
       {{"VEXLO_COM2", "mouse:mousesystems"}, {"VEXLO_MOUSE", "none"}, {"METAPARM", "/2"}}},
      {"bus mouse, detected", "", {{"VEXLO_BUS_MOUSE", "5"}, {"VEXLO_MOUSE", "none"}}},
  };
  for (const Row& row : rows) {
    Zoomed r = Zoom(sample, row.switches, row.env);
    EXPECT_EQ(r.run.exit_code, 0) << row.name << "\n" << r.run.err;
    EXPECT_TRUE(r.after == dos.after) << row.name << ": not the DOS driver's picture";
  }
  // Without the switch the serial mouse is not looked for, and with no DOS
  // driver the picks do nothing.
  Zoomed none = Zoom(sample, "", {{"VEXLO_COM1", "mouse:microsoft"}, {"VEXLO_MOUSE", "none"}});
  EXPECT_TRUE(none.after == none.before);
}

}  // namespace
