#include "vexloadi/drawing/primitives.h"

#include "pc/pc.h"
#include "vexloadi/devices/display.h"
#include "vexloadi/drawing/entity_walk.h"
#include "vexloadi/drawing/frames.h"
#include "vexloadi/geometry/vector.h"
#include "vexloadi/geometry/view.h"
#include "vexloadi/geometry/viewports.h"

namespace vexloadi {

namespace {

constexpr double kGridStep = kTwoPi / 80.0;  // 4.5 degrees

// cos and sin of i * 4.5 degrees, in single precision as the chords need no
// more.
struct ArcTable {
  float cos[80];
  float sin[80];
  ArcTable() {
    for (int i = 0; i < 80; ++i) {
      cos[i] = float(std::cos(i * kGridStep));
      sin[i] = float(std::sin(i * kGridStep));
    }
  }
};
const ArcTable kArcTable;

DevicePoint Add(const DevicePoint& a, const DevicePoint& b, const DevicePoint& minus) {
  return {a.x + (b.x - minus.x), a.y + (b.y - minus.y)};
}

}  // namespace

DevicePoint MapViewPoint(double x, double y) {
  const Viewport& v = CurrentViewport();
  return {v.scale_x * x - v.offset_x, v.scale_y * y - v.offset_y};
}

DevicePoint ChainPoint(double x, double y, double z, WalkMode mode, bool entity_coords) {
  if (entity_coords && Entity.has_extrusion) {
    Point3 p{x, y, z};
    EntityToWorld(p, p, Entity.extrusion);
    x = p.x;
    y = p.y;
    z = p.z;
  }
  if (mode != WalkMode::kDrawing) BlockToWorld(&x, &y, &z);
  if (CurrentView.View3DActive) ProjectPoint(x, y, z);
  return MapViewPoint(x, y);
}

void EmitVector(const DevicePoint& a, const DevicePoint& b, int16_t c) {
  if (Display.LineOutput == nullptr || Walk.vectors_left == 0) return;
  --Walk.vectors_left;
  Display.LineOutput(TruncateToInt32(a.x), TruncateToInt32(a.y), TruncateToInt32(b.x),
                     TruncateToInt32(b.y), c);
}

void DrawSegment(int16_t c, double x1, double y1, double x2, double y2, WalkMode mode) {
  double tx = x1, ty = y1, tz = Entity.z1;
  if (Entity.has_thickness) {
    if (Entity.has_extrusion) {
      Point3 v{0.0, 0.0, Entity.thickness};
      EntityToWorld(v, v, Entity.extrusion);
      tx = x1 + v.x;
      ty = y1 + v.y;
      tz = Entity.z1 + v.z;
    } else {
      tz = Entity.z1 + Entity.thickness;
    }
  }
  if (mode != WalkMode::kDrawing) {
    BlockToWorld(&x1, &y1, &Entity.z1);
    BlockToWorld(&x2, &y2, &Entity.z2);
  }
  double z1 = Entity.z1, z2 = Entity.z2;
  if (CurrentView.View3DActive) {
    ProjectPoint(x1, y1, z1);
    ProjectPoint(x2, y2, z2);
  }
  DevicePoint p1 = MapViewPoint(x1, y1), p2 = MapViewPoint(x2, y2);
  EmitVector(p1, p2, c);
  if (Entity.has_thickness) {
    DevicePoint t = ChainPoint(tx, ty, tz, mode, false);
    EmitVector(p1, t, c);
    DevicePoint t2 = Add(p2, t, p1);
    EmitVector(p2, t2, c);
    EmitVector(t, t2, c);
  }
}

void DrawViewSegment(int16_t c, double x1, double y1, double x2, double y2) {
  EmitVector(MapViewPoint(x1, y1), MapViewPoint(x2, y2), c);
}

bool HullBeyondViewport(const DevicePoint* points, int count) {
  if (Display.LineOutput != &DrawLine || count <= 0) return false;
  double min_x = points[0].x, max_x = points[0].x, min_y = points[0].y, max_y = points[0].y;
  for (int i = 0; i < count; ++i) {
    const DevicePoint& q = points[i];
    if (!std::isfinite(q.x) || !std::isfinite(q.y)) return false;
    min_x = std::min(min_x, q.x);
    max_x = std::max(max_x, q.x);
    min_y = std::min(min_y, q.y);
    max_y = std::max(max_y, q.y);
  }
  // A dot for the truncation of the ends, and room for the rounding of the
  // chain at large coordinates.
  const double margin =
      1.0 + 1e-9 * (std::fabs(min_x) + std::fabs(max_x) + std::fabs(min_y) + std::fabs(max_y));
  const Viewport& v = CurrentViewport();
  return max_x < v.x0 - margin || min_x > v.x1 + margin || max_y < v.y0 - margin ||
         min_y > v.y1 + margin;
}

namespace {

// Whether every chord of an arc would be refused by the screen's clipper:
// the arc lies inside the hull of the mapped corners of its square (at the
// elevation and, with a thickness, at the top).
bool ArcBeyondViewport(double cx, double cy, double r, double z, bool thick, WalkMode mode) {
  if (Display.LineOutput != &DrawLine) return false;
  DevicePoint corners[8];
  int n = 0;
  for (int level = 0; level < (thick ? 2 : 1); ++level) {
    const double zz = level == 0 ? z : z + Entity.thickness;
    for (int corner = 0; corner < 4; ++corner)
      corners[n++] =
          ChainPoint(cx + ((corner & 1) ? r : -r), cy + ((corner & 2) ? r : -r), zz, mode, true);
  }
  return HullBeyondViewport(corners, n);
}

}  // namespace

void DrawArc(int16_t c, double cx, double cy, double r, double s, double w, WalkMode mode) {
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r) || !std::isfinite(s) ||
      !std::isfinite(w)) {
    return;
  }
  // No arc turns more than once; a start far out is the same angle nearer
  // zero (this keeps the grid indices small).
  if (w > kTwoPi) w = kTwoPi;
  if (w < 0.0) w = 0.0;
  if (std::fabs(s) > 2.0 * kTwoPi) s = std::fmod(s, kTwoPi);

  const double rho = CurrentViewport().scale_x * r;
  double step;
  int k;
  if (rho < 5.0) {
    step = kTwoPi / 5.0, k = 16;
  } else if (rho < 20.0) {
    step = kTwoPi / 10.0, k = 8;
  } else if (rho < 50.0) {
    step = kTwoPi / 20.0, k = 4;
  } else if (rho < 300.0) {
    step = kTwoPi / 40.0, k = 2;
  } else {
    step = kTwoPi / 80.0, k = 1;
  }
  const int i0 = int(std::trunc((s / step + 1.0) * k));
  const int i1 = int(std::trunc(((s + w) / step) * k));
  const double z = Entity.elevation;
  const bool thick = Entity.has_thickness;
  // An arc of many chords wholly off the viewport (a zoomed-in view) costs
  // its square's corners instead of its chords.
  if ((i1 - i0) / k > 8 && ArcBeyondViewport(cx, cy, r, z, thick, mode)) return;

  DevicePoint p = ChainPoint(cx + r * std::cos(s), cy + r * std::sin(s), z, mode, true);
  DevicePoint t;
  if (thick)
    t = ChainPoint(cx + r * std::cos(s), cy + r * std::sin(s), z + Entity.thickness, mode, true);
  for (int i = i0; i <= i1; i += k) {
    int index = ((i % 80) + 80) % 80;
    DevicePoint q =
        ChainPoint(cx + r * kArcTable.cos[index], cy + r * kArcTable.sin[index], z, mode, true);
    EmitVector(p, q, c);
    if (thick) {
      EmitVector(p, t, c);
      DevicePoint t2 = Add(t, q, p);
      EmitVector(t, t2, c);
      t = t2;
    }
    p = q;
  }
  DevicePoint e = ChainPoint(cx + r * std::cos(s + w), cy + r * std::sin(s + w), z, mode, true);
  EmitVector(p, e, c);
  if (thick) {
    EmitVector(p, t, c);
    DevicePoint t2 = Add(t, e, p);
    EmitVector(t, t2, c);
    EmitVector(e, t2, c);
  }
}

void DrawQuad(int16_t c, double x1, double y1, double x2, double y2, double x3, double y3,
              double x4, double y4, WalkMode mode) {
  const double z = Entity.elevation;
  DevicePoint p1 = ChainPoint(x1, y1, z, mode, true);
  DevicePoint p2 = ChainPoint(x2, y2, z, mode, true);
  DevicePoint p3 = ChainPoint(x3, y3, z, mode, true);
  DevicePoint p4 = ChainPoint(x4, y4, z, mode, true);
  EmitVector(p1, p2, c);
  EmitVector(p2, p4, c);
  EmitVector(p4, p3, c);
  EmitVector(p3, p1, c);
  if (Entity.has_thickness) {
    DevicePoint t1 = ChainPoint(x1, y1, z + Entity.thickness, mode, true);
    EmitVector(p1, t1, c);
    DevicePoint t2 = Add(p2, t1, p1);
    EmitVector(t1, t2, c);
    EmitVector(p2, t2, c);
    DevicePoint t4 = Add(p4, t2, p2);
    EmitVector(t2, t4, c);
    EmitVector(p4, t4, c);
    DevicePoint t3 = Add(p3, t4, p4);
    EmitVector(t4, t3, c);
    EmitVector(p3, t3, c);
    DevicePoint t1_again = Add(p1, t3, p3);
    EmitVector(t3, t1_again, c);
  }
}

void DrawPolySegment(int16_t c, double x1, double y1, double x2, double y2, double b,
                     WalkMode mode) {
  if (b == 0.0 || !std::isfinite(b)) {
    if (Entity.has_extrusion) {
      Point3 a{x1, y1, Entity.z1}, e{x2, y2, Entity.z2};
      EntityToWorld(a, a, Entity.extrusion);
      EntityToWorld(e, e, Entity.extrusion);
      x1 = a.x, y1 = a.y, Entity.z1 = a.z;
      x2 = e.x, y2 = e.y, Entity.z2 = e.z;
    }
    DrawSegment(c, x1, y1, x2, y2, mode);
    return;
  }
  const double a = 2.0 * std::atan(std::fabs(b));
  const double dx = x2 - x1, dy = y2 - y1;
  const double d = std::sqrt(dx * dx + dy * dy);
  const double beta = kHalfPi - a;
  const double r = (d / 2.0) / std::cos(beta);
  if (!(r > 0.0)) return;
  double ratio = dx / d;
  if (ratio > 1.0) ratio = 1.0;
  if (ratio < -1.0) ratio = -1.0;
  double phi = std::acos(ratio);
  if (y2 < y1) phi = kTwoPi - phi;
  double gamma, start;
  if (b > 0.0) {
    gamma = phi + beta;
    start = kPi + gamma;
  } else {
    gamma = phi - beta;
    start = phi + beta;
  }
  DrawArc(c, x1 + r * std::cos(gamma), y1 + r * std::sin(gamma), r, start, 2.0 * a, mode);
}

}  // namespace vexloadi
