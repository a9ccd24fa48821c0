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
  bool rotated = false;
  double cos = 1.0, sin = 0.0;
  bool needs_transform = false;
  InsertFrame* parent = nullptr;
  InsertFrame* child = nullptr;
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
void BlockToWorld(double* x, double* y, double* z);
// The frames above the root: the nesting of inserts, dimensions and texts.
int InsertDepth();

}  // namespace vexloadi
