// Vectors and transforms in double precision.
//
// Results go through the first argument. Where an output may be the same
// object as an input, the operation reads all of its inputs before it writes.
// Nothing here allocates, keeps state or reports errors.
#pragma once

#include "pc/pc.h"

namespace vexloadi {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kHalfPi = 1.5707963267948966;

struct Point3 {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

// Row by row: m[r][c] is row r, column c. Used with column vectors, so column
// 3 is the translation; row 3 stays (0, 0, 0, 1).
struct Matrix4 {
  double m[4][4] = {};
};

// The arbitrary axis algorithm switches from world Z to world Y once both
// horizontal components of the extrusion are below this.
constexpr double kArbitraryAxisThreshold = 1.0 / 64.0;

// An extrusion whose components add up (in magnitude) to less than this, or
// that is not finite, comes from a broken file; it is taken as (0, 0, 1).
constexpr double kDegenerateExtrusion = 1e-12;

// out = a x b; out may be a or b.
void Cross(Point3& out, const Point3& a, const Point3& b);
// out = v * s; out may be v.
void ScaleVector(Point3& out, const Point3& v, double s);
double VectorLength(const Point3& v);
// out = v / |v|; out may be v. A vector too short to scale to unit length
// (zero, or so short that its squared length underflows) is returned as it is.
void Normalize(Point3& out, const Point3& v);
void CopyVector(Point3& dst, const Point3& src);

void SetIdentity(Matrix4& m);
// The identity with columns 0, 1 and 2 replaced by a, b and c.
void SetAxes(Matrix4& m, double ax, double ay, double az, double bx, double by, double bz,
             double cx, double cy, double cz);

// The x axis of the entity coordinate system whose z axis is n; out may be n.
void ArbitraryXAxis(Point3& out, const Point3& n);
// Carries entity coordinates to world coordinates for the extrusion n. n is
// used as given, not normalised, so its length scales entity z.
void BuildEntityMatrix(Matrix4& m, const Point3& n);
// out = p carried from the entity coordinate system of extrusion n into world
// coordinates; out may be p or n.
void EntityToWorld(Point3& out, const Point3& p, const Point3& n);
// out = m p, the product EntityToWorld takes with the matrix it builds; out
// may be p. Points of one extrusion can share one BuildEntityMatrix.
inline void TransformPoint(Point3& out, const Matrix4& m, const Point3& p) {
  const double t0 = m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3];
  const double t1 = m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3];
  const double t2 = m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z + m.m[2][3];
  out.x = t0;
  out.y = t1;
  out.z = t2;
}

// A double as a 32-bit integer, truncated toward zero. Doubles out of a
// broken drawing can be anything: values beyond the range are held at its
// ends, and NaN becomes 0.
inline int32_t TruncateToInt32(double v) {
  // Most values are well inside: one test for them.
  if (std::fabs(v) < 2147483647.0) return int32_t(v);
  if (v != v) return 0;
  if (!(v > -2147483648.0)) return INT32_MIN;
  if (!(v < 2147483647.0)) return INT32_MAX;
  return int32_t(v);
}

}  // namespace vexloadi
