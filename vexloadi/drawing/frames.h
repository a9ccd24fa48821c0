// The chain of insertion frames: one transform per block reference being
// drawn, carrying block coordinates into world coordinates.
#pragma once

#include "pc/pc.h"
#include "vexloadi/geometry/vector.h"

namespace vexloadi {

struct InsertFrame {
  double offset[3] = {0.0, 0.0, 0.0};
  double scale_x = 1.0, scale_y = 1.0, scale_z = 1.0;
  bool scaled = false;
  double origin[3] = {0.0, 0.0, 0.0};
  Point3 extrusion{0.0, 0.0, 1.0};
  bool has_extrusion = false;
  Matrix4 extrusion_matrix;  // built from extrusion, with has_extrusion
  bool rotated = false;
  double cos = 1.0, sin = 0.0;
  bool needs_transform = false;
  InsertFrame* parent = nullptr;
  InsertFrame* child = nullptr;
  // The frames a point of this frame goes through, found once at the push
  // instead of for every point: the nearest frame from this one up that
  // needs a transform, each such frame naming the next one above it (the
  // root, never transformed, ends the list as null).
  const InsertFrame* first_transforming = nullptr;
  const InsertFrame* next_transforming = nullptr;
  // No frame of that list turns or extrudes: a point's x and y stay apart.
  bool axes_apart = true;
  int transforming_count = 0;  // the frames of that list
};

// The chain: the frame being drawn in (its parents up to the root) and the
// frames above the root.
struct InsertFrames {
  InsertFrame* current = nullptr;
  int depth = 0;

  // Forgets the chain without freeing it (tests, after a new boot).
  void Reset() { *this = InsertFrames{}; }
};

extern InsertFrames Frames;

void ResetInsertFrames();
void FreeInsertFrames();
void PushInsertFrame(double x, double y, double z, double sx, double sy, double sz,
                     double rotation);
void PopInsertFrame();
void SetInsertExtrusion(const Point3& direction);
void SetBlockBase(double bx, double by, double bz);

// One frame's own transform of a point in its parent's coordinates: about
// its origin, scale, then rotation, then extrusion.
Point3 ExtrudeInFrame(const InsertFrame& f, const Point3& p);
[[gnu::always_inline]] inline void TransformInFrame(const InsertFrame& f, double& x, double& y,
                                                    double& z) {
  double px = x - f.origin[0], py = y - f.origin[1], pz = z - f.origin[2];
  if (f.scaled) {
    px *= f.scale_x;
    py *= f.scale_y;
    pz *= f.scale_z;
  }
  if (f.rotated) {
    const double rx = px * f.cos - py * f.sin;
    py = px * f.sin + py * f.cos;
    px = rx;
  }
  if (f.has_extrusion) {
    // Out of line and by value, so that the point stays in registers on the
    // way that does not take it.
    const Point3 p = ExtrudeInFrame(f, Point3{px, py, pz});
    px = p.x;
    py = p.y;
    pz = p.z;
  }
  x = px + f.origin[0];
  y = py + f.origin[1];
  z = pz + f.origin[2];
}

// Carries a block point through the current frame and every frame above it
// up to the root, which is never transformed. Every point of a block, a text
// or a dimension passes here, so it works on locals: the frames are not read
// again after each store.
inline void BlockToWorld(double* x, double* y, double* z) {
  const InsertFrame* f = Frames.current;
  if (f == nullptr) return;
  double px = *x + f->offset[0], py = *y + f->offset[1], pz = *z + f->offset[2];
  // The frames that need no transform are passed over without a look.
  for (f = f->first_transforming; f != nullptr; f = f->next_transforming)
    TransformInFrame(*f, px, py, pz);
  *x = px;
  *y = py;
  *z = pz;
}
// The frames above the root: the nesting of inserts, dimensions and texts.
int InsertDepth();

}  // namespace vexloadi
