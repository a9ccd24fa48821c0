// The file manager run headless the way a user runs it: keys typed into the
// tree and file panes, the text screens captured and read back, and the
// user's folder checked afterwards.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/golden.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using vexlo_test::RunOptions;
using vexlo_test::RunResult;
using vexlo_test::TempDir;

// A drawing that opens: a version string and zeros.
const std::string kDrawing = std::string("AC1009") + std::string(594, '\0');

class ShellRun : public ::testing::Test {
 protected:
  // Every file gets the same time stamp, 3 May 1989 14:07 UTC, so that the
  // file lines read the same on every machine.
  void Put(const std::string& name, const std::string& bytes = kDrawing) {
    c_.Write(name, bytes);
    Stamp(c_.File(name));
  }
  void Dir(const std::string& name) { fs::create_directories(c_.File(name)); }

  static void Stamp(const std::string& path) {
    using namespace std::chrono;
    sys_seconds t = sys_days{year{1989} / May / 3} + hours{14} + minutes{7};
    fs::last_write_time(path, fs::file_time_type::clock::from_sys(t));
  }

  RunResult Run(const std::string& keys, std::vector<std::string> args = {}) {
    RunOptions options;
    options.keys = keys;
    options.cwd = c_.path();
    options.env["VEXLO_DRIVES"] = "C=" + c_.path() + ";D=" + d_.path();
    options.env["VEXLO_SCREEN_DIR"] = shots_.path();
    options.env["TZ"] = "UTC";
    options.timeout_s = 30;
    return vexlo_test::RunProgram("vexloadi", args, options);
  }

  // A captured text screen, the drive's free and used space blanked (they
  // are the host's).
  std::string Shot(const std::string& name) const {
    std::string text = vexlo_test::ReadFile(shots_.File(name + ".txt"));
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      lines.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
      std::string line = lines[i];
      if ((i == 16 || i == 17) && line.find("Space: ") != std::string::npos) {
        size_t at = line.find("Space: ") + 7;
        size_t bar = line.find("│", at);
        line.replace(at, bar - at, std::string(bar - at, ' '));
      }
      out += line + "\n";
    }
    return out;
  }

  // Compares a shot with its golden text, or with VEXLO_UPDATE_GOLDEN=1
  // records it again (read it before committing).
  void ExpectGolden(const std::string& shot, const std::string& golden) const {
    std::string path = std::string(VEXLO_SOURCE_DIR) + "/tests/golden/shell/" + golden + ".txt";
    std::string actual = Shot(shot);
    if (vexlo_test::RecordingGoldens()) {
      fs::create_directories(fs::path(path).parent_path());
      std::ofstream(path, std::ios::binary) << actual;
      std::fprintf(stderr, "recorded %s: read it before committing\n", path.c_str());
      return;
    }
    EXPECT_EQ(actual, vexlo_test::ReadFile(path))
        << "screen " << shot << " differs from " << path
        << "; after a deliberate change run with VEXLO_UPDATE_GOLDEN=1";
  }

  bool Has(const std::string& shot, const std::string& text) const {
    return Shot(shot).find(text) != std::string::npos;
  }

  TempDir c_, d_, shots_;
};

TEST_F(ShellRun, TheFrameTheTreeAndTheFileLines) {
  Dir("A/X");
  Dir("B");
  Put("PLAN.DWG");
  Put("A/PART.DWG");
  Put("A/PART.SLD", "AutoCAD Slide\r\n\x1a");
  auto r = Run("{shot frame}{Down}{wait}{shot a}x");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  ExpectGolden("frame", "frame");
  // The file pane follows the tree cursor once the user pauses; slides are
  // not listed under the drawings filter.
  EXPECT_TRUE(Has("a", "PART     DWG      600    5-03-89    2:07p"));
  EXPECT_FALSE(Has("a", "SLD      "));
  EXPECT_TRUE(Has("a", "Path: \\A "));
}

TEST_F(ShellRun, TaggingAllFilesCountsThemAndMarksTheLinesShown) {
  for (int i = 0; i < 30; ++i) Put("F" + std::to_string(10 + i) + ".DWG");
  auto r = Run("T{shot tagged}{Enter}{PgDn}{shot page}U{Enter}U{shot untagged}x");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(Has("tagged", "Number    : 30 "));
  EXPECT_TRUE(Has("tagged", "Byte Count: 18000 "));
  EXPECT_TRUE(Has("tagged", "►F26 "));
  EXPECT_FALSE(Has("tagged", "►F27"));  // the 18th line is not on the pane
  EXPECT_TRUE(Has("page", "F26 "));
  // U on a file takes it off and moves the cursor down; U in the tree
  // takes off every tag.
  EXPECT_TRUE(Has("untagged", "Number    : 0 "));
}

TEST_F(ShellRun, CopyingKeepsEveryFileAndRefusesACopyOntoItself) {
  Dir("B");
  Put("PLAN.DWG");
  Put("B/PLAN.DWG", "older contents");
  // Onto itself (typed by another spelling of the same directory), then to
  // \B with the overwrite question answered N, then to D:\ for real.
  auto r =
      Run("{Enter}c{Bksp}{Bksp}{Bksp}C:\\B\\..{Enter}{shot itself}{Esc}"
          "c\\B{Enter}{shot overwrite}n"
          "{Up}c{Bksp}{Bksp}{Bksp}D:\\{Enter}{Enter}x");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(Has("itself", "Can't copy a file"));
  EXPECT_TRUE(Has("itself", "onto itself."));
  EXPECT_TRUE(Has("overwrite", "File already exists: PLAN.DWG"));
  EXPECT_TRUE(Has("overwrite", "Overwrite (Y/N):"));
  EXPECT_EQ(vexlo_test::ReadFile(c_.File("B/PLAN.DWG")), "older contents");
  EXPECT_EQ(vexlo_test::ReadFile(c_.File("PLAN.DWG")), kDrawing);
  EXPECT_EQ(vexlo_test::ReadFile(d_.File("PLAN.DWG")), kDrawing);
  // The copy keeps the source's time stamp.
  EXPECT_EQ(fs::last_write_time(d_.File("PLAN.DWG")), fs::last_write_time(c_.File("PLAN.DWG")));
}

TEST_F(ShellRun, DeletingAskedAndAnsweredRemovesOnlyWhatWasConfirmed) {
  Put("A.DWG");
  Put("B.DWG");
  Put("C.DWG");
  // N on A moves on to B; Y on B deletes it; then C, the last, goes too and
  // the empty list gives the tree back.
  auto r = Run("{Enter}d{shot ask}n{shot next}dy{shot after}dy{shot empty}x");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(Has("ask", "Delete: A.DWG"));
  EXPECT_TRUE(Has("after", "A        DWG"));
  EXPECT_FALSE(Has("after", "B        DWG"));
  EXPECT_TRUE(fs::exists(c_.File("A.DWG")));
  EXPECT_FALSE(fs::exists(c_.File("B.DWG")));
  EXPECT_FALSE(fs::exists(c_.File("C.DWG")));
}

// Long host names: the tagged files are the ones deleted, whatever their
// neighbours' aliases would be numbered afresh.
TEST_F(ShellRun, TaggedLongNamesAreTheFilesDeleted) {
  for (const char* sheet : {"A", "B", "C", "D"})
    Put(std::string("bridge sheet ") + sheet + ".dwg", kDrawing + sheet);
  auto r = Run("{Enter}t{Down}t{Ctrl-D}n{wait}{shot after}{Enter}x");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(fs::exists(c_.File("bridge sheet A.dwg")));
  EXPECT_EQ(vexlo_test::ReadFile(c_.File("bridge sheet B.dwg")), kDrawing + "B");
  EXPECT_FALSE(fs::exists(c_.File("bridge sheet C.dwg")));
  EXPECT_EQ(vexlo_test::ReadFile(c_.File("bridge sheet D.dwg")), kDrawing + "D");
  // What is left is listed under the names it had.
  EXPECT_TRUE(Has("after", "BRIDGE~2 DWG"));
  EXPECT_TRUE(Has("after", "BRIDGE~4 DWG"));
  EXPECT_FALSE(Has("after", "BRIDGE~1 DWG"));
}

// A copy keeps its source's host name, under the alias it has in the
// destination: D's BRIDGE~1 is another sheet, which the copy leaves alone.
TEST_F(ShellRun, ACopyOfALongNamedFileKeepsItsHostName) {
  Put("bridge sheet A.dwg", kDrawing + "A");
  d_.Write("bridge sheet 0.dwg", kDrawing + "0");
  auto r = Run("{Enter}c{Bksp}{Bksp}{Bksp}D:\\{Enter}{shot copied}x");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(Has("copied", "File already exists"));
  EXPECT_EQ(vexlo_test::ReadFile(d_.File("bridge sheet A.dwg")), kDrawing + "A");
  EXPECT_EQ(vexlo_test::ReadFile(d_.File("bridge sheet 0.dwg")), kDrawing + "0");
  EXPECT_FALSE(fs::exists(d_.File("BRIDGE~1.DWG")));
  EXPECT_EQ(vexlo_test::ReadFile(c_.File("bridge sheet A.dwg")), kDrawing + "A");
}

TEST_F(ShellRun, RenamingToAnotherExtensionTakesTheFileOffTheList) {
  Put("PLAN.DWG");
  Put("ZED.DWG");
  auto r = Run("{Enter}T{Up}r{shot box}PLAN.TXT{Enter}{shot renamed}x");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(Has("box", "Rename: PLAN.DWG"));
  EXPECT_TRUE(fs::exists(c_.File("PLAN.TXT")));
  EXPECT_FALSE(fs::exists(c_.File("PLAN.DWG")));
  EXPECT_FALSE(Has("renamed", "PLAN"));
  EXPECT_TRUE(Has("renamed", "Number    : 0 "));
  // A name DOS could not hold is refused before anything happens.
  auto bad = Run("{Enter}rTOOLONGNAME.DWG{Enter}{shot refused}{Enter}x");
  EXPECT_TRUE(Has("refused", "Invalid Name!"));
  EXPECT_TRUE(fs::exists(c_.File("ZED.DWG")));
}

TEST_F(ShellRun, DirectoriesAreMadeAndRemovedOnlyWhenDosAllows) {
  Dir("FULL");
  Put("FULL/KEEP.DWG");
  auto r = Run(
      "mNEW{Enter}{shot made}{Down}d{shot ask}y{shot removed}{Down}{Down}dy{shot kept}{Enter}x");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(Has("made", "├─NEW"));
  EXPECT_FALSE(Has("removed", "NEW"));
  EXPECT_FALSE(fs::exists(c_.File("NEW")));
  EXPECT_TRUE(Has("kept", "Unable to delete:"));
  EXPECT_TRUE(fs::exists(c_.File("FULL/KEEP.DWG")));
}

TEST_F(ShellRun, NineLevelsAreScannedTenEndTheProgram) {
  std::string nine = "L1/L2/L3/L4/L5/L6/L7/L8/L9";
  Dir(nine);
  auto ok = Run("x");
  EXPECT_EQ(ok.exit_code, 0) << ok.err;
  Dir(nine + "/L10");
  auto deep = Run("x");
  EXPECT_EQ(deep.exit_code, 1);
  EXPECT_NE(deep.out.find("Too many nested subdirectories.  Program aborting."), std::string::npos)
      << deep.out;
  // It stands on the screen the program leaves behind.
  EXPECT_TRUE(Has("last", "Too many nested subdirectories.  Program aborting."));
}

// A host folder may lie deeper than the shell can name: a directory whose
// path is longer than the path line (70 characters) is left out of the
// tree, since its path, cut short, would make the file commands act on
// another directory.
TEST_F(ShellRun, DirectoriesWithPathsLongerThanThePathLineAreLeftOut) {
  std::string path;
  for (int level = 1; level <= 7; ++level) {
    path += (level > 1 ? "/" : "") + std::string("ABCDEFGH.IJ") + char('0' + level);
    Dir(path);
    Put(path + "/DEEP" + std::to_string(level) + ".DWG");
  }
  auto r = Run("{Down}{Down}{Down}{Down}{Down}{Down}{Down}{wait}{shot deep}x");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // Five levels make 65 characters, six 78.
  EXPECT_TRUE(Has("deep", "└─ABCDEFGH.IJ5"));
  EXPECT_TRUE(Has("deep", "DEEP5    DWG"));
  EXPECT_TRUE(
      Has("deep", "Path: \\ABCDEFGH.IJ1\\ABCDEFGH.IJ2\\ABCDEFGH.IJ3\\ABCDEFGH.IJ4\\ABCDEFGH.IJ5 "));
  EXPECT_FALSE(Has("deep", "IJ6"));
}

TEST_F(ShellRun, DriveAndFilterChoicesRebuildTheShell) {
  Put("PLAN.DWG");
  Put("SHOW.SLD", "AutoCAD Slide\r\n\x1a");
  d_.Write("OTHER.DWG", kDrawing);
  auto r = Run("sQ{shot invalid}{Enter}f{shot filters}3{wait}{shot both}sD{wait}{shot d}x");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(Has("invalid", "Invalid drive specified."));
  EXPECT_TRUE(Has("filters", "3) List *.DWG, *.SLD"));
  EXPECT_TRUE(Has("both", "Filespec: *.DWG, *.SLD"));
  EXPECT_TRUE(Has("both", "SHOW     SLD"));
  EXPECT_TRUE(Has("d", "Current Disk Drive: D"));
  EXPECT_TRUE(Has("d", "OTHER    DWG"));
}

TEST_F(ShellRun, AStartDirectoryGivesATreeOfThatDirectoryAlone) {
  Dir("ACAD/DWG/SUB");
  Put("ACAD/DWG/PLAN.DWG");
  auto r = Run("{shot flat}x", {"\\ACAD\\DWG"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(Has("flat", "║ .\\DWG "));
  EXPECT_FALSE(Has("flat", "SUB"));
  EXPECT_TRUE(Has("flat", "Path: \\ACAD\\DWG "));
  EXPECT_TRUE(Has("flat", "PLAN     DWG"));
}

TEST_F(ShellRun, AcadWritesTheScriptForTheDrawingAndEnds) {
  Dir("WORK");
  Put("WORK/PLAN1.DWG");
  Put("PLAN1.DWG");
  Put("SHOW.SLD", "AutoCAD Slide\r\n\x1a");
  const char* message =
      "\nRun VEXLOAB.BAT instead of VEXLOADI.EXE for automatic\nloading of drawing.";
  auto work = Run("{Down}{Enter}a");
  EXPECT_EQ(work.exit_code, 0) << work.err;
  EXPECT_EQ(vexlo_test::ReadFile(c_.File("vexlo-a.scr")), "2\r\nC:\\WORK\\PLAN1\r\n");
  EXPECT_NE(work.out.find(message), std::string::npos) << work.out;

  auto root = Run("{Enter}a");
  EXPECT_EQ(root.exit_code, 0) << root.err;
  EXPECT_EQ(vexlo_test::ReadFile(c_.File("vexlo-a.scr")), "2\r\nC:\\PLAN1\r\n");

  // A slide is refused with a box, and the shell goes on.
  fs::remove(c_.File("vexlo-a.scr"));
  auto slide = Run("f3{Enter}{Down}a{shot refused}{Esc}x");
  EXPECT_EQ(slide.exit_code, 0) << slide.err;
  EXPECT_TRUE(Has("refused", "AutoCAD can only be"));
  EXPECT_TRUE(Has("refused", "started with drawing files."));
  EXPECT_FALSE(fs::exists(c_.File("vexlo-a.scr")));
}

// The host launcher runs the configured CAD command on a script written by
// this run, and nothing when none is configured or no script was written.
TEST_F(ShellRun, TheLauncherStartsTheConfiguredCommandOnTheScript) {
  Put("PLAN1.DWG");
  std::string fake = shots_.File("fake-cad");
  std::string log = shots_.File("cad.log");
  std::ofstream(fake) << "#!/bin/sh\necho \"$1 $2\" >> '" << log << "'\n";
  fs::permissions(fake, fs::perms::owner_all);

  RunOptions options;
  options.cwd = c_.path();
  options.env["VEXLO_DRIVES"] = "C=" + c_.path();
  options.keys = "x";
  options.env["VEXLO_CAD_COMMAND"] = fake + " --script";
  auto no_script = vexlo_test::RunProgram("vexloab", {}, options);
  EXPECT_EQ(no_script.exit_code, 0) << no_script.err;
  EXPECT_FALSE(fs::exists(log));

  options.keys = "{Enter}a";
  auto ran = vexlo_test::RunProgram("vexloab", {}, options);
  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  EXPECT_EQ(ran.err.find("not a setting"), std::string::npos) << ran.err;
  EXPECT_EQ(vexlo_test::ReadFile(log), "--script " + c_.File("vexlo-a.scr") + "\n");

  options.env.erase("VEXLO_CAD_COMMAND");
  auto unset = vexlo_test::RunProgram("vexloab", {}, options);
  EXPECT_EQ(unset.exit_code, 0) << unset.err;
  EXPECT_NE(unset.err.find("set VEXLO_CAD_COMMAND"), std::string::npos) << unset.err << unset.out;
  EXPECT_EQ(vexlo_test::ReadFile(log), "--script " + c_.File("vexlo-a.scr") + "\n");

  // A folder that no drive holds, named by its host path, becomes a drive of
  // its own, and the script is written there: the command still runs on it.
  TempDir elsewhere;
  elsewhere.Write("PLAN2.DWG", kDrawing);
  fs::remove(log);
  options.env["VEXLO_CAD_COMMAND"] = fake + " --script";
  auto outside = vexlo_test::RunProgram("vexloab", {elsewhere.path()}, options);
  EXPECT_EQ(outside.exit_code, 0) << outside.err;
  EXPECT_EQ(vexlo_test::ReadFile(elsewhere.File("vexlo-a.scr")), "2\r\nD:\\PLAN2\r\n");
  EXPECT_EQ(vexlo_test::ReadFile(log), "--script " + elsewhere.File("vexlo-a.scr") + "\n");
}

// Ctrl-V views the first four tagged files (six are tagged) in four
// viewports and comes back to the same place in the list and the tree.
TEST_F(ShellRun, ViewingTaggedFilesComesBackToTheSamePlace) {
  Dir("A");
  Dir("B");
  for (int i = 0; i < 6; ++i) Put("B/F" + std::to_string(i) + ".DWG");
  // T tags a file and moves down; the viewer starts with the layout
  // dialog, answered 2 (four viewports).
  auto r =
      Run("{Down}{Down}{wait}{Enter}TTTTTT{shot tagged}{Ctrl-V}{wait}2{wait}{shot viewer}"
          "{Esc}{wait}{shot back}{Enter}{shot tree}x");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(Has("tagged", "Number    : 6 "));
  EXPECT_TRUE(fs::exists(shots_.File("viewer.png")));
  EXPECT_TRUE(Has("back", "Number    : 6 "));
  EXPECT_TRUE(Has("back", "►F5 "));
  EXPECT_TRUE(Has("back", "Path: \\B "));
  EXPECT_TRUE(Has("tree", "└─B "));
  EXPECT_TRUE(Has("tree", "Path: \\B "));
}

// An archive of ten thousand folders is a tree the file manager holds.
TEST_F(ShellRun, ALargeArchiveFitsInTheTree) {
  for (int a = 0; a < 100; ++a)
    for (int b = 0; b < 100; ++b) Dir("D" + std::to_string(a) + "/E" + std::to_string(b));
  Put("D99/E99/LAST.DWG");
  auto r = Run("{End}{shot end}x");
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(r.out.find("Out of Memory"), std::string::npos);
}

}  // namespace
