#include "vexloadi/geometry/vector.h"

#include "pc/pc.h"

namespace vexloadi {

namespace {

constexpr Point3 kWorldY{0.0, 1.0, 0.0};
constexpr Point3 kWorldZ{0.0, 0.0, 1.0};

// Drawings can carry a zero or garbage extrusion; drawing such an entity as
// if it lay in the XY plane keeps it visible instead of collapsing it to a
// point or spreading NaNs into the device coordinates.
bool IsDegenerateExtrusion(const Point3& n) {
  const double sum = std::fabs(n.x) + std::fabs(n.y) + std::fabs(n.z);
  return !(sum >= kDegenerateExtrusion) || !std::isfinite(sum);
}

}  // namespace

void Cross(Point3& out, const Point3& a, const Point3& b) {
  const Point3 t{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  out = t;
}

void ScaleVector(Point3& out, const Point3& v, double s) {
  out.x = v.x * s;
  out.y = v.y * s;
  out.z = v.z * s;
}

double VectorLength(const Point3& v) {
  return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

void Normalize(Point3& out, const Point3& v) {
  const double k = 1.0 / VectorLength(v);
  if (!std::isfinite(k)) {
    // No direction to keep: leave it as it is rather than make NaNs.
    out = v;
    return;
  }
  ScaleVector(out, v, k);
}

void CopyVector(Point3& dst, const Point3& src) {
  dst = src;
}

void SetIdentity(Matrix4& m) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) m.m[i][j] = i == j ? 1.0 : 0.0;
  }
}

void SetAxes(Matrix4& m, double ax, double ay, double az, double bx, double by, double bz,
             double cx, double cy, double cz) {
  SetIdentity(m);
  m.m[0][0] = ax;
  m.m[1][0] = ay;
  m.m[2][0] = az;
  m.m[0][1] = bx;
  m.m[1][1] = by;
  m.m[2][1] = bz;
  m.m[0][2] = cx;
  m.m[1][2] = cy;
  m.m[2][2] = cz;
}

void ArbitraryXAxis(Point3& out, const Point3& n) {
  // Exactly 1/64 is not small: the comparisons are strict.
  if (std::fabs(n.x) < kArbitraryAxisThreshold && std::fabs(n.y) < kArbitraryAxisThreshold) {
    Cross(out, kWorldY, n);
  } else {
    Cross(out, kWorldZ, n);
  }
  Normalize(out, out);
}

void BuildEntityMatrix(Matrix4& m, const Point3& n) {
  Point3 axis_z = n;
  if (IsDegenerateExtrusion(axis_z)) axis_z = kWorldZ;
  Point3 axis_x;
  ArbitraryXAxis(axis_x, axis_z);
  Point3 axis_y;
  Cross(axis_y, axis_z, axis_x);
  Normalize(axis_y, axis_y);
  SetAxes(m, axis_x.x, axis_x.y, axis_x.z, axis_y.x, axis_y.y, axis_y.z, axis_z.x, axis_z.y,
          axis_z.z);
}

void EntityToWorld(Point3& out, const Point3& p, const Point3& n) {
  Matrix4 m;
  BuildEntityMatrix(m, n);
  TransformPoint(out, m, p);
}

}  // namespace vexloadi
