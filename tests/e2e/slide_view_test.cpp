// VEXLOADI showing slides the way a user opens them: `vexloadi VIEW.SLD`.
#include "tests/support/test_support.h"
#include "tools/lib/sld_writer.h"

namespace {

using vexlo_tools::SldByteOrder;
using vexlo_tools::SldForm;
using vexlo_tools::SldWriter;

// An empty screen means that no capture was written, so callers check for it before comparing
// pictures.
struct Shown {
  vexlo_test::RunResult run;
  std::string screen;  // the PNG capture, as bytes
};

// Shows the slide as VIEW.SLD and captures the screen once it is drawn.
Shown Show(const std::vector<uint8_t>& slide) {
  vexlo_test::TempDir dir;
  dir.Write("VIEW.SLD", slide);
  vexlo_test::RunOptions options;
  options.cwd = dir.path();
  options.keys = "{shot view}{Esc}";
  options.env["VEXLO_SCREEN_DIR"] = dir.path();
  Shown shown;
  shown.run = vexlo_test::RunProgram("vexloadi", {"VIEW.SLD"}, options);
  if (vexlo_test::FileExists(dir.File("view.png")))
    shown.screen = vexlo_test::ReadFile(dir.File("view.png"));
  return shown;
}

// Each form and byte order gets the same drawing calls, so the encoding is all that differs
// between the results. The calls cover absolute, offset and common-endpoint vectors and a filled
// polygon, and include negative arguments.
std::vector<uint8_t> Example(SldForm form, SldByteOrder order) {
  SldWriter w({.form = form, .order = order, .high_x = 639, .high_y = 349, .aspect = 1.3});
  w.Colour(7);
  w.Vector(0, 0, 639, 349);
  w.Colour(1);
  w.OffsetVector(20, 30, -40, 60);
  w.CommonEndpoint(90, -10);
  w.Colour(3);
  w.Polygon({{300, 50}, {400, 60}, {350, 200}});
  return w.Build();
}

TEST(SlideView, TheFourFormsOfASlideShowTheSameScreen) {
  // The blank slide has the same extents and aspect as the example, so a difference between the
  // two screens comes from the drawn records.
  Shown empty = Show(SldWriter({.high_x = 639, .high_y = 349, .aspect = 1.3}).Build());
  ASSERT_FALSE(empty.screen.empty()) << empty.run.err;
  Shown first = Show(Example(SldForm::kNew, SldByteOrder::kLsbFirst));
  EXPECT_EQ(first.run.exit_code, 0) << first.run.err;
  ASSERT_FALSE(first.screen.empty()) << first.run.err;
  EXPECT_NE(first.screen, empty.screen) << "nothing was drawn";
  for (auto [form, order] : {std::pair{SldForm::kNew, SldByteOrder::kMsbFirst},
                             std::pair{SldForm::kOld, SldByteOrder::kLsbFirst},
                             std::pair{SldForm::kOld, SldByteOrder::kMsbFirst}}) {
    // Names the combination in a failure, since the comparisons below print neither form nor
    // order.
    SCOPED_TRACE(int(form) * 2 + int(order));
    Shown s = Show(Example(form, order));
    EXPECT_EQ(s.run.exit_code, 0) << s.run.err;
    // A plain truth check keeps a mismatch from dumping two whole PNG files into the log.
    EXPECT_TRUE(s.screen == first.screen);
  }
}

TEST(SlideView, ABadPolygonIsReportedAndABrokenSlideEndsTheViewCleanly) {
  SldWriter w({.high_x = 639, .high_y = 349, .aspect = 1.3});
  w.Vector(0, 0, 100, 100);
  // Two vertices cannot make a polygon. The viewer has to say so in its output and still end with
  // exit code 0.
  w.Polygon({{1, 1}, {2, 2}});
  Shown bad = Show(w.Build());
  EXPECT_EQ(bad.run.exit_code, 0) << bad.run.err;
  EXPECT_NE(bad.run.out.find("Bad polygon definition."), std::string::npos) << bad.run.out;

  std::vector<uint8_t> broken = Example(SldForm::kNew, SldByteOrder::kLsbFirst);
  // Only the first 25 bytes remain. The run must still reach {shot view}, which the nonempty
  // screen proves, and leave by the script's own Esc rather than a forced one.
  broken.resize(25);
  Shown cut = Show(broken);
  EXPECT_EQ(cut.run.exit_code, 0) << cut.run.err;
  EXPECT_FALSE(cut.screen.empty());
  EXPECT_EQ(cut.run.err.find("giving Esc"), std::string::npos) << cut.run.err;
}

}  // namespace
