/*
 * Checks the clipping of integer lines to a rectangle whose edges count as inside. RegionCode says
 * which edges an end lies beyond; ClipLine rewrites both ends in place and returns 1 if part of
 * the line is left, 0 if none is. A table fixes exact results, rounding included, while random
 * lines over the 32-bit range are held only to general rules. The fixture is built anew for each
 * test, so a test may replace its rectangle.
 */
#include "common/clip.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>

namespace {

struct ClipCase {
  const char* what;
  int32_t in[4];
  // In the order the ends are given, before any swap. The bits add up: 1 left, 2 right, 4 below, 8
  // above, so 9 is left and above.
  uint16_t codes[2];  // RegionCode of each end before clipping
  int result;
  int32_t out[4];  // the line left when result is 1
};

class ClipTest : public testing::Test {
 protected:
  ClipRectangle clip{0, 0, 639, 349};
};

TEST_F(ClipTest, CutsLinesToTheRectangle) {
  // The expected numbers depend on which end a cut is measured from. For (-1, 5) to (2, 6) cut at
  // x = 0, measuring from the right end gives 6 + (0 - 2) * 1 / 3 = 6 - 0 = 6; from the left end
  // it would give 5.
  const ClipCase cases[] = {
      {"ends swapped", {700, 10, -100, 10}, {2, 1}, 1, {0, 10, 639, 10}},
      {"through the corner", {-10, -10, 10, 10}, {5, 0}, 1, {0, 0, 10, 10}},
      {"quotient truncated toward zero", {-1, 5, 2, 6}, {1, 0}, 1, {0, 6, 2, 6}},
      {"vertical", {100, -50, 100, 400}, {4, 8}, 1, {100, 0, 100, 349}},
      {"beyond the right edge", {650, 100, 700, 200}, {2, 2}, 0, {}},
      {"x edges first, then y", {-5, 400, 700, 300}, {9, 2}, 1, {352, 349, 639, 308}},
      {"a point inside", {5, 5, 5, 5}, {0, 0}, 1, {5, 5, 5, 5}},
      {"a point on the corner", {639, 349, 639, 349}, {0, 0}, 1, {639, 349, 639, 349}},
      {"on the lower edge", {0, 0, 639, 0}, {0, 0}, 1, {0, 0, 639, 0}},
      {"inside, reordered", {300, 20, 10, 200}, {0, 0}, 1, {10, 200, 300, 20}},
      {"misses the corner", {-100, 300, 100, 500}, {1, 8}, 0, {}},
      {"above and below", {-20, 600, 700, -300}, {9, 6}, 1, {181, 349, 460, 0}},
      {"from below the left edge", {-1, -1, 10, -1}, {5, 4}, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RegionCode(clip, c.in[0], c.in[1]), c.codes[0]);
    EXPECT_EQ(RegionCode(clip, c.in[2], c.in[3]), c.codes[1]);
    // ClipLine overwrites its arguments, so it gets copies and the table stays constant.
    int32_t x1 = c.in[0], y1 = c.in[1], x2 = c.in[2], y2 = c.in[3];
    ASSERT_EQ(ClipLine(clip, x1, y1, x2, y2), c.result);
    if (c.result == 1) {
      EXPECT_EQ(x1, c.out[0]);
      EXPECT_EQ(y1, c.out[1]);
      EXPECT_EQ(x2, c.out[2]);
      EXPECT_EQ(y2, c.out[3]);
    }
  }
}

TEST_F(ClipTest, RegionCodeBits) {
  clip = ClipRectangle{-10, -20, 10, 20};
  EXPECT_EQ(RegionCode(clip, 0, 0), 0);
  EXPECT_EQ(RegionCode(clip, -10, 20), 0);
  EXPECT_EQ(RegionCode(clip, -11, 0), kClipLeft);
  EXPECT_EQ(RegionCode(clip, 11, 0), kClipRight);
  EXPECT_EQ(RegionCode(clip, 0, -21), kClipBelow);
  EXPECT_EQ(RegionCode(clip, 0, 21), kClipAbove);
  // INT32_MAX - (-20) does not fit in 32 bits, so codes taken from 32-bit differences would fail
  // here.
  EXPECT_EQ(RegionCode(clip, INT32_MIN, INT32_MAX), kClipLeft | kClipAbove);
  EXPECT_EQ(RegionCode(clip, INT32_MAX, INT32_MIN), kClipRight | kClipBelow);
}

// An unused viewport's rectangle runs backwards (x0 = 2, x1 = -2); nothing
// is inside it, and a line across it must not divide by zero.
TEST_F(ClipTest, InvertedRectangleHoldsNothing) {
  clip = ClipRectangle{2, 2, -2, -2};
  int32_t x1 = -5, y1 = 0, x2 = 2, y2 = 0;
  // The ends share no x bit: -5 is only left of 2, and 2 is only right of -2.
  EXPECT_EQ(RegionCode(clip, x1, y1) & RegionCode(clip, x2, y2) & (kClipLeft | kClipRight), 0);
  EXPECT_EQ(ClipLine(clip, x1, y1, x2, y2), 0);
  x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  EXPECT_EQ(ClipLine(clip, x1, y1, x2, y2), 0);
}

// Ends anywhere in the 32-bit range: no overflow, and what is left lies in
// the rectangle.
TEST_F(ClipTest, FarEndsStayExactAndInside) {
  // y = x across the whole range: the differences alone overflow 32 bits.
  int32_t x1 = INT32_MIN, y1 = INT32_MIN, x2 = INT32_MAX, y2 = INT32_MAX;
  ASSERT_EQ(ClipLine(clip, x1, y1, x2, y2), 1);
  EXPECT_EQ(x1, 0);
  EXPECT_EQ(y1, 0);
  EXPECT_EQ(x2, 349);
  EXPECT_EQ(y2, 349);
  // y = -x - 1 passes just below the lower left corner.
  x1 = INT32_MIN, y1 = INT32_MAX, x2 = INT32_MAX, y2 = INT32_MIN;
  EXPECT_EQ(ClipLine(clip, x1, y1, x2, y2), 0);

  std::mt19937 random(1234);
  std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
  std::uniform_int_distribution<int32_t> near(-2000, 2000);
  std::bernoulli_distribution far(0.3);
  for (int i = 0; i < 20000; ++i) {
    // Each coordinate chooses its range separately, so one line can mix near and far values.
    auto pick = [&] { return far(random) ? any(random) : near(random); };
    int32_t ax = pick(), ay = pick(), bx = pick(), by = pick();
    if (RegionCode(clip, ax, ay) & RegionCode(clip, bx, by)) continue;
    int32_t cx1 = ax, cy1 = ay, cx2 = bx, cy2 = by;
    if (ClipLine(clip, cx1, cy1, cx2, cy2) == 0) continue;
    SCOPED_TRACE(testing::Message() << ax << ", " << ay << " - " << bx << ", " << by);
    EXPECT_EQ(RegionCode(clip, cx1, cy1), 0);
    EXPECT_EQ(RegionCode(clip, cx2, cy2), 0);
    // A line that is left runs from left to right, whichever way it was given.
    EXPECT_LE(cx1, cx2);
  }
}

}  // namespace
