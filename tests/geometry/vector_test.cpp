/*
 * Checks the axes built from an extrusion direction, the transform that carries entity points into
 * the world with them, and the vector helpers beneath. Tables compare results with hand-worked
 * points, while the matrix test checks properties that hold for a tilted direction. The rest
 * covers degenerate input and calls whose output is also an input.
 */
#include "vexloadi/geometry/vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vexloadi;

namespace {

constexpr double kEps = 1e-12;

void ExpectNear(const Point3& actual, const Point3& expected, double eps = kEps) {
  EXPECT_NEAR(actual.x, expected.x, eps);
  EXPECT_NEAR(actual.y, expected.y, eps);
  EXPECT_NEAR(actual.z, expected.z, eps);
}

struct AxisCase {
  const char* what;
  Point3 n;
  Point3 axis_x;
};

// Which world axis the x axis is built from, around the 1/64 threshold.
TEST(ArbitraryXAxis, ThresholdSelectsTheWorldAxis) {
  // World Y cross (0.01, 0.01, 1) is (1, 0, -0.01), and s is one over its length.
  const double s = std::sqrt(1.0 / (1.0 + 0.01 * 0.01));
  // 1/64 is exact in binary, so 0.015625 tests equality itself: it must take world Z, and Z cross
  // n = (0, 0.015625, 0) gives (0, 1, 0).
  const AxisCase cases[] = {
      {"plan", {0, 0, 1}, {1, 0, 0}},
      {"plan from below", {0, 0, -1}, {-1, 0, 0}},
      {"along x", {1, 0, 0}, {0, 1, 0}},
      {"x exactly at the threshold", {0.015625, 0, 0.5}, {0, 1, 0}},
      {"-x exactly at the threshold", {-0.015625, 0, 0.5}, {0, -1, 0}},
      {"y exactly at the threshold", {0, 0.015625, 0.5}, {-1, 0, 0}},
      {"both below the threshold", {0.01, 0.01, 1}, {s, 0, -0.01 * s}},
      {"just below the threshold",
       {0.0156249, 0, 1},
       {1 / std::hypot(1, 0.0156249), 0, -0.0156249 / std::hypot(1, 0.0156249)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Point3 out;
    ArbitraryXAxis(out, c.n);
    ExpectNear(out, c.axis_x);
  }
}

struct TransformCase {
  const char* what;
  Point3 n;
  Point3 p;
  Point3 world;
};

TEST(EntityToWorld, CarriesEntityPointsIntoTheWorld) {
  // The world point is p.x and p.y times the entity axes plus p.z times n. For n = (1, 0, 0) the
  // axes are (0, 1, 0) and (0, 0, 1), so (3, -4, 5) goes to (5, 3, -4).
  const TransformCase cases[] = {
      {"plan leaves the point", {0, 0, 1}, {3, -4, 5}, {3, -4, 5}},
      {"from below mirrors x and z", {0, 0, -1}, {3, -4, 5}, {-3, -4, -5}},
      {"along x rotates the axes", {1, 0, 0}, {3, -4, 5}, {5, 3, -4}},
      {"a long extrusion scales z", {0, 0, 2}, {3, -4, 5}, {3, -4, 10}},
      {"along -y", {0, -1, 0}, {1, 2, 3}, {1, -3, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Point3 out;
    EntityToWorld(out, c.p, c.n);
    ExpectNear(out, c.world);
  }
}

TEST(EntityToWorld, MatrixColumnsAreTheEntityAxes) {
  // Its squared length is 0.999956, so a normalised third column would differ from n by more than
  // kEps.
  const Point3 n{0.3, -0.4, 0.866};
  Matrix4 m;
  BuildEntityMatrix(m, n);
  const Point3 ax{m.m[0][0], m.m[1][0], m.m[2][0]};
  const Point3 ay{m.m[0][1], m.m[1][1], m.m[2][1]};
  const Point3 az{m.m[0][2], m.m[1][2], m.m[2][2]};
  ExpectNear(az, n);  // used as given, not normalised
  EXPECT_NEAR(VectorLength(ax), 1.0, kEps);
  EXPECT_NEAR(VectorLength(ay), 1.0, kEps);
  EXPECT_NEAR(ax.x * ay.x + ax.y * ay.y + ax.z * ay.z, 0.0, kEps);
  EXPECT_NEAR(ax.x * n.x + ax.y * n.y + ax.z * n.z, 0.0, kEps);
  // Right-handed: x cross y points along the extrusion.
  Point3 z;
  Cross(z, ax, ay);
  EXPECT_GT(z.x * n.x + z.y * n.y + z.z * n.z, 0.0);
  // Translation column and row 3 stay those of the identity.
  for (int r = 0; r < 3; ++r) EXPECT_EQ(m.m[r][3], 0.0);
  EXPECT_EQ(m.m[3][0], 0.0);
  EXPECT_EQ(m.m[3][1], 0.0);
  EXPECT_EQ(m.m[3][2], 0.0);
  EXPECT_EQ(m.m[3][3], 1.0);
}

TEST(EntityToWorld, BrokenExtrusionIsTakenAsPlan) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Point3 broken[] = {{0, 0, 0},   {1e-13, 0, 0}, {0, 1e-300, 0},
                           {nan, 0, 1}, {0, inf, 0},   {5e-324, 0, 0}};
  for (const auto& n : broken) {
    SCOPED_TRACE(testing::Message() << n.x << ", " << n.y << ", " << n.z);
    Point3 out;
    EntityToWorld(out, Point3{3, -4, 5}, n);
    EXPECT_EQ(out.x, 3);
    EXPECT_EQ(out.y, -4);
    EXPECT_EQ(out.z, 5);
  }
}

TEST(Normalize, ZeroAndUnderflowingVectorsComeBackUnchanged) {
  const Point3 cases[] = {{0, 0, 0}, {5e-324, 0, 0}, {0, -1e-300, 0}};
  for (const auto& v : cases) {
    Point3 out{9, 9, 9};
    Normalize(out, v);
    EXPECT_EQ(out.x, v.x);
    EXPECT_EQ(out.y, v.y);
    EXPECT_EQ(out.z, v.z);
  }
  // The square of 1e-150 still fits in a double, so this one has a usable length; the square of
  // 1e-300 underflows to 0.
  Point3 tiny{1e-150, 0, 0};
  Normalize(tiny, tiny);
  ExpectNear(tiny, {1, 0, 0});
}

TEST(Vector, OutputsMayAliasInputs) {
  const Point3 a{1, 2, 3};
  const Point3 b{-4, 5, 0.5};
  Point3 expected;
  Cross(expected, a, b);
  Point3 into_a = a;
  // Storing x too early would spoil y, which is 3 * -4 - 1 * 0.5 = -12.5: with the new x of -14 in
  // place of 1 it would come to -5.
  Cross(into_a, into_a, b);
  ExpectNear(into_a, expected, 0);
  Point3 into_b = b;
  Cross(into_b, a, into_b);
  ExpectNear(into_b, expected, 0);

  Normalize(expected, a);
  Point3 v = a;
  Normalize(v, v);
  ExpectNear(v, expected, 0);
  EXPECT_NEAR(VectorLength(v), 1.0, kEps);

  ScaleVector(expected, a, -2.5);
  v = a;
  ScaleVector(v, v, -2.5);
  ExpectNear(v, expected, 0);

  const Point3 n{0.6, 0, 0.8};
  EntityToWorld(expected, a, n);
  v = a;
  EntityToWorld(v, v, n);
  ExpectNear(v, expected, 0);
  Point3 n_out = n;
  // The output is the extrusion itself here, so n must be fully used before the result is stored.
  EntityToWorld(n_out, a, n_out);
  ExpectNear(n_out, expected, 0);
}

}  // namespace
