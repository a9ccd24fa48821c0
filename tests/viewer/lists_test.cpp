// The layer and block lists, the block view, the viewpoint dialog and the
// file choice, typed headless on drawings made with the writer; pictures
// compared with each other.
#include <string>
#include <vector>

#include "tests/viewer/viewer_fixture.h"
#include "tools/lib/dwg_writer.h"
#include "tools/lib/sld_writer.h"

namespace viewer_test {
namespace {

using vexlo_tools::DwgWriter;

// Lines on `layers` layers besides "0", and three blocks A, B and C of one
// shape each, inserted side by side. With `anonymous`, the block table also
// holds blocks of the kind CAD programs make for dimensions and hatches
// ("*" names, never listed) before A, between B and C, and after C.
std::vector<uint8_t> ListDrawing(int layers, bool anonymous = false) {
  DwgWriter w("AC1009");
  for (int i = 1; i <= layers; ++i) {
    int16_t layer = w.AddLayer("L" + std::to_string(10 + i), int16_t(i % 7 + 1));
    w.Line({double(i), 0}, {double(i), 20}, {.layer = layer});
  }
  auto unlisted = [&](const std::string& name, double size) {
    if (!anonymous) return;
    w.BeginBlock(name, {0, 0});
    w.Line({-size, -size}, {size, size});
    w.Line({-size, size}, {size, -size});
    w.EndBlock();
  };
  unlisted("*U1", 2);
  int a = w.BeginBlock("A", {0, 0});
  w.Line({0, 0}, {4, 4});
  w.EndBlock();
  int b = w.BeginBlock("B", {0, 0});
  w.Circle({0, 0}, 3);
  w.EndBlock();
  unlisted("*D2", 4);
  int c = w.BeginBlock("C", {0, 0});
  w.Line({-3, 0}, {3, 0});
  w.Line({0, -3}, {0, 3});
  w.EndBlock();
  unlisted("*X3", 6);
  w.Insert(a, {30, 5});
  w.Insert(b, {40, 5});
  w.Insert(c, {50, 5});
  w.SetExtents({0, 0, 0}, {60, 20, 0});
  w.SetView(30, 10, 24, 1.0);
  return w.Build();
}

void RunOn(Session& s, const std::vector<uint8_t>& drawing, const std::string& keys) {
  s.folder.Write("LISTS.DWG", drawing);
  RunViewer(s, "LISTS.DWG", keys, {});
}

// The arrow keys step by one character cell in a list.
const std::string kRowDown = "{Down}";

TEST(Lists, TwelveLayersAreOnePageAndThirteenAreTwo) {
  Session twelve, thirteen;
  // The arrow starts over the third row; a step down and up again puts the
  // highlight there before anything is compared.
  const std::string settle = "{Down}{Up}";
  RunOn(twelve, ListDrawing(11), "l" + settle + "{shot first}{PgDn}{shot second}{Esc}{Esc}");
  RunOn(thirteen, ListDrawing(12),
        "l" + settle + "{shot first}{PgDn}{shot second}{PgUp}" + settle + "{shot back}{Esc}{Esc}");
  ASSERT_EQ(twelve.exit_code, 0) << twelve.err;
  ASSERT_EQ(thirteen.exit_code, 0) << thirteen.err;
  EXPECT_TRUE(twelve.Shot("first") == twelve.Shot("second"));
  EXPECT_FALSE(thirteen.Shot("first") == thirteen.Shot("second"));
  EXPECT_TRUE(thirteen.Shot("first") == thirteen.Shot("back"));
}

// The list area is twelve rows under the top of the dialog box: a page
// drawn again keeps the separator line under it, and a pick in the band
// between the twelfth row and that line is outside the list and does
// nothing. The box of the 1024 x 768 screen starts at text row 14.
TEST(Lists, TheListAreaIsTwelveRows) {
  constexpr int kBoxTop = 14 * kCh, kListTop = kBoxTop + kCh, kListBottom = kListTop + 12 * kCh;
  constexpr int kSeparator = kListBottom + kCh, kListLeft = 48 * kCw, kListRight = 79 * kCw;
  // The arrow starts at the list's lower edge + ch - 3, taken as pointer
  // coordinates: layout row H + ch - that.
  constexpr int kArrowTop = kH + kCh - (kListBottom + kCh - 3);
  const std::string to_band = MouseBy(0, kListBottom + kCh / 2 - kArrowTop);
  Session picked, left;
  RunOn(picked, ListDrawing(13),
        "l{shot first}{PgDn}{shot second}{PgUp}" + to_band + "{Enter}{Esc}{shot after}{Esc}");
  RunOn(left, ListDrawing(13), "l" + to_band + "{Esc}{shot after}{Esc}");
  ASSERT_EQ(picked.exit_code, 0) << picked.err;
  for (const char* name : {"first", "second"}) {
    Picture p = picked.Shot(name);
    ASSERT_TRUE(p.ok) << name;
    auto colour = [&](int x, int y) {
      return std::vector<uint8_t>(p.rgb.begin() + (y * p.width + x) * 3,
                                  p.rgb.begin() + (y * p.width + x) * 3 + 3);
    };
    // The box's outline is drawn in the frame colour, 2 dots inside it.
    const auto frame = colour(kListLeft + 40, kBoxTop + 2);
    for (int x = kListLeft + 1; x < kListRight; ++x)
      ASSERT_EQ(colour(x, kSeparator), frame) << name << " " << x;
  }
  EXPECT_TRUE(picked.Shot("after") == left.Shot("after"));
}

TEST(Lists, ALayerSwitchedOffInOneViewportStaysOnInAnother) {
  // Four viewports; in the first, layer L12 (the third row) is switched
  // off; the second viewport, made current and drawn again, shows it as a
  // run that never touched the layers does.
  const std::string four = "v2";
  const std::string second_redrawn = "{F2}{Home}{shot second}";
  Session toggled, untouched;
  RunOn(
      toggled, ListDrawing(3),
      four + "l" + kRowDown + "{Up}{Enter}{shot list}{Esc}{shot first}" + second_redrawn + "{Esc}");
  RunOn(untouched, ListDrawing(3), four + "{shot first}" + second_redrawn + "{Esc}");
  ASSERT_EQ(toggled.exit_code, 0) << toggled.err;
  Picture a = toggled.Shot("second"), b = untouched.Shot("second");
  ASSERT_TRUE(a.ok && b.ok);
  // The right half of the top row of viewports is the second viewport.
  auto region_equal = [&](int x0, int x1, int y0, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        for (int k = 0; k < 3; ++k)
          if (a.rgb[(y * a.width + x) * 3 + k] != b.rgb[(y * b.width + x) * 3 + k]) return false;
    return true;
  };
  EXPECT_TRUE(region_equal(490, 950, 40, 330));
  EXPECT_FALSE(region_equal(10, 470, 40, 330));
}

// The block list and the block view know only the listable blocks: with
// anonymous blocks around A, B and C every screen is as without them.
TEST(Lists, BlockViewStepsThroughTheBlocksAndStopsAtBothEnds) {
  // Pick the first block; F7 at the first beeps and keeps it; F8 twice
  // reaches C; F8 again keeps C; Esc back to the list, Esc to the drawing.
  const std::string keys =
      "b{shot list}{Enter}{shot a}{F7}{shot a_again}{F8}{shot b}{F8}{shot c}{F8}{shot c_again}"
      "{Esc}{Esc}{shot drawing}{Esc}";
  Session s, with_anonymous;
  RunOn(s, ListDrawing(1), keys);
  RunOn(with_anonymous, ListDrawing(1, true), keys);
  ASSERT_EQ(s.exit_code, 0) << s.err;
  ASSERT_EQ(with_anonymous.exit_code, 0) << with_anonymous.err;
  EXPECT_TRUE(s.Shot("a") == s.Shot("a_again"));
  EXPECT_FALSE(s.Shot("a") == s.Shot("b"));
  EXPECT_FALSE(s.Shot("b") == s.Shot("c"));
  EXPECT_TRUE(s.Shot("c") == s.Shot("c_again"));
  EXPECT_EQ(Beeps(s), 2) << s.err;
  EXPECT_EQ(Beeps(with_anonymous), 2) << with_anonymous.err;
  for (const char* shot : {"list", "a", "a_again", "b", "c", "c_again"})
    EXPECT_TRUE(s.Shot(shot) == with_anonymous.Shot(shot)) << shot;
}

// A block viewed from a zoomed drawing: back from the block view, the
// drawing is shown as it was zoomed, not as the block view fitted it.
TEST(Lists, BackFromTheBlockViewTheZoomIsAsItWas) {
  // A window of two picks below and left of the middle.
  const std::string window = "{Enter}" + Repeat("{Left}", 4) + Repeat("{Down}", 6) + "{Enter}";
  Session s;
  // The crosshair is put in the same corner for both pictures.
  RunOn(s, ListDrawing(1),
        window + kHome + "{shot zoomed}b{Enter}{Esc}{Esc}" + kHome + "{shot back}{Esc}");
  ASSERT_EQ(s.exit_code, 0) << s.err;
  Picture zoomed = s.Shot("zoomed"), back = s.Shot("back");
  ASSERT_TRUE(zoomed.ok && back.ok);
  EXPECT_TRUE(zoomed == back);
}

// From where the viewpoint dialog puts the arrow (on BACK) to the
// latitude box, the longitude box and EXIT, and from EXIT to FRNT (mouse
// counts: 1.5 dots across, 1 dot down each).
const std::string kToLatitude = MouseBy(20, 210);
const std::string kToLongitude = MouseBy(0, -30);
const std::string kToExit = MouseBy(0, 64);
const std::string kFromExitToFront = MouseBy(0, -112);

TEST(Camera, TypedAnglesAndPresetsGiveTheSameViews) {
  Session typed, wrapped, preset;
  // Latitude 0 and longitude -90 typed: the front view. 270 is -90 too.
  RunOn(typed, ListDrawing(1),
        "{shot plan}c" + kToLatitude + kPick + "0{Enter}" + kToLongitude + kPick + "-90{Enter}" +
            kToExit + kPick + "{shot view}{Esc}");
  RunOn(wrapped, ListDrawing(1),
        "c" + kToLatitude + kPick + "0{Enter}" + kToLongitude + kPick + "630{Enter}" + kToExit +
            kPick + "{shot view}{Esc}");
  // The latitude typed first, then the FRNT preset.
  RunOn(preset, ListDrawing(1),
        "c" + kToLatitude + kPick + "0{Enter}" + kToLongitude + kToExit + kFromExitToFront + kPick +
            "{shot view}{Esc}");
  for (Session* s : {&typed, &wrapped, &preset}) ASSERT_EQ(s->exit_code, 0) << s->err;
  EXPECT_FALSE(typed.Shot("view") == typed.Shot("plan"));
  EXPECT_TRUE(typed.Shot("view") == wrapped.Shot("view"));
  EXPECT_TRUE(typed.Shot("view") == preset.Shot("view"));
}

// FILES, from a viewer started by the file manager with both kinds listed:
// the slide in the second row, then the drawing in the first, which looks
// as it did at the start. The arrow starts over the third row.
TEST(Files, TheFileChoiceOpensASlideAndADrawingInTurn) {
  Session s;
  s.folder.Write("A.DWG", ListDrawing(1));
  vexlo_tools::SldWriter slide({.high_x = 639, .high_y = 349, .aspect = 1.5});
  slide.Colour(3);
  slide.Vector(0, 0, 639, 349);
  slide.Vector(0, 349, 639, 0);
  s.folder.Write("B.SLD", slide.Build());
  s.folder.MakeDir("shots");
  s.shots = s.folder.File("shots");
  vexlo_test::RunOptions options;
  options.keys =
      "f3{Enter}v{shot start}f{Up}{Enter}{shot slide}f{Up}{Up}{Enter}{shot drawing}{Esc}x";
  options.env["VEXLO_SCREEN_DIR"] = s.shots;
  options.env["VEXLO_DRIVES"] = "C=" + s.folder.path();
  options.cwd = s.folder.path();
  auto r = vexlo_test::RunProgram("vexloadi", {}, options);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err.find("giving Esc"), std::string::npos) << r.err;
  EXPECT_FALSE(s.Shot("start") == s.Shot("slide"));
  EXPECT_TRUE(s.Shot("start") == s.Shot("drawing"));
}

}  // namespace
}  // namespace viewer_test
