// The crosshair and the arrow on the machine's framebuffer: drawn, moved and
// erased, each leaving the screen as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pc/core/machine.h"
#include "pc/core/settings.h"
#include "tests/display/machine_fixture.h"
#include "tests/support/machine.h"
#include "tests/support/test_support.h"
// Program headers last: they forbid host calls from here on.
#include "pc/pc.h"
#include "vexloadi/devices/cursor.h"
#include "vexloadi/devices/display.h"
#include "vexloadi/startup/program_state.h"
#include "vexloadi/viewer/viewer_state.h"

using namespace vexloadi;

namespace {

// Draws the crosshair and the arrow on a booted machine and compares whole copies of the
// framebuffer before and after. Start boots the driver, enters graphics mode, sets a viewport and
// covers the screen with lines. A test then keeps a Frame, shows, moves and hides a cursor, and
// expects the same Frame again. Single dots are read through DeviceDot, and the packet sent last
// is read back from the driver's log.
class CursorTest : public testing::Test {
 protected:
  void Start(const std::string& answer) {
    // The answer and the log file are settings of the driver, so they must be in place before
    // Boot; the program's state is reset before InitDisplay fills in the display record.
    pc::Settings settings;
    settings.adi_answer = answer;
    settings.adi_log = log_dir_.File("adi.log");
    machine_.Boot({.settings = settings});
    ResetProgramState();
    InitDisplay(0x7A, 0x8077);
    GoGraphics();
    Viewport& v = CurrentViewport();
    v.x0 = 100;
    v.y0 = 50;
    v.x1 = 400;
    v.y1 = 300;
    // Something under the cursors, so that inverting is seen to restore it.
    for (int y = 0; y < 400; y += 7) DrawLine(0, y, 600, y + 50, int16_t(1 + y % 200));
  }

  std::string LastPacket() const {
    std::string log = vexlo_test::ReadFile(log_dir_.File("adi.log"));
    while (!log.empty() && (log.back() == '\n' || log.back() == ' ')) log.pop_back();
    // With a single line in the log rfind returns npos, and npos + 1 wraps to 0, so the whole line
    // is returned.
    return log.substr(log.rfind('\n') + 1);
  }

  // Members are destroyed in reverse order: the machine goes first, while the directory object for
  // its log still exists.
  vexlo_test::TempDir log_dir_;
  vexlo_test::TestMachine machine_;

  // Copies the palette indices, not colours, so later drawing cannot change a frame already taken.
  static std::vector<uint8_t> Frame() {
    const pc::GraphicsSurface& g = pc::TheMachine().graphics;
    return std::vector<uint8_t>(g.pixels, g.pixels + size_t(g.width) * size_t(g.height));
  }

  // The framebuffer dot of a device dot (y up from the graphics area's foot).
  static uint8_t DeviceDot(int x, int y) {
    const pc::GraphicsSurface& g = pc::TheMachine().graphics;
    // Rows count downwards and y upwards: y = 0 lies on row piydots + pnuybpc, y = piydots on row
    // pnuybpc.
    const int row = Display.kinit.piydots + Display.kinit.pnuybpc - y;
    return g.pixels[size_t(row) * size_t(g.width) + size_t(x)];
  }
};

TEST_F(CursorTest, InvertLineIsOneUnclippedVectorPacket) {
  Start("");
  // Both ends lie outside the viewport set by Start, yet the packet must carry them unchanged; the
  // -1 after them is the inverting colour.
  InvertLine(-20, 5000, 700, -3);
  EXPECT_EQ(LastPacket(), display_test::Packet({5, -20, 5000, 700, -3, -1, 2, 0}));
}

TEST_F(CursorTest, CrosshairTwiceLeavesTheScreenAsItWas) {
  Start("");
  const std::vector<uint8_t> before = Frame();
  Pointer.cursor.CursorPosition = Point{200, 120};
  ShowCrosshair();
  EXPECT_NE(Frame(), before);
  EXPECT_EQ(Pointer.cursor.crosshair_shown, 1);
  ShowCrosshair();
  EXPECT_EQ(Frame(), before);
  // The second call inverted the lines away, but the flag stays 1: it does not tell whether the
  // lines are visible.
  EXPECT_EQ(Pointer.cursor.crosshair_shown, 1);
}

TEST_F(CursorTest, CrosshairSpansTheViewportAndFollowsTheMoves) {
  Start("");
  const std::vector<uint8_t> before = Frame();
  Pointer.cursor.CursorPosition = Point{200, 120};
  // The viewport starts at x = 100, so column 100 is the first the across line may touch and 99
  // the last it must leave alone.
  const uint8_t left_end = DeviceDot(100, 120), beyond = DeviceDot(99, 120);
  ShowCrosshair();
  EXPECT_NE(DeviceDot(100, 120), left_end);
  EXPECT_EQ(DeviceDot(99, 120), beyond) << "beyond the viewport";
  MoveCrosshair(250, 200);
  ShowCrosshair();  // erase it where it is now: nothing of the first is left
  EXPECT_EQ(Frame(), before);
  // The call before wiped the crosshair, so it is drawn anew to give HideCrosshair something to
  // erase.
  ShowCrosshair();
  HideCrosshair();
  EXPECT_EQ(Frame(), before);
  EXPECT_EQ(Pointer.cursor.crosshair_shown, 0);
  MoveCrosshair(10, 10);  // hidden: only the position changes
  EXPECT_EQ(Frame(), before);
  EXPECT_EQ(Pointer.cursor.CursorPosition.x, 10);
}

TEST_F(CursorTest, SoftwareArrowIsShortenedAtTheEdgesAndErasedByHiding) {
  Start("nopointer");
  // Without this check a driver with its own pointer could draw the arrow, and the program's lines
  // would go untested.
  ASSERT_EQ(Display.kinit.pefmodes & kAdiOwnPointer, 0);
  const std::vector<uint8_t> before = Frame();
  const int right = Display.kinit.pixdots;
  Pointer.cursor.CursorPosition = Point{int16_t(right - 5), 10};
  const uint8_t under = DeviceDot(right, 10), foot = DeviceDot(right - 5, 0);
  ShowArrow();
  EXPECT_NE(DeviceDot(right, 10), under) << "the across line ends at pixdots";
  EXPECT_NE(DeviceDot(right - 5, 0), foot) << "the down line ends at y = 0";
  EXPECT_EQ(Pointer.cursor.arrow_shown, 1);
  MoveArrow(300, 200);
  // The arrow goes from a shortened shape to the open screen and back into the corner. Each erase
  // must use the lengths it was drawn with, or dots would remain in the last comparison.
  MoveArrow(right - 2, 3);
  HideArrow();
  EXPECT_EQ(Frame(), before);
  EXPECT_EQ(Pointer.cursor.arrow_shown, 0);
}

TEST_F(CursorTest, DriverPointerStandsForTheArrow) {
  Start("");
  ASSERT_NE(Display.kinit.pefmodes & kAdiOwnPointer, 0);
  const std::vector<uint8_t> before = Frame();
  Pointer.cursor.CursorPosition = Point{300, 200};
  ShowArrow();
  // The tip of the driver's arrow at the position, in screen dots.
  EXPECT_NE(Frame(), before);
  // The row formula of DeviceDot is written out because DeviceDot reads the live framebuffer, not
  // the saved copy.
  EXPECT_NE(DeviceDot(300, 200),
            before[size_t(Display.kinit.piydots + Display.kinit.pnuybpc - 200) *
                       size_t(pc::TheMachine().graphics.width) +
                   300]);
  MoveArrow(310, 190);
  HideArrow();
  EXPECT_EQ(Frame(), before);
}

TEST(Geometry, RectanglesArePutInOrderAndIncludeTheirEdges) {
  Rect r;
  // The corners come in reversed on both axes, so x and y must each be swapped.
  SetRect(&r, 30, 40, 10, 20);
  EXPECT_EQ(r.x0, 10);
  EXPECT_EQ(r.y0, 20);
  EXPECT_EQ(r.x1, 30);
  EXPECT_EQ(r.y1, 40);
  Point p;
  struct {
    int x, y, inside;
  } cases[] = {{10, 20, 1}, {30, 40, 1}, {20, 30, 1}, {9, 30, 0},
               {31, 30, 0}, {20, 19, 0}, {20, 41, 0}};
  // The first two points are opposite corners, which count as inside; the last four lie one dot
  // beyond each side.
  for (const auto& c : cases) {
    SetPoint(&p, c.x, c.y);
    EXPECT_EQ(PointInRect(p, r), c.inside) << c.x << "," << c.y;
  }
}

}  // namespace
