// The point chain as the drawing rules give it, one step after another, for
// the model tests of what the primitives find once and share between points.
#pragma once

#include "vexloadi/drawing/entity_walk.h"
#include "vexloadi/drawing/frames.h"
#include "vexloadi/drawing/primitives.h"
#include "vexloadi/geometry/vector.h"
#include "vexloadi/geometry/view.h"
#include "vexloadi/geometry/viewports.h"

namespace step_by_step {

using namespace vexloadi;

// A block point through the frames: the current frame's offset, then every
// frame from it up to the root (not included) that needs a transform, about
// its origin: scale, rotation, extrusion.
inline void BlockToWorld(double& x, double& y, double& z) {
  const InsertFrame* f = Frames.current;
  if (f == nullptr) return;
  x += f->offset[0], y += f->offset[1], z += f->offset[2];
  for (; f->parent != nullptr; f = f->parent) {
    if (!f->needs_transform) continue;
    Point3 p{x - f->origin[0], y - f->origin[1], z - f->origin[2]};
    if (f->scaled) p = {p.x * f->scale_x, p.y * f->scale_y, p.z * f->scale_z};
    if (f->rotated) p = {p.x * f->cos - p.y * f->sin, p.x * f->sin + p.y * f->cos, p.z};
    if (f->has_extrusion) EntityToWorld(p, p, f->extrusion);
    x = p.x + f->origin[0], y = p.y + f->origin[1], z = p.z + f->origin[2];
  }
}

// Entity to world (with the entity's extrusion, for points in its own
// system), the frames unless the walk is the drawing's, the projection in a
// 3D view, the viewport's mapping.
inline DevicePoint Chain(double x, double y, double z, WalkMode mode, bool entity_coords) {
  if (entity_coords && Entity.has_extrusion) {
    Point3 p{x, y, z};
    EntityToWorld(p, p, Entity.extrusion);
    x = p.x, y = p.y, z = p.z;
  }
  if (mode != WalkMode::kDrawing) BlockToWorld(x, y, z);
  if (CurrentView.View3DActive) ProjectPoint(x, y, z);
  const Viewport& v = CurrentViewport();
  return {v.scale_x * x - v.offset_x, v.scale_y * y - v.offset_y};
}

}  // namespace step_by_step
