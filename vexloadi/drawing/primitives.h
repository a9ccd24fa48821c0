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
  // Transforming frames an axis map holds; drawings rarely nest deeper.
  static constexpr int kMaxFrames = 6;

  // entity_coords: the points are in the entity's own system (its extrusion
  // applies); mode: the walk mode (blocks apply unless it is the drawing's).
  // Inline, so that a chain made for every arc and string is found in a few
  // loads: the frames' list is theirs, found at each push. A chain with
  // more transforming frames than a map holds is not separable.
  PointChain(WalkMode mode, bool entity_coords) {
    if (entity_coords && Entity.has_extrusion) BuildExtrusion();
    if (mode != WalkMode::kDrawing) frame_ = Frames.current;
    view_3d_ = CurrentView.View3DActive;
    separable_ =
        !extruded_ && !view_3d_ &&
        (frame_ == nullptr || (frame_->axes_apart && frame_->transforming_count <= kMaxFrames));
    const Viewport& v = CurrentViewport();
    scale_x_ = v.scale_x;
    scale_y_ = v.scale_y;
    offset_x_ = v.offset_x;
    offset_y_ = v.offset_y;
  }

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
    if (frame_ != nullptr) {
      x += frame_->offset[0];
      y += frame_->offset[1];
      z += frame_->offset[2];
      for (const InsertFrame* f = frame_->first_transforming; f != nullptr;
           f = f->next_transforming)
        TransformInFrame(*f, x, y, z);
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

  // Bounds, in dots, on the magnitudes a point whose coordinates are at most
  // ax, ay and az in magnitude goes through on its way: the chain's steps
  // taken on magnitudes, every difference a sum, every factor its absolute
  // value. Each rounding of the chain is within a unit in the last place of
  // one of those, so a multiple of them bounds how far the point the chain
  // gives can lie from the exact image of the point.
  DevicePoint Magnitudes(double ax, double ay, double az) const;
  double MapX(double x) const { return MapAxis<0>(x); }
  double MapY(double y) const { return MapAxis<1>(y); }

  // The steps of MapX or MapY with the chain's values copied out, for a loop
  // that maps many values of one axis (the columns of a string's glyphs):
  // its frames are not read again for every value.
  struct AxisMap {
    bool blocks = false;  // the offset and the frames apply
    double offset = 0.0;
    int frame_count = 0;
    // Only the first frame_count are set and read: a map is made for every
    // string, and most strings lie in one or two frames.
    double origin[kMaxFrames];
    // A frame that does not scale has a scale of exactly 1, so multiplying
    // by it leaves every value but NaN as it was, and NaN stays NaN.
    double scale[kMaxFrames];
    double device_scale = 1.0, device_offset = 0.0;
    // The transforming frames from f on, along one axis (0 x, 1 y).
    template <int kAxis>
    void AddFrames(const InsertFrame* f) {
      for (; f != nullptr && frame_count < kMaxFrames; f = f->next_transforming) {
        origin[frame_count] = f->origin[kAxis];
        scale[frame_count++] = kAxis == 0 ? f->scale_x : f->scale_y;
      }
    }
  };
  // Only for a separable chain.
  AxisMap MapOfX() const { return MapOfAxis<0>(); }
  AxisMap MapOfY() const { return MapOfAxis<1>(); }

 private:
  template <int kAxis>
  AxisMap MapOfAxis() const {
    AxisMap m;
    if (frame_ != nullptr) {
      m.blocks = true;
      m.offset = frame_->offset[kAxis];
      m.AddFrames<kAxis>(frame_->first_transforming);
    }
    m.device_scale = kAxis == 0 ? scale_x_ : scale_y_;
    m.device_offset = kAxis == 0 ? offset_x_ : offset_y_;
    return m;
  }

  template <int kAxis>
  double MapAxis(double a) const {
    if (frame_ != nullptr) {
      a += frame_->offset[kAxis];
      for (const InsertFrame* f = frame_->first_transforming; f != nullptr;
           f = f->next_transforming) {
        double p = a - f->origin[kAxis];
        if (f->scaled) p *= kAxis == 0 ? f->scale_x : f->scale_y;
        a = p + f->origin[kAxis];
      }
    }
    return kAxis == 0 ? scale_x_ * a - offset_x_ : scale_y_ * a - offset_y_;
  }

  void BuildExtrusion();
  Point3 EntityPointToWorld(const Point3& p) const;

  bool extruded_ = false;
  // Made only for an extruded entity (a chain is made for every arc and
  // string): without one it stays unset instead of being cleared.
  union EntityMatrix {
    EntityMatrix() {}
    Matrix4 m;
  } entity_matrix_;
  // The current frame, where blocks apply: its offset, then the frames of
  // its list that transform.
  const InsertFrame* frame_ = nullptr;
  bool view_3d_ = false;
  double scale_x_ = 1.0, scale_y_ = 1.0;
  double offset_x_ = 0.0, offset_y_ = 0.0;
  bool separable_ = false;
};

// The separable steps of the chain a frame pushed onto the current one
// would give, found without pushing it: what PushInsertFrame would set and
// PointChain's MapX and MapY would take, in the same order, for a frame
// that neither turns nor extrudes, of points in its own coordinates (a
// string's). A string found to lie off the viewport is then passed over
// without a frame.
class PendingFrameChain {
 public:
  PendingFrameChain(const InsertFrame& parent, double x, double y, double sx, double sy,
                    double sz) {
    offset_[0] = parent.offset[0] + x;
    offset_[1] = parent.offset[1] + y;
    scale_[0] = sx;
    scale_[1] = sy;
    scaled_ = !(sx == 1.0 && sy == 1.0 && sz == 1.0);
    above_ = parent.first_transforming;
    separable_ = !CurrentView.View3DActive && parent.axes_apart &&
                 parent.transforming_count + (scaled_ ? 1 : 0) <= PointChain::kMaxFrames;
    const Viewport& v = CurrentViewport();
    scale_x_ = v.scale_x;
    scale_y_ = v.scale_y;
    offset_x_ = v.offset_x;
    offset_y_ = v.offset_y;
  }
  // What PointChain::Separable would say once the frame is pushed; MapX and
  // MapY are only for such a chain.
  bool Separable() const { return separable_; }
  double MapX(double x) const { return MapAxis<0>(x); }
  double MapY(double y) const { return MapAxis<1>(y); }
  // PointChain's MapOfX and MapOfY of the chain once the frame is pushed.
  PointChain::AxisMap MapOfX() const { return MapOfAxis<0>(); }
  PointChain::AxisMap MapOfY() const { return MapOfAxis<1>(); }

 private:
  template <int kAxis>
  PointChain::AxisMap MapOfAxis() const {
    PointChain::AxisMap m;
    m.blocks = true;
    m.offset = offset_[kAxis];
    if (scaled_) {
      m.origin[0] = offset_[kAxis];
      m.scale[0] = scale_[kAxis];
      m.frame_count = 1;
    }
    m.AddFrames<kAxis>(above_);
    m.device_scale = kAxis == 0 ? scale_x_ : scale_y_;
    m.device_offset = kAxis == 0 ? offset_x_ : offset_y_;
    return m;
  }
  template <int kAxis>
  double MapAxis(double a) const {
    a += offset_[kAxis];
    // The frame is the first of its list when it scales (its origin is its
    // offset), and passed over when it does not.
    if (scaled_) {
      double p = a - offset_[kAxis];
      p *= scale_[kAxis];
      a = p + offset_[kAxis];
    }
    for (const InsertFrame* f = above_; f != nullptr; f = f->next_transforming) {
      double p = a - f->origin[kAxis];
      if (f->scaled) p *= kAxis == 0 ? f->scale_x : f->scale_y;
      a = p + f->origin[kAxis];
    }
    return kAxis == 0 ? scale_x_ * a - offset_x_ : scale_y_ * a - offset_y_;
  }

  double offset_[2] = {0.0, 0.0};
  double scale_[2] = {1.0, 1.0};
  bool scaled_ = false;
  const InsertFrame* above_ = nullptr;  // the parent's list of frames that transform
  bool separable_ = false;
  double scale_x_ = 1.0, scale_y_ = 1.0;
  double offset_x_ = 0.0, offset_y_ = 0.0;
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
// magnitudes: PointChain::Magnitudes (x plus y) of the shape's points, so
// that the margin holds the chain's rounding wherever it cancels large
// values; with 0 it holds it in proportion to the hull's own coordinates.
bool HullBeyondViewport(const DevicePoint* points, int count, double magnitudes = 0.0);
// Hands a vector in device dots to the line output hook.
inline void EmitDots(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t c) {
  if (Display.LineOutput == nullptr || Walk.vectors_left == 0) return;
  --Walk.vectors_left;
  Display.LineOutput(x1, y1, x2, y2, c);
}
// A vector its caller has found inside the current viewport of the screen
// (the line output hook being the screen's line): counted against the
// budget as EmitDots counts it, and handed to the screen's line as one
// found inside.
inline void EmitInside(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t c) {
  if (Walk.vectors_left == 0) return;
  --Walk.vectors_left;
  DrawLineInside(x1, y1, x2, y2, c);
}
// Hands a vector to the line output hook, each coordinate truncated.
inline void EmitVector(const DevicePoint& a, const DevicePoint& b, int16_t c) {
  EmitDots(TruncateToInt32(a.x), TruncateToInt32(a.y), TruncateToInt32(b.x), TruncateToInt32(b.y),
           c);
}

}  // namespace vexloadi
