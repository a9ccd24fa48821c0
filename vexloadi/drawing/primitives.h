// The drawing primitives: every entity becomes straight vectors through the
// point chain (entity to world, block to world, view projection, device
// mapping) and ends in the line output hook.
#pragma once

#include "pc/pc.h"
#include "vexloadi/devices/display.h"
#include "vexloadi/drawing/entity_codes.h"
#include "vexloadi/drawing/entity_walk.h"
#include "vexloadi/drawing/frames.h"
#include "vexloadi/geometry/vector.h"
#include "vexloadi/geometry/view.h"
#include "vexloadi/geometry/viewports.h"

namespace vexloadi {

void DrawSegment(int16_t c, double x1, double y1, double x2, double y2, WalkMode mode);
void DrawViewSegment(int16_t c, double x1, double y1, double x2, double y2);
void DrawArc(int16_t c, double cx, double cy, double r, double start, double sweep, WalkMode mode);
void DrawQuad(int16_t c, double x1, double y1, double x2, double y2, double x3, double y3,
              double x4, double y4, WalkMode mode);
void DrawPolySegment(int16_t c, double x1, double y1, double x2, double y2, double bulge,
                     WalkMode mode);

// A device point as doubles, before the conversion to integers.
struct DevicePoint {
  double x = 0.0;
  double y = 0.0;
};

// The point chain for a run of points that share it (the chords of an arc,
// the strokes of a string): the extrusion matrix, the frames, the view and
// the viewport's mapping are found once, and each point then goes through
// the same operations in the same order as ever, so that it lands on the
// same bits. It must not outlive a change of any of them.
class PointChain {
 public:
  // Transforming frames held for the run; drawings rarely nest deeper.
  static constexpr int kMaxFrames = 6;

  // entity_coords: the points are in the entity's own system (its extrusion
  // applies); mode: the walk mode (blocks apply unless it is the drawing's).
  PointChain(WalkMode mode, bool entity_coords);

  // Inlined by force into the loops that call it: out of line, its call
  // cost as much as its arithmetic.
  [[gnu::always_inline]] DevicePoint operator()(double x, double y, double z) const {
    // The steps taken rarely are out of line, by value, so that the point
    // stays in registers on the way that does not take them.
    if (extruded_) {
      const Point3 p = EntityPointToWorld(Point3{x, y, z});
      x = p.x;
      y = p.y;
      z = p.z;
    }
    if (deep_) {
      const Point3 p = BlocksToWorld(Point3{x, y, z});
      x = p.x;
      y = p.y;
      z = p.z;
    } else if (blocks_) {
      x += offset_[0];
      y += offset_[1];
      z += offset_[2];
      for (int i = 0; i < frame_count_; ++i) TransformInFrame(*frames_[i], x, y, z);
    }
    if (view_3d_) ProjectPoint(x, y, z);
    return {scale_x_ * x - offset_x_, scale_y_ * y - offset_y_};
  }

  // Whether the device x of a point depends on its x alone and its device y
  // on its y alone: no extrusion, rotation or 3D view on the way. Then MapX
  // and MapY give the two coordinates operator() gives, each through the
  // same operations, and a run of points on a grid can find each column and
  // each row once.
  bool Separable() const { return separable_; }
  double MapX(double x) const { return MapAxis<0>(x); }
  double MapY(double y) const { return MapAxis<1>(y); }

  // The steps of MapX or MapY with the chain's values copied out, for a loop
  // that maps many values of one axis (the columns of a string's glyphs):
  // its frames are not read again for every value.
  struct AxisMap {
    bool blocks = false;  // the offset and the frames apply
    double offset = 0.0;
    int frame_count = 0;
    double origin[kMaxFrames] = {};
    // A frame that does not scale has a scale of exactly 1, so multiplying
    // by it leaves every value but NaN as it was, and NaN stays NaN.
    double scale[kMaxFrames] = {};
    double device_scale = 1.0, device_offset = 0.0;
  };
  // Only for a separable chain.
  AxisMap MapOfX() const { return MapOfAxis<0>(); }
  AxisMap MapOfY() const { return MapOfAxis<1>(); }

 private:
  template <int kAxis>
  AxisMap MapOfAxis() const {
    AxisMap m;
    if (blocks_) {
      m.blocks = true;
      m.offset = offset_[kAxis];
      m.frame_count = frame_count_;
      for (int i = 0; i < frame_count_; ++i) {
        m.origin[i] = frames_[i]->origin[kAxis];
        m.scale[i] = kAxis == 0 ? frames_[i]->scale_x : frames_[i]->scale_y;
      }
    }
    m.device_scale = kAxis == 0 ? scale_x_ : scale_y_;
    m.device_offset = kAxis == 0 ? offset_x_ : offset_y_;
    return m;
  }

  template <int kAxis>
  double MapAxis(double a) const {
    if (blocks_) {
      a += offset_[kAxis];
      for (int i = 0; i < frame_count_; ++i) {
        const InsertFrame& f = *frames_[i];
        double p = a - f.origin[kAxis];
        if (f.scaled) p *= kAxis == 0 ? f.scale_x : f.scale_y;
        a = p + f.origin[kAxis];
      }
    }
    return kAxis == 0 ? scale_x_ * a - offset_x_ : scale_y_ * a - offset_y_;
  }

  Point3 EntityPointToWorld(const Point3& p) const;
  Point3 BlocksToWorld(const Point3& p) const;

  bool extruded_ = false;
  // Made only for an extruded entity (a chain is made for every arc and
  // string): without one it stays unset instead of being cleared.
  union EntityMatrix {
    EntityMatrix() {}
    Matrix4 m;
  } entity_matrix_;
  bool blocks_ = false;
  double offset_[3] = {0.0, 0.0, 0.0};  // the current frame's
  // The frames that transform, from the current one up; a chain with more
  // of them than this holds is walked for every point.
  const InsertFrame* frames_[kMaxFrames] = {};
  int frame_count_ = 0;
  bool deep_ = false;
  bool view_3d_ = false;
  double scale_x_ = 1.0, scale_y_ = 1.0;
  double offset_x_ = 0.0, offset_y_ = 0.0;
  bool separable_ = false;
};

// A single point through the chain.
inline DevicePoint ChainPoint(double x, double y, double z, WalkMode mode, bool entity_coords) {
  return PointChain(mode, entity_coords)(x, y, z);
}
// Step 4 only: a view-plane point to device dots.
inline DevicePoint MapViewPoint(double x, double y) {
  const Viewport& v = CurrentViewport();
  return {v.scale_x * x - v.offset_x, v.scale_y * y - v.offset_y};
}
// Whether every vector between these points would be refused by the
// screen's clipper: the map to device dots is affine, so a shape inside the
// hull of mapped points is drawn there, and a hull beyond one edge of the
// current viewport draws nothing. Only the screen is asked: other line
// outputs clip in their own way (or not at all), so for them it is false.
bool HullBeyondViewport(const DevicePoint* points, int count);
// Hands a vector in device dots to the line output hook.
inline void EmitDots(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t c) {
  if (Display.LineOutput == nullptr || Walk.vectors_left == 0) return;
  --Walk.vectors_left;
  Display.LineOutput(x1, y1, x2, y2, c);
}
// Hands a vector to the line output hook, each coordinate truncated.
inline void EmitVector(const DevicePoint& a, const DevicePoint& b, int16_t c) {
  EmitDots(TruncateToInt32(a.x), TruncateToInt32(a.y), TruncateToInt32(b.x), TruncateToInt32(b.y),
           c);
}

}  // namespace vexloadi
