#include "vexloadi/drawing/frames.h"

#include "pc/pc.h"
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

void PushInsertFrame(double x, double y, double z, double sx, double sy, double sz,
                     double rotation) {
  if (Frames.current == nullptr) ResetInsertFrames();
  // A frame popped before is taken again: every text and insert pushes one,
  // and the heap need not be asked each time.
  // Every field but the extrusion matrix (built with an extrusion, read
  // only with one) is set below, and the frames below it stay its child.
  InsertFrame* f = Frames.current->child;
  if (f == nullptr) f = NewFrame();
  f->offset[0] = Frames.current->offset[0] + x;
  f->offset[1] = Frames.current->offset[1] + y;
  f->offset[2] = Frames.current->offset[2] + z;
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
  if (f->rotated) {
    f->cos = std::cos(rotation);
    f->sin = std::sin(rotation);
  }
  f->needs_transform = f->scaled || f->rotated;
  f->parent = Frames.current;
  Frames.current->child = f;
  Frames.current = f;
  ++Frames.depth;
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
  Frames.current->has_extrusion = true;
  Frames.current->needs_transform = true;
}

void SetBlockBase(double bx, double by, double bz) {
  if (Frames.current == nullptr) return;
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
