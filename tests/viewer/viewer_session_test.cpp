// The viewer driven as a user drives it: windows of two picks, pan, Home,
// zoom out, the zoom limit, the layouts, F1-F5, picks in and between the
// viewports, F7 and F8, the menu bar and its pull-downs.
#include "tests/viewer/viewer_fixture.h"

namespace viewer_test {
namespace {

// The window of two picks made with the keys: Enter, three steps left and
// down (19 dots each, a fiftieth of the width), Enter.
const std::string kKeyWindow = "{Enter}" + Repeat("{Left}", 3) + Repeat("{Down}", 3) + "{Enter}";

TEST(Viewer, WindowPanHomeAndZoomOut) {
  Session s;
  RunViewer(s, "PLAN.DWG",
            "{shot fit}" + kKeyWindow +
                "{shot zoomed}"
                // The first corner 95 dots left of the middle, the second at the same
                // spot: a pan that brings the corner to the middle.
                + Repeat("{Left}", 5) +
                "{Enter}{Enter}{shot panned}"
                // Home after a zoom: the fitted view; Home at the fitted view: half.
                + "{Home}{shot home}{Home}{shot out}{Esc}");
  ASSERT_EQ(s.exit_code, 0) << s.err;
  EXPECT_EQ(s.err.find("giving Esc"), std::string::npos) << s.err;
  EXPECT_EQ(Beeps(s), 0) << s.err;
  ExpectGolden(s, "fit");
  ExpectGolden(s, "zoomed");
  ExpectGolden(s, "panned");
  // Home goes to the fit of the extents, not to the stored view the
  // drawing opened with.
  ExpectGolden(s, "home");
  ExpectGolden(s, "out");
}

TEST(Viewer, TheMouseZoomsTheSameWindowAsTheKeys) {
  Session keys, mouse;
  RunViewer(keys, "PLAN.DWG", kKeyWindow + "{shot zoomed}{Esc}");
  // 38 counts left are 57 dots, 57 counts down 57 dots.
  RunViewer(mouse, "PLAN.DWG", kPick + MouseBy(-38, 57) + kPick + "{shot zoomed}{Esc}");
  ASSERT_EQ(mouse.exit_code, 0) << mouse.err;
  EXPECT_TRUE(mouse.Shot("zoomed") == keys.Shot("zoomed"));
}

TEST(Viewer, AWindowMagnifyingTooFarIsRefused) {
  // Steps of one dot; two windows of 7 x 7 dots would magnify 10,000 times.
  const std::string window = "{Enter}" + Repeat("{Right}", 6) + Repeat("{Up}", 6) + "{Enter}";
  Session s;
  RunViewer(s, "PLAN.DWG",
            Repeat("{PgDn}", 4) + window + "{shot once}" + window + Repeat("{Left}", 6) +
                Repeat("{Down}", 6) + "{shot refused}{Esc}");
  ASSERT_EQ(s.exit_code, 0) << s.err;
  // The second window beeped and nothing was drawn again: the picture, and
  // the crosshair back in the middle, are those after the first window.
  EXPECT_EQ(Beeps(s), 1) << s.err;
  EXPECT_TRUE(s.Shot("once") == s.Shot("refused"));
}

TEST(Viewer, EveryLayoutByDigitAndByPointer) {
  std::string by_digit, by_pointer;
  for (int k = 1; k <= 8; ++k) {
    const std::string shot = "{shot layout" + std::to_string(k) + "}";
    by_digit += "v" + std::to_string(k) + kHome + shot;
    // From where the dialog puts the arrow (490, 369) to the middle of
    // preview k (layout dots, y down; device y = 719 - layout y).
    const int cx = (k % 2 == 1) ? 442 : 572;
    const int cy = 719 - (266 + 64 * ((k - 1) / 2));
    by_pointer += "v" + MouseBy((cx - 490) * 2 / 3, 369 - cy) + kPick + kHome + shot;
  }
  Session digit, pointer;
  RunViewer(digit, "PLAN.DWG", by_digit + "{Esc}");
  RunViewer(pointer, "PLAN.DWG", by_pointer + "{Esc}");
  ASSERT_EQ(digit.exit_code, 0) << digit.err;
  ASSERT_EQ(pointer.exit_code, 0) << pointer.err;
  for (int k = 1; k <= 8; ++k) {
    const std::string name = "layout" + std::to_string(k);
    SCOPED_TRACE(name);
    ExpectGolden(digit, name);
    EXPECT_TRUE(pointer.Shot(name) == digit.Shot(name));
  }
}

TEST(Viewer, MaximizeAndRestoreInFourViewports) {
  Session s;
  // After the dialog the pointer is at (490, 703): one step left and down
  // puts it in the upper left viewport.
  RunViewer(s, "PLAN.DWG", "v2{Left}{Down}{F5}{shot maximized}{F5}{shot restored}{Esc}");
  ASSERT_EQ(s.exit_code, 0) << s.err;
  ExpectGolden(s, "maximized");
  ExpectGolden(s, "restored");
}

TEST(Viewer, FunctionKeysAndPicksChooseTheViewport) {
  Session s;
  // F2 and F4 make the upper right and the lower right viewport current. A
  // pick in the gap between the viewports keeps the current one; a pick in
  // the lower left viewport makes it current.
  RunViewer(s, "PLAN.DWG",
            "v2{F2}{shot f2}{F4}" + MouseBy(-160, 0) + kPick + "{shot gap}" + MouseBy(-100, 0) +
                kPick + "{shot picked}{F1}{shot f1}{Esc}");
  ASSERT_EQ(s.exit_code, 0) << s.err;
  ExpectGolden(s, "f2");
  ExpectGolden(s, "gap");
  ExpectGolden(s, "picked");
  ExpectGolden(s, "f1");
}

TEST(Viewer, F1ToF5WithOneViewportOnlyBringThePointerBack) {
  Session s;
  RunViewer(s, "PLAN.DWG", "{shot fit}{Left}{Left}{F3}{shot f3}{F5}{shot f5}{Esc}");
  ASSERT_EQ(s.exit_code, 0) << s.err;
  EXPECT_TRUE(s.Shot("f3") == s.Shot("fit"));
  // F5 beeps: there is nothing to maximize.
  EXPECT_TRUE(s.Shot("f5") == s.Shot("fit"));
  EXPECT_EQ(Beeps(s), 1) << s.err;
}

TEST(Viewer, F7AndF8StepThroughTheFolderAndStopAtItsEnds) {
  Session s;
  RunViewer(s, "PART.DWG",
            "{F7}{shot model}{F7}{shot model_again}{F8}{F8}{shot plan}{F8}{shot plan_again}{Esc}");
  ASSERT_EQ(s.exit_code, 0) << s.err;
  Session model, plan;
  RunViewer(model, "MODEL.DWG", "{shot model}{Esc}");
  RunViewer(plan, "PLAN.DWG", "{shot plan}{Esc}");
  EXPECT_TRUE(s.Shot("model") == model.Shot("model"));
  EXPECT_TRUE(s.Shot("model_again") == model.Shot("model"));
  EXPECT_TRUE(s.Shot("plan") == plan.Shot("plan"));
  EXPECT_TRUE(s.Shot("plan_again") == plan.Shot("plan"));
  // F7 on the first drawing and F8 on the last beep.
  EXPECT_EQ(Beeps(s), 2) << s.err;
}

TEST(Viewer, PullDownsOpenByKeyAndByPointerAndEscCloses) {
  Session s;
  // O opens the OPTIONS pull-down; Esc closes it and leaves the bar lit.
  // P goes to OPTIONS and starts PLOT there, without the pull-down: the plot
  // program shows its settings, and Esc there brings the viewer back. Up to
  // the bar over UTILITY (from the middle, x 479 + 1.5 * -200 = 179, the
  // title spans columns 21-29) and a pick there opens UTILITY; a pick on
  // ACAD hands the drawing to AutoCAD: the script is written and the
  // program ends.
  RunViewer(s, "PLAN.DWG",
            "o{shot options}{Esc}{shot closed}{Down}p{shot plot}{Esc}{shot fit}" +
                MouseBy(-200, -360) + "{shot bar}" + kPick + "{shot utility}{Down}{Enter}");
  ASSERT_EQ(s.exit_code, 0) << s.err;
  EXPECT_EQ(s.err.find("giving Esc"), std::string::npos) << s.err;
  ExpectGolden(s, "options");
  ExpectGolden(s, "closed");
  EXPECT_NE(vexlo_test::ReadFile(s.shots + "/plot.txt").find("6) Start printer plot"),
            std::string::npos);
  ExpectGolden(s, "fit");
  ExpectGolden(s, "bar");
  ExpectGolden(s, "utility");
  EXPECT_EQ(vexlo_test::ReadFile(s.folder.File("vexlo-a.scr")), "2\r\nC:\\PLAN\r\n");
  EXPECT_NE(
      s.out.find("\nRun VEXLOAB.BAT instead of VEXLOADI.EXE for automatic\nloading of drawing."),
      std::string::npos)
      << s.out;
}

TEST(Viewer, EscLeavesFromTheDrawingAndFromTheBar) {
  // In the drawing; on the bar after a pull-down was closed by the first Esc;
  // on the bar moved to with the arrow key.
  for (const char* keys :
       {"{Esc}", "o{Esc}{Esc}", "{Up}{Up}{Up}{Up}{Up}{Up}{Up}{Up}{Up}{Up}{Esc}"}) {
    SCOPED_TRACE(keys);
    Session s;
    RunViewer(s, "PLAN.DWG", keys);
    EXPECT_EQ(s.exit_code, 0) << s.err;
    // The program ended on that Esc, in text mode, without an Esc of the
    // machine's.
    EXPECT_TRUE(vexlo_test::FileExists(s.shots + "/last.txt"));
    EXPECT_EQ(s.err.find("giving Esc"), std::string::npos) << s.err;
  }
}

}  // namespace
}  // namespace viewer_test

namespace viewer_test {
namespace {

// The whole session of a user: open a drawing, zoom into a detail with two
// picks, pan, go home, split the screen into four viewports and zoom each,
// maximize one, step to the next drawing of the folder, leave.
TEST(Viewer, AWholeSession) {
  Session s;
  RunViewer(s, "PART.DWG",
            "{shot s1_open}" + kKeyWindow + "{shot s2_zoomed}" + Repeat("{Left}", 5) +
                "{Enter}{Enter}{shot s3_panned}{Home}{shot s4_home}v2{shot s5_four}"
                // The dialog leaves the pointer at (490, 703): one step left
                // and down is inside the first viewport.
                + "{Left}{Down}" + kKeyWindow + "{F2}" + kKeyWindow + "{F3}" + kKeyWindow + "{F4}" +
                kKeyWindow + "{shot s6_each}{F5}{shot s7_maximized}{F8}{shot s8_next}{Esc}");
  ASSERT_EQ(s.exit_code, 0) << s.err;
  EXPECT_EQ(s.err.find("giving Esc"), std::string::npos) << s.err;
  for (const char* name : {"s1_open", "s2_zoomed", "s3_panned", "s4_home", "s5_four", "s6_each",
                           "s7_maximized", "s8_next"}) {
    SCOPED_TRACE(name);
    ExpectGolden(s, name);
  }
}

}  // namespace
}  // namespace viewer_test
