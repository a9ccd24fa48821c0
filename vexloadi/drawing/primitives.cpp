#include "vexloadi/drawing/primitives.h"

#include "pc/pc.h"
#include "vexloadi/devices/display.h"
#include "vexloadi/drawing/entity_walk.h"
#include "vexloadi/drawing/frames.h"
#include "vexloadi/geometry/angles.h"
#include "vexloadi/geometry/vector.h"
#include "vexloadi/geometry/view.h"
#include "vexloadi/geometry/viewports.h"

namespace vexloadi {

namespace {

constexpr double kGridStep = kTwoPi / 80.0;  // 4.5 degrees

// Two doubles taken through the same steps at once, an x and a y: a packed
// add, subtract or multiply rounds each of its two values as the single one
// does.
using XY = double __attribute__((vector_size(16)));

// cos and sin of i * 4.5 degrees, in single precision as the chords need no
// more; each is kept as the double it widens to in the chord's arithmetic,
// the cosine first.
struct ArcTable {
  XY cos_sin[80];
  ArcTable() {
    for (int i = 0; i < 80; ++i)
      cos_sin[i] = XY{float(std::cos(i * kGridStep)), float(std::sin(i * kGridStep))};
  }
};
const ArcTable kArcTable;

// Carries a by the device-space step from minus to b. The map to device dots is affine, so a
// parallel edge of a thick entity needs no second trip through the transforms.
DevicePoint Add(const DevicePoint& a, const DevicePoint& b, const DevicePoint& minus) {
  return {a.x + (b.x - minus.x), a.y + (b.y - minus.y)};
}

}  // namespace

void PointChain::BuildExtrusion() {
  extruded_ = true;
  BuildEntityMatrix(*new (&entity_matrix_.m) Matrix4, Entity.extrusion);
}

namespace {

// The magnitudes of m p, for magnitudes p of the point.
Point3 MatrixMagnitudes(const Matrix4& m, const Point3& p) {
  Point3 out;
  double* o[3] = {&out.x, &out.y, &out.z};
  for (int i = 0; i < 3; ++i)
    *o[i] = std::fabs(m.m[i][0]) * p.x + std::fabs(m.m[i][1]) * p.y + std::fabs(m.m[i][2]) * p.z +
            std::fabs(m.m[i][3]);
  return out;
}

}  // namespace

DevicePoint PointChain::Magnitudes(double ax, double ay, double az) const {
  Point3 p{ax, ay, az};
  if (extruded_) p = MatrixMagnitudes(entity_matrix_.m, p);
  if (frame_ != nullptr) {
    p = {p.x + std::fabs(frame_->offset[0]), p.y + std::fabs(frame_->offset[1]),
         p.z + std::fabs(frame_->offset[2])};
    for (const InsertFrame* f = frame_->first_transforming; f != nullptr;
         f = f->next_transforming) {
      const Point3 origin{std::fabs(f->origin[0]), std::fabs(f->origin[1]),
                          std::fabs(f->origin[2])};
      p = {p.x + origin.x, p.y + origin.y, p.z + origin.z};
      if (f->scaled)
        p = {p.x * std::fabs(f->scale_x), p.y * std::fabs(f->scale_y), p.z * std::fabs(f->scale_z)};
      if (f->rotated) {
        const double c = std::fabs(f->cos), s = std::fabs(f->sin);
        p = {p.x * c + p.y * s, p.x * s + p.y * c, p.z};
      }
      if (f->has_extrusion) p = MatrixMagnitudes(f->extrusion_matrix, p);
      p = {p.x + origin.x, p.y + origin.y, p.z + origin.z};
    }
  }
  if (view_3d_) {
    const auto& m = CurrentView.ViewMatrix;
    double v[3];
    for (int j = 0; j < 3; ++j)
      v[j] = p.x * std::fabs(m[0][j]) + p.y * std::fabs(m[1][j]) + p.z * std::fabs(m[2][j]) +
             std::fabs(m[3][j]);
    p.x = v[0] + v[2] * std::fabs(CurrentView.shear_x);
    p.y = v[1] + v[2] * std::fabs(CurrentView.shear_y);
  }
  return {std::fabs(scale_x_) * p.x + std::fabs(offset_x_),
          std::fabs(scale_y_) * p.y + std::fabs(offset_y_)};
}

Point3 PointChain::EntityPointToWorld(const Point3& p) const {
  Point3 out;
  TransformPoint(out, entity_matrix_.m, p);
  return out;
}

namespace {

// Hands a segment's vector to the line output hook. On the screen, a vector
// whose ends lie a dot or more beyond one edge of the current viewport is
// counted as the hook would have counted it and goes no further: the
// truncation is monotone and keeps whole numbers, so both ends truncate
// beyond that edge, and the clipper, which takes the same region codes
// (left and below first), would refuse the vector whole. Ends that are not
// finite fail every test and go on.
inline void EmitSegmentVector(const DevicePoint& a, const DevicePoint& b, int16_t c) {
  if (Display.LineOutput == &DrawLine) {
    const Viewport& v = CurrentViewport();
    const double left = v.x0 - 1.0, right = std::max(v.x0, v.x1) + 1.0;
    const double bottom = v.y0 - 1.0, top = std::max(v.y0, v.y1) + 1.0;
    if ((a.x < left && b.x < left) || (a.x > right && b.x > right) ||
        (a.y < bottom && b.y < bottom) || (a.y > top && b.y > top)) {
      if (Walk.vectors_left != 0) --Walk.vectors_left;
      return;
    }
  }
  EmitVector(a, b, c);
}

// A segment with thickness: its top is found before the frames move the
// ends.
[[gnu::noinline]] void DrawThickSegment(int16_t c, double x1, double y1, double x2, double y2,
                                        WalkMode mode) {
  double tx = x1, ty = y1, tz = Entity.z1 + Entity.thickness;
  if (Entity.has_extrusion) {
    Point3 v{0.0, 0.0, Entity.thickness};
    EntityToWorld(v, v, Entity.extrusion);
    tx = x1 + v.x;
    ty = y1 + v.y;
    tz = Entity.z1 + v.z;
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
  const DevicePoint p1 = MapViewPoint(x1, y1), p2 = MapViewPoint(x2, y2);
  EmitSegmentVector(p1, p2, c);
  const DevicePoint t = ChainPoint(tx, ty, tz, mode, false);
  EmitSegmentVector(p1, t, c);
  const DevicePoint t2 = Add(p2, t, p1);
  EmitSegmentVector(p2, t2, c);
  EmitSegmentVector(t, t2, c);
}

}  // namespace

void DrawSegment(int16_t c, double x1, double y1, double x2, double y2, WalkMode mode) {
  if (Entity.has_thickness) {
    DrawThickSegment(c, x1, y1, x2, y2, mode);
    return;
  }
  if (mode != WalkMode::kDrawing) {
    BlockToWorld(&x1, &y1, &Entity.z1);
    BlockToWorld(&x2, &y2, &Entity.z2);
  }
  if (CurrentView.View3DActive) {
    double z1 = Entity.z1, z2 = Entity.z2;
    ProjectPoint(x1, y1, z1);
    ProjectPoint(x2, y2, z2);
  }
  EmitSegmentVector(MapViewPoint(x1, y1), MapViewPoint(x2, y2), c);
}

void DrawViewSegment(int16_t c, double x1, double y1, double x2, double y2) {
  EmitVector(MapViewPoint(x1, y1), MapViewPoint(x2, y2), c);
}

namespace {

// HullBeyondViewport's test on the bounds of the hull.
[[gnu::always_inline]] inline bool BoundsBeyondViewport(double min_x, double max_x, double min_y,
                                                        double max_y, double magnitudes) {
  // A dot for the truncation of the ends, and room for the rounding of the
  // chain at large coordinates: a few units in the last place of each value
  // on the way, where a billionth is millions of them.
  const double margin = 1.0 + 1e-9 * (std::fabs(min_x) + std::fabs(max_x) + std::fabs(min_y) +
                                      std::fabs(max_y) + magnitudes);
  const Viewport& v = CurrentViewport();
  return max_x < v.x0 - margin || min_x > v.x1 + margin || max_y < v.y0 - margin ||
         min_y > v.y1 + margin;
}

}  // namespace

bool HullBeyondViewport(const DevicePoint* points, int count, double magnitudes) {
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
  return BoundsBeyondViewport(min_x, max_x, min_y, max_y, magnitudes);
}

namespace {

// Whether every chord of an arc would be refused by the screen's clipper
// (the caller knows the screen is the line output): the arc lies inside the
// hull of the mapped corners of its square (at the elevation and, with a
// thickness, at the top).
//
// Where the chain keeps x and y apart, the corners are the four pairs of two
// columns and two rows (the top, where the chain does not look at z, has the
// same). Each step of the chain is then a rounded addition or product with a
// value of its own, so the device x of every point of the arc lies between
// the columns of the square's sides, and its y between the rows: the
// arc's x is cx plus r times a cosine within [-1, 1], which rounds between
// cx - r and cx + r. The dot of the margin is for the truncation of the
// ends, its share of the coordinates for the tops of a thick arc, which are
// sums on the device. A column or row that is not finite makes the margin
// infinite or NaN, and then no test holds.
[[gnu::always_inline]] inline bool SquareBeyondViewport(const PointChain& chain, double cx,
                                                        double cy, double r) {
  const double x0 = chain.MapX(cx + -r), x1 = chain.MapX(cx + r);
  const double y0 = chain.MapY(cy + -r), y1 = chain.MapY(cy + r);
  const double margin =
      1.0 + 1e-9 * (std::fabs(x0) + std::fabs(x1) + std::fabs(y0) + std::fabs(y1));
  const Viewport& v = CurrentViewport();
  const double left = v.x0 - margin, right = v.x1 + margin;
  const double bottom = v.y0 - margin, top = v.y1 + margin;
  return (x0 < left && x1 < left) || (x0 > right && x1 > right) || (y0 < bottom && y1 < bottom) ||
         (y0 > top && y1 > top);
}

// The same through a chain that mixes x and y: the corners themselves.
[[gnu::noinline]] bool CornersBeyondViewport(WalkMode mode, double cx, double cy, double r) {
  const PointChain chain(mode, true);
  const double z = Entity.elevation;
  const bool thick = Entity.has_thickness;
  DevicePoint corners[8];
  int n = 0;
  for (int level = 0; level < (thick ? 2 : 1); ++level) {
    const double zz = level == 0 ? z : z + Entity.thickness;
    for (int corner = 0; corner < 4; ++corner)
      corners[n++] = chain(cx + ((corner & 1) ? r : -r), cy + ((corner & 2) ? r : -r), zz);
  }
  // Every point of the arc and its top is within these of zero.
  const DevicePoint m =
      chain.Magnitudes(std::fabs(cx) + std::fabs(r), std::fabs(cy) + std::fabs(r),
                       std::fabs(z) + (thick ? std::fabs(Entity.thickness) : 0.0));
  return HullBeyondViewport(corners, n, m.x + m.y);
}

void DrawArcChords(int16_t c, double cx, double cy, double r, double s, double w, WalkMode mode);

}  // namespace

void DrawArc(int16_t c, double cx, double cy, double r, double s, double w, WalkMode mode) {
  // An arc of ten chords a turn or more wholly off the viewport (a zoomed-in
  // view) costs its square's corners instead of its chords. Every point it
  // could draw lies in that square whatever its angles (and nothing is
  // drawn for angles that are not finite), so they are looked at after.
  if (CurrentViewport().scale_x * r >= 5.0 && Display.LineOutput == &DrawLine) {
    if (Entity.has_extrusion) {
      if (CornersBeyondViewport(mode, cx, cy, r)) return;
    } else {
      // The entity's own system is the world's: the chain of its points is
      // the one without it, which is found here in registers.
      const PointChain chain(mode, false);
      if (chain.Separable() ? SquareBeyondViewport(chain, cx, cy, r)
                            : CornersBeyondViewport(mode, cx, cy, r))
        return;
    }
  }
  DrawArcChords(c, cx, cy, r, s, w, mode);
}

namespace {

// An arc whose angles and grid are found: what its chords are drawn from.
struct ArcPlan {
  int16_t c;
  double cx, cy, r, z;
  // The cosine and sine of the start and of the end.
  XY start, end;
  // The grid points from i0 to i1 every k, the first at table index index0.
  int i0, i1, k, index0;
};

// The table index of grid point i, i mod 80 in 0 to 79 (i may be negative,
// and then so is its remainder).
inline int GridIndex(int i) {
  const int index = i % 80;
  return index < 0 ? index + 80 : index;
}

// The plan of an arc from its centre, radius, start and sweep, or false for
// one that draws nothing (an input that is not finite).
[[gnu::always_inline]] inline bool PlanArc(ArcPlan& a, int16_t c, double cx, double cy, double r,
                                           double s, double w) {
  // x - x is zero for every finite x and NaN for the others.
  if (!((cx - cx) + (cy - cy) + (r - r) + (s - s) + (w - w) == 0.0)) return false;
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
  a.c = c;
  a.cx = cx, a.cy = cy, a.r = r;
  a.z = Entity.elevation;
  a.k = k;
  // The indices are far inside the range of int (the angles are below 4
  // turns), where the conversion truncates as trunc does. A start at zero
  // (every circle's) is grid point k (its quotient is zero, plus one, times
  // k), and has the cosine 1 and the sine the angle itself (+0 or -0), as
  // the library gives them. Other angles come from the memo of those met
  // lately: the arcs of a block are drawn from the same angles at every
  // insert of it, and every circle ends at a whole turn.
  if (s == 0.0) {
    a.i0 = k;
    a.start = XY{1.0, s};
  } else {
    a.i0 = int((s / step + 1.0) * k);
    double cos, sin;
    CosSin(s, cos, sin);
    a.start = XY{cos, sin};
  }
  a.index0 = unsigned(a.i0) < 80u ? a.i0 : GridIndex(a.i0);
  a.i1 = int(((s + w) / step) * k);
  double cos, sin;
  CosSin(s + w, cos, sin);
  a.end = XY{cos, sin};
  return true;
}

// A point of the arc at the angle of this cosine and sine, through the chain.
[[gnu::always_inline]] inline DevicePoint ArcPoint(const PointChain& chain, const ArcPlan& a,
                                                   XY cos_sin) {
  return chain(a.cx + a.r * cos_sin[0], a.cy + a.r * cos_sin[1], a.z);
}

// Ends the handing on of an arc's chords without letting the last call be
// made in place of the return (a tail call, from the caller's frame): every
// chord is handed on from the same frame, and the line output's packet,
// which lies on the stack below it, at the same place for all of them.
[[gnu::always_inline]] inline void LastChordSent() {
  asm volatile("");
}

// The chords of an arc without thickness through the chain. Each point is
// truncated once, for the chord to it and the chord from it.
[[gnu::always_inline]] inline void DrawChordsThrough(const PointChain& chain, const ArcPlan& a) {
  const DevicePoint p = ArcPoint(chain, a, a.start);
  int32_t px = TruncateToInt32(p.x), py = TruncateToInt32(p.y);
  for (int i = a.i0, index = a.index0;; i += a.k) {
    const bool last = i > a.i1;
    const DevicePoint q = ArcPoint(chain, a, last ? a.end : kArcTable.cos_sin[index]);
    const int32_t qx = TruncateToInt32(q.x), qy = TruncateToInt32(q.y);
    EmitDots(px, py, qx, qy, a.c);
    if (last) {
      LastChordSent();
      return;
    }
    px = qx;
    py = qy;
    index += a.k;
    if (index >= 80) index -= 80;
  }
}

// A separable chain's steps for x and y side by side, each pair holding
// x's value and y's: MapX and MapY taken at once. kBlocks: the chain has a
// frame (its offset and its frames that transform apply).
template <bool kBlocks>
struct XYChain {
  XYChain(const PointChain::AxisMap& mx, const PointChain::AxisMap& my) {
    frame_count = mx.frame_count;
    offset = XY{mx.offset, my.offset};
    for (int i = 0; i < frame_count; ++i) {
      origin[i] = XY{mx.origin[i], my.origin[i]};
      scale[i] = XY{mx.scale[i], my.scale[i]};
    }
    device_scale = XY{mx.device_scale, my.device_scale};
    device_offset = XY{mx.device_offset, my.device_offset};
  }
  [[gnu::always_inline]] XY operator()(XY a) const {
    if (kBlocks) {
      a += offset;
      for (int i = 0; i < frame_count; ++i) {
        XY p = a - origin[i];
        p *= scale[i];
        a = p + origin[i];
      }
    }
    return device_scale * a - device_offset;
  }

  int frame_count;
  XY offset;
  // Only the first frame_count are set and read.
  XY origin[PointChain::kMaxFrames], scale[PointChain::kMaxFrames];
  XY device_scale, device_offset;
};

using Int32Pair = int32_t __attribute__((vector_size(8)));

// Where the points of an arc land in dots, from its square. Every step of
// the chain is a rounded addition or product with a value of its own, which
// keeps the order of what it is given (or turns it round), so each
// coordinate of every point lies between those of the square's corners
// through the chain: a point's x is cx plus r times a cosine within [-1, 1],
// which rounds between cx - r and cx + r. A corner whose way overflows ends
// infinite or NaN, and fails every test.
struct ArcDots {
  template <bool kBlocks>
  ArcDots(const XYChain<kBlocks>& chain, const ArcPlan& a) {
    const XY centre{a.cx, a.cy}, radius{a.r, a.r};
    low = chain(centre + -radius);
    high = chain(centre + radius);
  }
  // Whether every point lands inside the range of int32, where the packed
  // truncation of a point gives TruncateToInt32 of each of its coordinates.
  bool InsideRange() const {
    constexpr double kLimit = 2147483647.0;
    return std::fabs(low[0]) < kLimit && std::fabs(low[1]) < kLimit &&
           std::fabs(high[0]) < kLimit && std::fabs(high[1]) < kLimit;
  }
  // Whether every point's dots (truncated, which keeps the order and whole
  // numbers) lie within the edges of the current viewport, which the
  // screen's line then need not look at.
  bool InsideViewport() const {
    const Viewport& v = CurrentViewport();
    const auto within = [](double a, double b, int16_t from, int16_t to) {
      return a >= from && b >= from && a <= to && b <= to;
    };
    return within(low[0], high[0], v.x0, v.x1) && within(low[1], high[1], v.y0, v.y1);
  }
  XY low, high;  // the corners of the square through the chain
};

// The chords of an arc without thickness whose chain keeps x and y apart
// (and the entity without an extrusion of its own) and whose points land
// inside the range, as DrawChordsThrough draws them: each point's x and y go
// through the chain's steps together and are truncated together. kInside:
// the screen is the line output and every chord lies inside the viewport.
template <bool kBlocks, bool kInside>
[[gnu::always_inline]] inline void DrawSeparableChords(const XYChain<kBlocks>& chain,
                                                       const ArcPlan& a) {
  const XY centre{a.cx, a.cy}, radius{a.r, a.r};
  Int32Pair p = __builtin_convertvector(chain(centre + radius * a.start), Int32Pair);
  for (int i = a.i0, index = a.index0;; i += a.k) {
    const bool last = i > a.i1;
    const Int32Pair q = __builtin_convertvector(
        chain(centre + radius * (last ? a.end : kArcTable.cos_sin[index])), Int32Pair);
    if (kInside) {
      EmitInside(p[0], p[1], q[0], q[1], a.c);
    } else {
      EmitDots(p[0], p[1], q[0], q[1], a.c);
    }
    if (last) {
      LastChordSent();
      return;
    }
    p = q;
    index += a.k;
    if (index >= 80) index -= 80;
  }
}

// An arc without thickness in a separable chain: the pairs where its points
// land inside the range, the chain one coordinate at a time otherwise.
template <bool kBlocks>
[[gnu::always_inline]] inline void DrawSeparableArc(const PointChain& chain,
                                                    const PointChain::AxisMap& mx,
                                                    const PointChain::AxisMap& my,
                                                    const ArcPlan& a) {
  const XYChain<kBlocks> xy(mx, my);
  const ArcDots dots(xy, a);
  // A viewport's edges lie inside the range.
  if (Display.LineOutput == &DrawLine && dots.InsideViewport()) {
    DrawSeparableChords<kBlocks, true>(xy, a);
  } else if (dots.InsideRange()) {
    DrawSeparableChords<kBlocks, false>(xy, a);
  } else {
    DrawChordsThrough(chain, a);
  }
}

// An arc with thickness: its chords, the sides up to its top and the chords
// of the top.
[[gnu::noinline]] void DrawThickArc(int16_t c, double cx, double cy, double r, double s, double w,
                                    WalkMode mode) {
  ArcPlan a;
  if (!PlanArc(a, c, cx, cy, r, s, w)) return;
  const PointChain chain(mode, true);
  DevicePoint p = ArcPoint(chain, a, a.start);
  DevicePoint t = chain(a.cx + a.r * a.start[0], a.cy + a.r * a.start[1], a.z + Entity.thickness);
  const auto next = [&](const DevicePoint& q) {
    EmitVector(p, q, a.c);
    EmitVector(p, t, a.c);
    const DevicePoint t2 = Add(t, q, p);
    EmitVector(t, t2, a.c);
    t = t2;
    p = q;
  };
  for (int i = a.i0, index = a.index0; i <= a.i1; i += a.k) {
    next(ArcPoint(chain, a, kArcTable.cos_sin[index]));
    index += a.k;
    if (index >= 80) index -= 80;
  }
  next(ArcPoint(chain, a, a.end));
  EmitVector(p, t, a.c);
}

[[gnu::noinline]] void DrawArcChords(int16_t c, double cx, double cy, double r, double s, double w,
                                     WalkMode mode) {
  if (Entity.has_thickness) {
    DrawThickArc(c, cx, cy, r, s, w, mode);
    return;
  }
  ArcPlan a;
  if (!PlanArc(a, c, cx, cy, r, s, w)) return;
  if (Entity.has_extrusion) {
    DrawChordsThrough(PointChain(mode, true), a);
    return;
  }
  // The entity's own system is the world's: the chain of its points is the
  // one without it.
  const PointChain chain(mode, false);
  if (!chain.Separable()) {
    DrawChordsThrough(chain, a);
    return;
  }
  const PointChain::AxisMap mx = chain.MapOfX(), my = chain.MapOfY();
  if (mx.blocks) {
    DrawSeparableArc<true>(chain, mx, my, a);
  } else {
    DrawSeparableArc<false>(chain, mx, my, a);
  }
}

}  // namespace

void DrawQuad(int16_t c, double x1, double y1, double x2, double y2, double x3, double y3,
              double x4, double y4, WalkMode mode) {
  const double z = Entity.elevation;
  const PointChain chain(mode, true);
  DevicePoint p1 = chain(x1, y1, z);
  DevicePoint p2 = chain(x2, y2, z);
  DevicePoint p3 = chain(x3, y3, z);
  DevicePoint p4 = chain(x4, y4, z);
  EmitVector(p1, p2, c);
  EmitVector(p2, p4, c);
  EmitVector(p4, p3, c);
  EmitVector(p3, p1, c);
  if (Entity.has_thickness) {
    DevicePoint t1 = chain(x1, y1, z + Entity.thickness);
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
  // Straight pieces leave the extruded system here because DrawSegment expects that; arcs leave it
  // point by point in DrawArc.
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
  // b is the tangent of a quarter of the arc's angle, so a is half that angle and r is d / 2 over
  // sin a. From (0,0) to (2,0) with b = 1, a is 90 degrees, r is 1, the centre is (1,0), and the
  // arc runs from 180 to 360 degrees, below the chord.
  const double a = 2.0 * std::atan(std::fabs(b));
  const double dx = x2 - x1, dy = y2 - y1;
  const double d = std::sqrt(dx * dx + dy * dy);
  const double beta = kHalfPi - a;
  const double r = (d / 2.0) / std::cos(beta);
  // Coincident ends give r = 0 and leave here, before the division by d.
  if (!(r > 0.0)) return;
  double ratio = dx / d;
  // Rounding could push the ratio just past 1, where acos yields NaN.
  if (ratio > 1.0) ratio = 1.0;
  if (ratio < -1.0) ratio = -1.0;
  double phi = std::acos(ratio);
  if (y2 < y1) phi = kTwoPi - phi;
  double gamma, start;
  // DrawArc only sweeps counterclockwise, so a negative b puts the centre on the other side and
  // starts the arc at the second point.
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
