// The file and directory arguments of the command line, on temporary drives.
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "pc/core/machine.h"
#include "pc/core/text_screen.h"
#include "pc/dos/drives.h"
#include "pc/dos/files.h"
#include "tests/support/front_end.h"
#include "tests/support/machine.h"
#include "tests/support/test_support.h"
#include "vexloadi/shell/shell.h"
#include "vexloadi/shell/tree.h"
#include "vexloadi/startup/program_state.h"
#include "vexloadi/startup/settings.h"
#include "vexloadi/startup/startup.h"

using namespace vexloadi;

namespace {

// A drawing that opens: a version string and nothing else.
const std::string kDrawing = std::string("AC1009") + std::string(600, '\0');

// Each test gets fresh drives A: and C: with C: current; B: is never mapped, so it serves as the
// drive that fails.
class Arguments : public ::testing::Test {
 protected:
  // The table tests call this again for each row. Boot ends the machine still running, but the
  // program's globals outlive it and need their own reset.
  void SetUp() override {
    c_.Write("PLAN.DWG", kDrawing);
    c_.Write("PLAN.TXT", "not a drawing");
    c_.Write("SUB/DEEP/PART.DWG", kDrawing);
    c_.Write("SUB/PLAN.SLD", "AutoCAD Slide\r\n\x1a");
    a_.Write("PLAN.DWG", kDrawing);
    pc::Settings settings;
    settings.start_dir = c_.path();
    settings.program_dir = z_.path();
    settings.drives = "A=" + a_.path() + ";C=" + c_.path();
    // The front end types Esc whenever the program idles, so a viewer that has opened a drawing
    // ends and View returns.
    machine_.Boot(
        {.settings = settings, .front = vexlo_test::EscapingFrontEnd(), .map_drives = true});
    pc::dos::SetCurrentDrive(3);
    ResetProgramState();
    // A mark that no real path equals: StartDirectory uses it to see that a failed call leaves the
    // path alone.
    std::strcpy(Shell.CurrentPath, "?");
  }

  // Every string is in storage_ before the first pointer is taken, since a later insertion could
  // move the strings and leave argv_ dangling.
  int View(std::vector<std::string> args) {
    args.insert(args.begin(), "Z:\\VEXLOADI.EXE");
    storage_ = args;
    argv_.clear();
    for (auto& s : storage_) argv_.push_back(s.data());
    return ViewNamedFile(int(argv_.size()), argv_.data());
  }

  std::string Screen() const { return pc::ScreenText(pc::TheMachine().screen); }

  vexlo_test::TempDir c_, a_, z_;
  vexlo_test::TestMachine machine_;
  std::vector<std::string> storage_;
  std::vector<char*> argv_;
};

TEST_F(Arguments, TheFileArgumentIsViewedFromItsDirectory) {
  struct Row {
    std::vector<std::string> args;
    const char* name;
    const char* path;
    uint8_t drive;
  };
  const Row rows[] = {
      // The directory is made absolute on the file's drive.
      {{"PLAN"}, "PLAN.DWG", "\\", 3},  // no path: the current directory
      {{"plan.dwg"}, "PLAN.DWG", "\\", 3},
      {{".\\PLAN.DWG"}, "PLAN.DWG", "\\", 3},
      {{"C:.\\PLAN.DWG"}, "PLAN.DWG", "\\", 3},
      {{"SUB\\..\\PLAN.DWG"}, "PLAN.DWG", "\\", 3},
      {{"A:\\PLAN"}, "PLAN.DWG", "\\", 1},  // the drive becomes current
      {{"A:PLAN"}, "PLAN.DWG", "\\", 1},
      {{"\\PLAN"}, "PLAN.DWG", "\\", 3},  // the root of the current drive
      {{"\\SUB\\PLAN.SLD"}, "PLAN.SLD", "\\SUB", 3},
      {{"SUB\\DEEP\\PART"}, "PART.DWG", "\\SUB\\DEEP", 3},
      // Switches, directories and drives are skipped.
      {{"/M:0", "SUB", "C:", "PLAN"}, "PLAN.DWG", "\\", 3},
      // From the current directory \SUB\DEEP.
      {{"..\\PLAN.SLD"}, "PLAN.SLD", "\\SUB", 3},
      {{"..\\..\\PLAN.DWG"}, "PLAN.DWG", "\\", 3},
      {{"PART"}, "PART.DWG", "\\SUB\\DEEP", 3},
  };
  for (const Row& r : rows) {
    SetUp();
    // Only rows that begin with "..\" and the bare PART start in \SUB\DEEP; SUB\..\PLAN.DWG and
    // SUB\DEEP\PART match neither check and start at the root.
    if (r.args.back().find("..\\") == 0 || r.args.back() == "PART") {
      ASSERT_EQ(pc::dos::ChangeDirectory("\\SUB\\DEEP"), 0);
    }
    // A result of 1 means a file argument was taken up, not that it opened: a refused file gives 1
    // too, so the name and the screen must tell them apart.
    EXPECT_EQ(View(r.args), 1) << r.args.back();
    EXPECT_STREQ(Shell.ViewNames[0], r.name) << r.args.back();
    EXPECT_STREQ(Shell.CurrentPath, r.path) << r.args.back();
    EXPECT_EQ(Startup.CurrentDrive, r.drive) << r.args.back();
    EXPECT_EQ(Screen().find("Can't open"), std::string::npos) << r.args.back();
  }
}

TEST_F(Arguments, ARefusedOrMissingFileIsReported) {
  // PLAN.TXT exists but is no drawing, ..\PLAN climbs above the root, NOPE names nothing on the
  // disk and B: has no folder behind it.
  for (const char* arg : {"PLAN.TXT", "..\\PLAN", "NOPE", "B:\\PLAN"}) {
    SetUp();
    EXPECT_EQ(View({arg}), 1) << arg;
    EXPECT_NE(Screen().find("Can't open"), std::string::npos) << arg << Screen();
    EXPECT_STREQ(Shell.ViewNames[0], "") << arg;
  }
  SetUp();
  View({"plan.txt"});
  EXPECT_NE(Screen().find("Can't open PLAN.TXT"), std::string::npos);
}

TEST_F(Arguments, NoFileArgumentLeavesItToTheShell) {
  EXPECT_EQ(View({}), 0);
  EXPECT_EQ(View({"/E", "SUB", "C:"}), 0);
  EXPECT_EQ(Screen().find("Can't open"), std::string::npos);
}

// The buffer starts as the drive and gains the directory: DEEP from \SUB gives C:\SUB\DEEP, with
// its parent \SUB as the tree's prefix. The root adds nothing, so the buffer stays C: while the
// shell's path is \. A missing name or a plain file gives 0 and changes none of the three.
TEST_F(Arguments, StartDirectory) {
  struct Row {
    const char* argument;
    const char* current_directory;  // of drive C before the call
    int result;
    const char* path;
    const char* current_path;
    const char* prefix;
  };
  const Row rows[] = {
      {"SUB", "\\", 1, "C:\\SUB", "\\SUB", ""},
      {"\\SUB\\DEEP", "\\", 1, "C:\\SUB\\DEEP", "\\SUB\\DEEP", "\\SUB"},
      {"DEEP", "\\SUB", 1, "C:\\SUB\\DEEP", "\\SUB\\DEEP", "\\SUB"},
      {"C:SUB", "\\", 1, "C:\\SUB", "\\SUB", ""},
      {"\\", "\\", 1, "C:", "\\", ""},
      {"NOPE", "\\", 0, "C:", "?", "?"},
      {"PLAN.DWG", "\\", 0, "C:", "?", "?"},
  };
  for (const Row& r : rows) {
    SetUp();
    ASSERT_EQ(pc::dos::ChangeDirectory(r.current_directory), 0);
    std::strcpy(Tree.PathPrefix, "?");
    char path[80] = "C:";
    EXPECT_EQ(FindStartDirectory(r.argument, path), r.result) << r.argument;
    EXPECT_STREQ(path, r.path) << r.argument;
    EXPECT_STREQ(Shell.CurrentPath, r.current_path) << r.argument;
    EXPECT_STREQ(Tree.PathPrefix, r.prefix) << r.argument;
  }
}

TEST_F(Arguments, StartDrive) {
  // Drives count from 1 for A:. An unmapped drive, a digit or a letter without its colon gives 0
  // and leaves drive 3, C:, current.
  for (auto [arg, result, drive] :
       {std::tuple{"A:", 1, 1}, {"a:\\PLAN", 1, 1}, {"B:", 0, 3}, {"1:", 0, 3}, {"A", 0, 3}}) {
    SetUp();
    std::string s = arg;
    EXPECT_EQ(SelectStartDrive(s.data()), result) << arg;
    EXPECT_EQ(Startup.CurrentDrive, drive) << arg;
  }
}

}  // namespace
