#include "vexloadi/drawing/frames.h"

#include "pc/pc.h"
#include "vexloadi/geometry/angles.h"
#include "vexloadi/geometry/vector.h"
#include "vexloadi/reactions.h"

namespace vexloadi {

InsertFrames Frames;

namespace {

InsertFrame* NewFrame() {
  void* memory = pc::dos::Alloc(sizeof(InsertFrame));
  if (memory == nullptr) FatalOutOfMemory();
  return new (memory) InsertFrame();
}

void DeleteFrame(InsertFrame* f) {
  f->~InsertFrame();
  pc::dos::Free(f);
}

}  // namespace

void ResetInsertFrames() {
  FreeInsertFrames();
  Frames.current = NewFrame();
  Frames.depth = 0;
}

void FreeInsertFrames() {
  // The frames kept below the current one for the next pushes go too.
  InsertFrame* f = Frames.current;
  while (f != nullptr && f->child != nullptr) f = f->child;
  while (f != nullptr) {
    InsertFrame* parent = f->parent;
    DeleteFrame(f);
    f = parent;
  }
  Frames.current = nullptr;
  Frames.depth = 0;
}

namespace {

// A frame's cosine and sine of its rotation, out of line: the push's last
// step, which it passes on.
[[gnu::noinline]] void TurnFrame(InsertFrame& f, double rotation) {
  CosSin(rotation, f.cos, f.sin);
}

// A push onto a frame with no child kept for it: the child is made, then
// pushed as every kept one is.
[[gnu::noinline]] void PushNewInsertFrame(double x, double y, double z, double sx, double sy,
                                          double sz, double rotation) {
  if (Frames.current == nullptr) ResetInsertFrames();
  if (Frames.current->child == nullptr) Frames.current->child = NewFrame();
  PushInsertFrame(x, y, z, sx, sy, sz, rotation);
}

}  // namespace

void PushInsertFrame(double x, double y, double z, double sx, double sy, double sz,
                     double rotation) {
  InsertFrame* parent = Frames.current;
  // A frame popped before is taken again: every text and insert pushes one,
  // and the heap need not be asked each time. The way that asks it is out
  // of line, and so is the library's cosine and sine of a rotation not met
  // lately.
  if (parent == nullptr || parent->child == nullptr) {
    PushNewInsertFrame(x, y, z, sx, sy, sz, rotation);
    return;
  }
  // Every field but the extrusion matrix (built with an extrusion, read
  // only with one) is set below, and the frames below it stay its child.
  InsertFrame* f = parent->child;
  f->offset[0] = parent->offset[0] + x;
  f->offset[1] = parent->offset[1] + y;
  f->offset[2] = parent->offset[2] + z;
  f->origin[0] = f->offset[0];
  f->origin[1] = f->offset[1];
  f->origin[2] = f->offset[2];
  f->scale_x = sx;
  f->scale_y = sy;
  f->scale_z = sz;
  f->scaled = !(sx == 1.0 && sy == 1.0 && sz == 1.0);
  f->extrusion = Point3{0.0, 0.0, 1.0};
  f->has_extrusion = false;
  f->rotated = rotation != 0.0;
  f->cos = 1.0;
  f->sin = 0.0;
  f->needs_transform = f->scaled || f->rotated;
  f->parent = parent;
  f->next_transforming = parent->first_transforming;
  f->first_transforming = f->needs_transform ? f : parent->first_transforming;
  f->axes_apart = parent->axes_apart && !f->rotated;
  f->transforming_count = parent->transforming_count + (f->needs_transform ? 1 : 0);
  Frames.current = f;
  ++Frames.depth;
  if (f->rotated) TurnFrame(*f, rotation);
}

void PopInsertFrame() {
  if (Frames.current == nullptr || Frames.current->parent == nullptr) return;
  // Kept as the parent's child for the next push.
  Frames.current = Frames.current->parent;
  --Frames.depth;
}

void SetInsertExtrusion(const Point3& direction) {
  if (Frames.current == nullptr) return;
  Frames.current->extrusion = direction;
  BuildEntityMatrix(Frames.current->extrusion_matrix, direction);
  // The root stays out of the list of frames that transform: it is never
  // transformed.
  InsertFrame& f = *Frames.current;
  if (f.parent != nullptr && !f.needs_transform) {
    f.first_transforming = &f;
    ++f.transforming_count;
  }
  if (f.parent != nullptr) f.axes_apart = false;
  f.has_extrusion = true;
  f.needs_transform = true;
}

void SetBlockBase(double bx, double by, double bz) {
  if (Frames.current == nullptr) return;
  // Only the offset moves, so the base point lands on the origin: inserted at x 10 with base 2 and
  // scale 2, block x 3 becomes 11, one past the origin, and ends at 12.
  Frames.current->offset[0] -= bx;
  Frames.current->offset[1] -= by;
  Frames.current->offset[2] -= bz;
}

Point3 ExtrudeInFrame(const InsertFrame& f, const Point3& p) {
  Point3 out;
  TransformPoint(out, f.extrusion_matrix, p);
  return out;
}

int InsertDepth() {
  return Frames.depth;
}

}  // namespace vexloadi
