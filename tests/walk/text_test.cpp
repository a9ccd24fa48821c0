// Text with the stroke font: sizes, advances, the %% sequences, mirroring.
#include "tests/walk/walk_fixture.h"

namespace walk_test {
namespace {

// Writes a one-text drawing, runs it through the fixture's Draw and checks the captured vectors,
// mostly against those of another string or setting. The text stands at the origin with no view
// offset, so mirroring, widening and turning show up directly as changed signs, doubled values or
// swapped axes. Vectors come in glyph order, which lets the tests pair them by index.
class Text : public Walk {
 protected:
  // At the default height of 6 a font unit is one drawing unit, and the scale of 100 makes that
  // 100 dots, so truncation stays small beside the shapes.
  std::vector<Vec> DrawText(const std::string& text, double height = 6,
                            vexlo_tools::DwgTextOptions o = {}, vexlo_tools::DwgCommon c = {}) {
    DwgWriter w("AC1009");
    w.Text({0, 0}, height, text, c, o);
    return Draw(w.Build(), 100.0);
  }
  static int32_t MinX(const std::vector<Vec>& v) {
    int32_t m = INT32_MAX;
    for (const Vec& x : v) m = std::min({m, x.x1, x.x2});
    return m;
  }
  static int32_t MaxX(const std::vector<Vec>& v) {
    int32_t m = INT32_MIN;
    for (const Vec& x : v) m = std::max({m, x.x1, x.x2});
    return m;
  }
  // Needs at least one vector, since lo and hi start at opposite ends of the range.
  static int32_t Height(const std::vector<Vec>& v) {
    int32_t lo = INT32_MAX, hi = INT32_MIN;
    for (const Vec& x : v) lo = std::min({lo, x.y1, x.y2}), hi = std::max({hi, x.y1, x.y2});
    return hi - lo;
  }
};

TEST_F(Text, CapitalsAreTheTextHeightAndAdvancesFollowTheFont) {
  EXPECT_EQ(Height(DrawText("E", 6)), 600);
  // "A" advances (4 + 2) units of height / 6: at height 1.2 that is 1.2.
  auto one = DrawText("A", 1.2), two = DrawText("AA", 1.2);
  // The second "A" begins at index one.size(), so the difference of the two first points is the
  // advance: 1.2 units at 100 dots, or 120.
  ASSERT_EQ(two.size(), 2 * one.size());
  EXPECT_NEAR(two[one.size()].x1 - one[0].x1, 120, 1);
}

// Strings of any length are drawn whole, every glyph as the one before it.
TEST_F(Text, LongStringsAreDrawnWhole) {
  const auto one = DrawText("E", 0.05);
  ASSERT_FALSE(one.empty());
  // 255 and 256 lie on either side of what a one-byte length can hold.
  for (const size_t n : {255u, 256u, 1000u}) {
    const auto many = DrawText(std::string(n, 'E'), 0.05);
    ASSERT_EQ(many.size(), n * one.size()) << n;
    // Each "E" advances 0.05 units, or 5 dots, so the last of 256 starts 1275 dots along.
    EXPECT_NEAR(many[(n - 1) * one.size()].x1 - many[0].x1, (n - 1) * 5, 2) << n;
  }
}

TEST_F(Text, WidthFactorWidensNotHeightens) {
  auto normal = DrawText("AB", 6), wide = DrawText("AB", 6, {.width_factor = 2.0});
  EXPECT_EQ(Height(wide), Height(normal));
  EXPECT_NEAR(MaxX(wide), 2 * MaxX(normal), 1);
}

TEST_F(Text, PercentSequences) {
  struct Row {
    std::string text, same_as;
  };
  // A number takes at most three digits: "%%0651" is code 65, an "A", and then a "1". Codes
  // without a glyph still advance like a space, or the "X" after them would not match. "%%u" and
  // "%%o" swallow their letter, while "%%x" keeps it.
  const Row rows[] = {
      {"%%d", "\x7f"},  {"%%D", "\x7f"}, {"%%c", "\x81"},  {"%%p", "\x80"}, {"%%%", "%"},
      {"%%065", "A"},   {"%%65B", "AB"}, {"%%255X", " X"}, {"%%10X", " X"}, {"%%uX", " X"},
      {"%%oX", " X"},   {"%%x", " x"},   {"A%%", "A "},    {"\x01X", " X"}, {"\xa0X", " X"},
      {"%%0651", "A1"}, {"50%", "50%"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(DrawText(r.text), DrawText(r.same_as)) << r.text;
  }
}

TEST_F(Text, MirroredText) {
  auto normal = DrawText("AB");
  auto backwards = DrawText("AB", 6, {.generation = 2});
  ASSERT_EQ(backwards.size(), normal.size());
  for (size_t i = 0; i < normal.size(); ++i) {
    EXPECT_NEAR(backwards[i].x1, -normal[i].x1, 1);
    EXPECT_EQ(backwards[i].y1, normal[i].y1);
  }
  EXPECT_LE(MaxX(backwards), 0);
  auto upside_down = DrawText("AB", 6, {.generation = 4});
  for (size_t i = 0; i < normal.size(); ++i) EXPECT_NEAR(upside_down[i].y1, -normal[i].y1, 1);
  // Flags 3 are not a mirror value.
  EXPECT_EQ(DrawText("AB", 6, {.generation = 3}), normal);
}

TEST_F(Text, RotationTurnsTheStringAboutItsInsertionPoint) {
  // A quarter turn takes (x, y) to (-y, x): a point at (0, 600) lands at (-600, 0).
  auto turned = DrawText("AB", 6, {.rotation = 3.141592653589793 / 2});
  auto normal = DrawText("AB");
  ASSERT_EQ(turned.size(), normal.size());
  for (size_t i = 0; i < normal.size(); ++i) {
    EXPECT_NEAR(turned[i].x1, -normal[i].y1, 1);
    EXPECT_NEAR(turned[i].y1, normal[i].x1, 1);
  }
}

TEST_F(Text, ThicknessDrawsTheSidesOfEveryStroke) {
  auto flat = DrawText("L");
  auto thick = DrawText("L", 6, {}, {.thickness = 1.0});
  // "L": a stroke and a draw-to; each gains three side vectors.
  EXPECT_EQ(thick.size(), flat.size() * 4);
}

}  // namespace
}  // namespace walk_test
