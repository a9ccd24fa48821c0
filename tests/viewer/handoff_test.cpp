// The viewer's file commands on the file it shows, in-process: the answers
// typed ahead, the folder and the viewports checked afterwards.
#include "vexloadi/viewer/handoff.h"

#include <cstring>
#include <filesystem>
#include <string>

#include "pc/core/machine.h"
#include "pc/dos/drives.h"
#include "tests/support/machine.h"
#include "tests/support/test_support.h"
#include "tools/lib/dwg_writer.h"
#include "vexloadi/devices/display.h"
#include "vexloadi/drawing/drawing.h"
#include "vexloadi/shell/file_list.h"
#include "vexloadi/shell/shell.h"
#include "vexloadi/shell/tree.h"
#include "vexloadi/startup/program_state.h"
#include "vexloadi/startup/settings.h"
#include "vexloadi/viewer/camera.h"
#include "vexloadi/viewer/layout.h"
#include "vexloadi/viewer/viewer.h"
#include "vexloadi/viewer/viewer_state.h"

using namespace vexloadi;

namespace {

// Boots a machine whose drive C is a temporary directory, then shows A.DWG in viewports 0 to 2 and
// OTHER.DWG in viewport 3. Each test queues its keys first and then calls a command, which finds
// its answers waiting.
class ViewedFile : public ::testing::Test {
 protected:
  void SetUp() override {
    vexlo_tools::DwgWriter w("AC1009");
    w.Line({0, 0}, {10, 10});
    w.SetExtents({0, 0, 0}, {10, 10, 0});
    w.SetView(5, 5, 10, 1.0);
    drawing_ = w.Build();
    // Both files are written before ScanDirectory runs, so the file list knows them. Their bytes
    // are equal, so only the name tells them apart.
    c_.Write("A.DWG", std::string(drawing_.begin(), drawing_.end()));
    c_.Write("OTHER.DWG", std::string(drawing_.begin(), drawing_.end()));

    pc::Settings settings;
    settings.mouse = "none";
    settings.start_dir = c_.path();
    settings.program_dir = z_.path();
    settings.drives = "C=" + c_.path();
    machine_.Boot({.settings = settings, .map_drives = true});
    // Drive 3 is C, counting from A as 1. The program keeps its own copy of the number, set below
    // after ResetProgramState so that the reset cannot undo it.
    pc::dos::SetCurrentDrive(3);
    ResetProgramState();
    Startup.CurrentDrive = 3;
    std::strcpy(Shell.CurrentPath, "\\");
    NewTreeRoot();
    ScanDirectory("C:", false);

    InitDisplay(0x7A, 0x8077);
    GoGraphics();
    ShowMenuBar();
    Viewports.count = LayoutViewportCount(2);  // four viewports
    SetLayout(2);
    FrameAll();
    for (int i = 0; i < 3; ++i) LoadViewport(i, "A.DWG");
    LoadViewport(3, "OTHER.DWG");
    // Loaded once more so that A.DWG, not OTHER.DWG, is the drawing the commands act on.
    LoadViewport(0, "A.DWG");
  }
  void TearDown() override {
    CloseDrawing();
    FreeTree();
  }

  // Typed ahead: each character a key.
  static void Type(const std::string& text) {
    // Going through uint8_t keeps a character above 127 from being sign-extended: 0x84 becomes
    // 0x0084, not 0xFF84.
    for (char c : text) pc::TheMachine().PushKey(uint16_t(uint8_t(c)));
  }

  static std::string Shown(int i) { return Viewports.list[i].file_name; }

  std::vector<uint8_t> drawing_;
  vexlo_test::TempDir c_, z_;
  // Declared last and so destroyed first, while the directories behind its drives still exist.
  vexlo_test::TestMachine machine_;
};

TEST_F(ViewedFile, DeletingAFileShownInThreeViewportsEmptiesAllThree) {
  ASSERT_EQ(Viewports.count, 4);
  Type("n");
  DeleteViewed();
  EXPECT_TRUE(std::filesystem::exists(c_.File("A.DWG")));
  EXPECT_EQ(Shown(1), "A.DWG");

  Type("y");
  DeleteViewed();
  EXPECT_FALSE(std::filesystem::exists(c_.File("A.DWG")));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Shown(i), "*NONE*") << i;
    EXPECT_EQ(Viewports.list[i].file_type, FileKind::kNone);
  }
  EXPECT_EQ(Shown(3), "OTHER.DWG");
  EXPECT_FALSE(DrawingIsOpen());
  // The file list must follow the disk, without a new scan by the test.
  EXPECT_EQ(FindFileEntry("A.DWG"), nullptr);
  EXPECT_NE(FindFileEntry("OTHER.DWG"), nullptr);
}

TEST_F(ViewedFile, ARenameKeepsTheFileShownUnlessItsKindChanges) {
  // Typed in small letters, but the file, the viewports and the list must all have B.DWG.
  Type("b.dwg\r");
  RenameViewed();
  EXPECT_TRUE(std::filesystem::exists(c_.File("B.DWG")));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Shown(i), "B.DWG") << i;
  EXPECT_NE(FindFileEntry("B.DWG"), nullptr);

  // Onto a name that exists: refused, nothing changes.
  Type("OTHER.DWG\r ");
  // The space after Enter is a further key for the refusal; the renames that succeed are typed
  // without it.
  RenameViewed();
  EXPECT_TRUE(std::filesystem::exists(c_.File("B.DWG")));
  EXPECT_EQ(Shown(0), "B.DWG");

  // The contents stay those of a drawing, so it is the new extension that changes the kind and
  // empties the three viewports.
  Type("B.SLD\r");
  RenameViewed();
  EXPECT_TRUE(std::filesystem::exists(c_.File("B.SLD")));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Shown(i), "*NONE*") << i;
  EXPECT_EQ(Shown(3), "OTHER.DWG");
  EXPECT_EQ(FindFileEntry("B.DWG"), nullptr);
}

TEST_F(ViewedFile, ACopyGoesToAnotherDirectoryAndNeverOntoItself) {
  std::filesystem::create_directory(c_.File("SUB"));
  // The line editor starts with "C:\": Enter alone names the current
  // directory.
  Type("\r ");
  CopyViewed();
  EXPECT_FALSE(std::filesystem::exists(c_.File("SUB/A.DWG")));
  // Added to the "C:\" already in the line, this gives C:\SUB, and the copy keeps the name A.DWG.
  Type("SUB\r");
  CopyViewed();
  EXPECT_EQ(vexlo_test::ReadFile(c_.File("SUB/A.DWG")), vexlo_test::ReadFile(c_.File("A.DWG")));
  EXPECT_EQ(Shown(0), "A.DWG");
}

// Leaving the viewpoint dialog without a change keeps the zoom and pan.
TEST_F(ViewedFile, TheViewpointDialogLeftUnchangedKeepsZoomAndPan) {
  Viewport& v = CurrentViewport();
  // Moved away from the framed view first; otherwise a dialog that framed the drawing again could
  // pass unnoticed.
  v.scale_x *= 7.5;
  v.scale_y *= 7.5;
  v.offset_x += 1234;
  v.offset_y -= 321;
  // A copy, taken after the changes, while v still refers to the live viewport.
  const Viewport before = v;
  pc::TheMachine().PushKey(0x011B);
  EXPECT_FALSE(CameraDialog());
  // EXPECT_EQ allows no rounding, so a scale worked out anew and slightly off would fail.
  EXPECT_EQ(v.scale_x, before.scale_x);
  EXPECT_EQ(v.scale_y, before.scale_y);
  EXPECT_EQ(v.offset_x, before.offset_x);
  EXPECT_EQ(v.offset_y, before.offset_y);
}

}  // namespace
