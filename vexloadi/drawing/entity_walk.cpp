// The walk over the entity records of a drawing, in file order, handing
// every visible entity to the primitives.
#include "vexloadi/drawing/entity_walk.h"

#include "pc/pc.h"
#include "vexloadi/devices/screen_layout.h"
#include "vexloadi/drawing/drawing.h"
#include "vexloadi/drawing/entity_codes.h"
#include "vexloadi/drawing/frames.h"
#include "vexloadi/drawing/primitives.h"
#include "vexloadi/drawing/read_buffers.h"
#include "vexloadi/drawing/text.h"
#include "vexloadi/geometry/vector.h"
#include "vexloadi/geometry/view.h"
#include "vexloadi/geometry/viewports.h"
#include "vexloadi/reactions.h"

namespace vexloadi {

EntityContext Entity;
WalkProgress Walk;

namespace {

// The 8 bytes at the head of every record, as the file holds them: read
// with one copy on a little-endian host.
struct RecordHeader {
  int8_t type = 0;
  uint8_t flags = 0;
  uint16_t length = 0;
  int16_t layer = 0;
  uint16_t options = 0;

  EntityType entity_type() const { return EntityType(type); }
};
static_assert(sizeof(RecordHeader) == 8 && offsetof(RecordHeader, length) == 2 &&
              offsetof(RecordHeader, layer) == 4 && offsetof(RecordHeader, options) == 6);
static_assert(std::endian::native == std::endian::little);

// A record past its common fields: what every entity's drawing needs.
struct Record {
  RecordHeader h;
  int16_t layer = 0;  // the layer drawn on (a block's entities on layer 0 take the insert's)
  int16_t c = 0;      // the colour drawn in
  bool on = true;     // whether that layer is on
  bool colour_given = false;
  bool points_3d = false;
};

struct MeshPoint {
  double x = 0.0, y = 0.0;
};

enum class PolylineState : uint8_t {
  kHidden,         // on a layer that is off, or a mesh that cannot be drawn
  kAwaitingFirst,  // visible, before its first vertex
  kDrawing,        // from the first vertex on
};

struct WalkState {
  int32_t next = 0;
  int16_t insert_layer = 0;
  bool go_on = true;
  bool attributes_pending = false;
  PolylineState polyline_state = PolylineState::kHidden;
  bool closed_1 = false, closed_2 = false;
  bool mesh = false;
  bool has_left = false, has_above = false, first_row = false;
  int n = 0;  // a mesh's vertices a row
  int column = 0;
  MeshPoint* row_1 = nullptr;
  MeshPoint* row_2 = nullptr;
  double prev_x = 0.0, prev_y = 0.0;
  double first_x = 0.0, first_y = 0.0;
  double prev_bulge = 0.0;
  double polyline_thickness = 0.0;
  double first_z = 0.0;
  // The reads of this level's records (nested walks have their own).
  EntityCursor in;
};

// Doubles that follow one another.
[[gnu::always_inline]] inline void ReadDoubles(EntityCursor& in, double* out, int n) {
  in.Doubles(out, n);
}

// A counted string: an int16 length and that many characters, allocated
// with its terminator. A negative length reads as empty.
char* ReadString(EntityCursor& in) {
  int16_t length = in.Int16();
  int n = length < 0 ? 0 : length;
  auto* s = static_cast<char*>(pc::dos::Alloc(size_t(n) + 1));
  if (s == nullptr) FatalOutOfMemory();
  in.Bytes(s, uint32_t(n));
  s[n] = '\0';
  return s;
}
void SkipString(EntityCursor& in) {
  int16_t length = in.Int16();
  if (length > 0) in.Skip(uint32_t(length));
}

void ReadExtrusion(EntityCursor& in) {
  Entity.extrusion.x = in.Double();
  Entity.extrusion.y = in.Double();
  Entity.extrusion.z = in.Double();
  Entity.has_extrusion = true;
}

// A layer index outside the table is not read: such an entity is drawn as
// if on a layer that is on, in white.
const LayerEntry* LayerAt(int16_t layer) {
  return uint32_t(layer) < uint32_t(Drawing.layer_table_size) ? &Drawing.layers[layer] : nullptr;
}
bool LayerOn(int16_t layer) {
  const LayerEntry* entry = LayerAt(layer);
  return entry == nullptr || entry->on != 0;
}

const BlockEntry* BlockAt(int16_t index) {
  return index < 0 || index >= Drawing.block_table_size ? nullptr : &Drawing.blocks[index];
}

void KeyCheck(WalkState& w) {
  Entity.has_extrusion = false;
  if (pc::bios::KeyWaiting()) w.go_on = false;
}

// A mesh is drawn only when the rest of the file could hold a row of its
// vertices (a vertex record takes at least 24 bytes): a broken count must not
// be taken for the size of two row buffers.
bool MeshRowsSane(const EntityCursor& in, int n) {
  int64_t rest = int64_t(DrawingFileSize()) - in.Offset();
  return n > 0 && int64_t(n) * 24 <= rest;
}

void FreeMesh(WalkState& w) {
  if (w.row_1 == nullptr && w.row_2 == nullptr) return;  // every walk ends here
  pc::dos::Free(w.row_1);
  pc::dos::Free(w.row_2);
  w.row_1 = w.row_2 = nullptr;
}

// Where and how a block is placed: one copy of an insert's array, or a
// dimension's block.
struct BlockPlacement {
  double x = 0.0, y = 0.0, z = 0.0;
  double sx = 1.0, sy = 1.0, sz = 1.0;
  double rotation = 0.0;
  bool extruded = false;
  Point3 extrusion{0.0, 0.0, 1.0};
};

// Draws one copy of a block. Every copy costs the walk a record whether or
// not its block is drawn (past the nesting limit it is not), and looks for a
// key: an array of copies of a block that inserts itself must stop within
// the budget, and at once on a key, as any long drawing does. False when the
// walk is to stop.
bool WalkBlockCopy(WalkState& w, const BlockEntry* block, const BlockPlacement& at, int16_t layer,
                   int16_t colour) {
  if (Walk.records_left == 0 || Walk.vectors_left == 0) return false;
  --Walk.records_left;
  if (Walk.nesting < kMaxInsertNesting) {
    PushInsertFrame(at.x, at.y, at.z, at.sx, at.sy, at.sz, at.rotation);
    if (at.extruded) SetInsertExtrusion(at.extrusion);
    WalkEntities(block->entity_start, WalkMode::kInsertedBlock, layer, colour);
    PopInsertFrame();
  }
  // A block's records stay in the read buffer from copy to copy: copies off
  // the viewport neither draw nor read, and the key checks after them must
  // not look like waiting.
  pc::NoteBusy();
  if (pc::bios::KeyWaiting()) {
    w.go_on = false;
    return false;
  }
  return true;
}

// The header comes by value: the walk's record then stays in registers.
void Insert(WalkState& w, const RecordHeader h, int16_t layer, int16_t c, bool colour_given) {
  EntityCursor& in = w.in;
  if (h.flags & 0x80) {
    w.attributes_pending = true;
    w.insert_layer = layer;
  }
  int16_t block_index = in.Int16();
  if (Walk.RecordSeen != nullptr)
    Walk.RecordSeen(SeenRecord{.type = EntityType::kInsert, .layer = layer, .block = block_index});
  double point[2];
  in.Doubles(point, 2);
  double x = point[0], y = point[1], z = Entity.elevation;
  double sx = 1.0, sy = 1.0, sz = 1.0, rotation = 0.0;
  int columns = 1, rows = 1;
  double column_spacing = 0.0, row_spacing = 0.0;
  if (h.options & 0x01) sx = in.Double();
  if (h.options & 0x02) sy = in.Double();
  if (h.options & 0x04) rotation = in.Double();
  if (h.options & 0x08) sz = in.Double();
  switch (h.options & 0xF0) {
    case 0x50:
      columns = in.Int16();
      column_spacing = in.Double();
      break;
    case 0xA0:
      rows = in.Int16();
      row_spacing = in.Double();
      break;
    case 0xF0:
      columns = in.Int16();
      rows = in.Int16();
      column_spacing = in.Double();
      row_spacing = in.Double();
      break;
    default:
      break;
  }
  if (h.options & 0x100) {
    ReadExtrusion(in);
    Point3 p{x, y, z};
    EntityToWorld(p, p, Entity.extrusion);
    x = p.x, y = p.y, z = p.z;
  }
  if (!colour_given) c = 0;
  in.Sync();  // the block's walk moves the reader
  const BlockEntry* block = BlockAt(block_index);
  BlockPlacement at{x, y, z, sx, sy, sz, rotation, Entity.has_extrusion, Entity.extrusion};
  bool go_on = block != nullptr;
  for (int r = 0; r < rows && go_on; ++r) {
    at.x = x;
    for (int col = 0; col < columns && go_on; ++col) {
      go_on = WalkBlockCopy(w, block, at, layer, c);
      at.x += column_spacing;
    }
    at.y += row_spacing;
  }
  SeekEntity(w.next);
  Entity.has_extrusion = false;
}

void Dimension(WalkState& w, const RecordHeader& h, int16_t layer) {
  EntityCursor& in = w.in;
  int16_t block_index = in.Int16();
  in.Skip(Drawing.header.AC1006Layout ? 40 : 32);
  double x = 0.0, y = 0.0, z = Entity.elevation;
  double sx = 1.0, sy = 1.0, sz = 1.0;
  const uint16_t o = h.options;
  if (o & 0x0001) {
    x = in.Double();
    y = in.Double();
  }
  if (o & 0x0002) in.Skip(1);
  if ((o & 0x0004) && Walk.RecordSeen != nullptr) {
    char* text = ReadString(in);
    Walk.RecordSeen(SeenRecord{
        .type = EntityType::kDimension, .string = text, .layer = layer, .block = block_index});
    pc::dos::Free(text);
  } else if (o & 0x0004) {
    SkipString(in);
  }
  for (uint16_t bit : {0x0008, 0x0010, 0x0020, 0x0040}) {
    if (o & bit) in.Skip(24);
  }
  if (o & 0x0080) in.Skip(8);
  if (o & 0x0100) in.Skip(8);
  if (o & 0x0200) sx = in.Double();
  if (o & 0x0400) sy = in.Double();
  if (o & 0x0800) sz = in.Double();
  if (o & 0x2000) in.Skip(8);
  if (o & 0x4000) {
    ReadExtrusion(in);
    Point3 p{x, y, z};
    EntityToWorld(p, p, Entity.extrusion);
    x = p.x, y = p.y, z = p.z;
  }
  in.Sync();  // the block's walk moves the reader
  const BlockEntry* block = BlockAt(block_index);
  if (block != nullptr) {
    const BlockPlacement at{x, y, z, sx, sy, sz, 0.0, Entity.has_extrusion, Entity.extrusion};
    WalkBlockCopy(w, block, at, layer, 0);
  }
  SeekEntity(w.next);
  Entity.has_extrusion = false;
}

// Attributes and attribute definitions: the value or the tag as text.
void Attribute(WalkState& w, const RecordHeader& h, int16_t layer, int16_t c, WalkMode mode) {
  EntityCursor& in = w.in;
  if (w.attributes_pending && layer == 0) layer = w.insert_layer;
  const bool definition = h.entity_type() == EntityType::kAttributeDefinition;
  double x = in.Double(), y = in.Double(), height = in.Double();
  char* value = ReadString(in);
  char* shown = value;
  char* tag = nullptr;
  if (definition) {
    SkipString(in);  // the prompt
    tag = ReadString(in);
    shown = tag;
  } else if (Walk.RecordSeen != nullptr) {
    tag = ReadString(in);  // the tag, for whoever listens
  } else {
    SkipString(in);  // the tag
  }
  uint8_t attribute_flags = in.Byte();
  double rotation = 0.0, width_factor = 1.0;
  int generation = 0;
  const uint16_t o = h.options;
  if (o & 0x01) in.Skip(1);
  if (o & 0x02) rotation = in.Double();
  if (o & 0x04) width_factor = in.Double();
  if (o & 0x08) in.Skip(8);
  if (o & 0x10) in.Skip(1);
  if (o & 0x20) generation = in.Byte();
  if (o & 0xC0) in.Skip(17);
  if (Walk.RecordSeen != nullptr) {
    Walk.RecordSeen(
        SeenRecord{.type = h.entity_type(), .string = value, .tag = tag, .layer = layer});
  }
  bool drawn = definition ? mode == WalkMode::kDrawing : (attribute_flags & 0x01) == 0;
  if (drawn && LayerOn(layer)) {
    DrawStrokeText(c, x, y, Entity.elevation, height, shown, rotation, width_factor, generation);
  }
  pc::dos::Free(value);
  pc::dos::Free(tag);
}

void Text(WalkState& w, const Record& r) {
  const RecordHeader& h = r.h;
  EntityCursor& in = w.in;
  Entity.z1 = Entity.z2 = Entity.elevation;
  double v[3];
  ReadDoubles(in, v, 3);
  const double x = v[0], y = v[1], height = v[2];
  char* string = ReadString(in);
  double rotation = 0.0, width_factor = 1.0;
  int generation = 0;
  const uint16_t o = h.options;
  if (o & 0x01) rotation = in.Double();
  if (o & 0x02) width_factor = in.Double();
  if (o & 0x04) in.Skip(8);
  if (o & 0x08) in.Skip(1);
  if (o & 0x10) generation = in.Byte();
  if (o & 0x60) in.Skip(17);
  if (o & 0x80) ReadExtrusion(in);
  if (Walk.RecordSeen != nullptr)
    Walk.RecordSeen(SeenRecord{.type = EntityType::kText, .string = string, .layer = r.layer});
  if (r.on) {
    DrawStrokeText(r.c, x, y, Entity.elevation, height, string, rotation, width_factor, generation);
  }
  pc::dos::Free(string);
  KeyCheck(w);
}

void Polyline(WalkState& w, const RecordHeader& h, bool on) {
  EntityCursor& in = w.in;
  Entity.z1 = Entity.z2 = Entity.elevation;
  const uint16_t o = h.options;
  uint8_t flags = 0;
  if (o & 0x01) flags = in.Byte();
  if (o & 0x02) in.Skip(8);
  if (o & 0x04) in.Skip(8);
  if (o & 0x08) ReadExtrusion(in);
  // A mesh's count of rows is not needed: a row ends after n vertices, and
  // the mesh with its sequence end.
  bool mesh = false;
  int n = 0;
  if (o & 0x30) {
    in.Skip(2);
    n = in.Int16();
    mesh = true;
  }
  if (o & 0xC0) {
    in.Skip(2);
    n = in.Int16();
    mesh = true;
  }
  if (o & 0x100) in.Skip(2);
  w.closed_1 = flags & 0x01;
  w.closed_2 = flags & 0x20;
  w.polyline_thickness = Entity.has_thickness ? Entity.thickness : 0.0;
  w.prev_bulge = 0.0;
  w.polyline_state = on ? PolylineState::kAwaitingFirst : PolylineState::kHidden;
  FreeMesh(w);
  w.mesh = mesh;
  w.n = n;
  if (mesh) {
    if (!MeshRowsSane(in, n)) {
      w.polyline_state = PolylineState::kHidden;
    } else {
      w.row_1 = static_cast<MeshPoint*>(pc::dos::AllocZeroed(size_t(n), sizeof(MeshPoint)));
      if (w.row_1 == nullptr) FatalOutOfMemory();
      if (w.closed_1) {
        w.row_2 = static_cast<MeshPoint*>(pc::dos::AllocZeroed(size_t(n), sizeof(MeshPoint)));
        if (w.row_2 == nullptr) FatalOutOfMemory();
      }
    }
  }
  w.column = 0;
  w.has_left = w.has_above = false;
  w.first_row = w.closed_1;
}

void Vertex(WalkState& w, const RecordHeader& h, int16_t c, WalkMode mode) {
  EntityCursor& in = w.in;
  double x = in.Double(), y = in.Double();
  const uint16_t o = h.options;
  uint8_t vertex_flags = 0;
  double bulge = 0.0;
  if (w.mesh) {
    if (o & 0x08) vertex_flags = in.Byte();
  } else {
    if (o & 0x01) in.Skip(8);
    if (o & 0x02) in.Skip(8);
    if (o & 0x04) bulge = in.Double();
    if (o & 0x08) vertex_flags = in.Byte();
    if (o & 0x10) in.Skip(8);
  }
  if (w.polyline_state == PolylineState::kHidden || (vertex_flags & 0x10)) return;
  if (w.mesh) {
    if (w.row_1 == nullptr) return;
    double z = Entity.elevation;
    if (mode != WalkMode::kDrawing) BlockToWorld(&x, &y, &z);
    if (CurrentView.View3DActive) ProjectPoint(x, y, z);
    int k = w.column;
    if (w.has_left) DrawViewSegment(c, w.row_1[k - 1].x, w.row_1[k - 1].y, x, y);
    if (w.has_above) DrawViewSegment(c, w.row_1[k].x, w.row_1[k].y, x, y);
    w.row_1[k] = {x, y};
    if (w.first_row && w.row_2 != nullptr) w.row_2[k] = {x, y};
    k = (k + 1) % w.n;
    w.column = k;
    if (k != 0) {
      w.has_left = true;
    } else {
      w.has_left = false;
      w.has_above = true;
      w.first_row = false;
      if (w.closed_2)
        DrawViewSegment(c, w.row_1[0].x, w.row_1[0].y, w.row_1[w.n - 1].x, w.row_1[w.n - 1].y);
    }
    return;
  }
  if (w.polyline_state == PolylineState::kAwaitingFirst) {
    w.polyline_state = PolylineState::kDrawing;
    w.first_x = w.prev_x = x;
    w.first_y = w.prev_y = y;
    w.prev_bulge = bulge;
    Entity.z1 = Entity.elevation;
    w.first_z = Entity.elevation;
    return;
  }
  Entity.z2 = Entity.elevation;
  Entity.thickness = w.polyline_thickness;
  Entity.has_thickness = w.polyline_thickness != 0.0;
  DrawPolySegment(c, w.prev_x, w.prev_y, x, y, w.prev_bulge, mode);
  w.prev_x = x;
  w.prev_y = y;
  w.prev_bulge = bulge;
  Entity.z1 = Entity.elevation;
}

void SequenceEnd(WalkState& w, bool on, int16_t c, WalkMode mode) {
  EntityCursor& in = w.in;
  in.Skip(4);
  if (w.closed_1 && w.polyline_state != PolylineState::kHidden && on) {
    if (w.mesh) {
      if (w.row_1 != nullptr && w.row_2 != nullptr) {
        for (int k = 0; k < w.n; ++k)
          DrawViewSegment(c, w.row_1[k].x, w.row_1[k].y, w.row_2[k].x, w.row_2[k].y);
      }
    } else if (w.polyline_state == PolylineState::kDrawing) {
      Entity.z2 = w.first_z;
      Entity.thickness = w.polyline_thickness;
      Entity.has_thickness = w.polyline_thickness != 0.0;
      DrawPolySegment(c, w.prev_x, w.prev_y, w.first_x, w.first_y, w.prev_bulge, mode);
    }
  }
  KeyCheck(w);
  FreeMesh(w);
  w.mesh = false;
  w.attributes_pending = false;
  w.polyline_state = PolylineState::kHidden;
  w.closed_1 = w.closed_2 = false;
  Entity.has_extrusion = false;
  w.prev_bulge = 0.0;
  w.prev_x = w.prev_y = w.first_x = w.first_y = 0.0;
}

// 3D lines and 3D faces: corners with their own z.
void Face(EntityCursor& in, const RecordHeader& h, bool on, int16_t c, bool points_3d,
          WalkMode mode) {
  const bool face = h.entity_type() == EntityType::kFace3D;
  const int corners = face ? 4 : 2;
  double x[4] = {}, y[4] = {}, z[4];
  for (int i = 0; i < 4; ++i) z[i] = Entity.elevation;
  for (int i = 0; i < corners; ++i) {
    x[i] = in.Double();
    y[i] = in.Double();
    if (points_3d || (!Drawing.header.AC1006Layout && (h.options & (1u << i)))) z[i] = in.Double();
  }
  if (!on) return;
  uint8_t edges = 0;
  if (face && Drawing.header.AC1006Layout && (h.options & 0x01)) {
    edges = in.Byte();
    in.Skip(1);
  }
  auto edge = [&](int a, int b) {
    Entity.z1 = z[a];
    Entity.z2 = z[b];
    DrawSegment(c, x[a], y[a], x[b], y[b], mode);
  };
  if (face) {
    if (!(edges & 0x02)) edge(1, 2);
    if (!(edges & 0x04)) edge(2, 3);
    if (!(edges & 0x08)) edge(3, 0);
  }
  if (!(edges & 0x01)) edge(0, 1);
}

void Line(WalkState& w, const Record& r, WalkMode mode) {
  EntityCursor& in = w.in;
  double v[4];
  ReadDoubles(in, v, 4);
  double x1 = v[0], y1 = v[1], x2 = v[2], y2 = v[3];
  if (!r.on) {
    KeyCheck(w);
    return;
  }
  if (r.points_3d) {
    // The record holds x1, y1, z1, x2, y2, z2: the four doubles read so far
    // are x1, y1, z1, x2.
    double z1 = x2;
    x2 = y2;
    y2 = in.Double();
    double z2 = in.Double();
    Entity.z1 = z1;
    Entity.z2 = z2;
  } else {
    Entity.z1 = Entity.z2 = Entity.elevation;
  }
  if (r.h.options & 0x01) ReadExtrusion(in);
  DrawSegment(r.c, x1, y1, x2, y2, mode);
  KeyCheck(w);
}

void Point(EntityCursor& in, const Record& r, WalkMode mode) {
  double x = in.Double(), y = in.Double();
  if (r.points_3d) Entity.elevation = in.Double();
  Entity.z1 = Entity.z2 = Entity.elevation;
  if (r.h.options & 0x01) ReadExtrusion(in);
  if (r.on) DrawSegment(r.c, x, y, x, y, mode);
}

void Circle(EntityCursor& in, const Record& r, WalkMode mode) {
  double v[3];
  ReadDoubles(in, v, 3);
  const double cx = v[0], cy = v[1], radius = v[2];
  if (!r.on) return;
  if (r.h.options & 0x01) ReadExtrusion(in);
  DrawArc(r.c, cx, cy, radius, 0.0, kTwoPi, mode);
}

void Arc(WalkState& w, const Record& r, WalkMode mode) {
  EntityCursor& in = w.in;
  double v[5];
  ReadDoubles(in, v, 5);
  const double cx = v[0], cy = v[1], radius = v[2];
  double s = v[3], e = v[4];
  if (s < 0.0) s += kTwoPi;
  if (s > e) e += kTwoPi;
  double sweep = e - s;
  if (!r.on) {
    KeyCheck(w);
    return;
  }
  if (r.h.options & 0x01) ReadExtrusion(in);
  DrawArc(r.c, cx, cy, radius, s, sweep, mode);
  KeyCheck(w);
}

// Traces and solids: four corners, drawn as their outline.
void Quad(WalkState& w, const Record& r, WalkMode mode) {
  EntityCursor& in = w.in;
  double v[8];
  ReadDoubles(in, v, 8);
  Entity.z1 = Entity.z2 = Entity.elevation;
  if (!r.on) {
    KeyCheck(w);
    return;
  }
  if (r.h.options & 0x01) ReadExtrusion(in);
  DrawQuad(r.c, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], mode);
  KeyCheck(w);
}

void BlockStart(EntityCursor& in) {
  double bx = in.Double(), by = in.Double();
  SetBlockBase(bx, by, Entity.elevation);
}

// The target lies in the header's layer and options words; bit 15 makes it
// an offset into the extra section.
void Jump(WalkState& w, const RecordHeader& h) {
  int64_t target = uint16_t(h.layer) + 65536 * int64_t(h.options & 0xFF);
  if (h.options & 0x8000) target += Drawing.header.extra_start;
  w.next = int32_t(target);
}

// What reading a record's head found.
enum class Head {
  kEntity,   // an entity to draw: its data comes next
  kSkipped,  // a deleted or unknown record, passed over
  kEnd,      // the walk of this level ends
};

// What the walk asks of the open drawing and of its level at every record,
// taken once (neither changes while it is walked) into a local of the walk.
struct DrawingFacts {
  bool release_12 = false;
  // The common fields the header's flags may announce: release 11/12
  // records have one more (bit 6).
  uint8_t common_fields = 0x2B;
  // The layer drawn on by a record of layer 0: a block's entities take the
  // insert's, the drawing's own keep 0.
  int16_t layer_zero = 0;
  // The layer table (a layer index outside it is not read).
  const LayerEntry* layers = nullptr;
  uint32_t layer_count = 0;
  // The types whose records carry z values of their own (the 3D rule), as
  // a set of bits over the types 0 to 23: none but in the AC1006 layout.
  uint32_t types_carrying_z = 0;
  int32_t entity_end = 0;
};

// Types 1, 2, 21 and 22 (lines, points, 3D lines and faces: a type modulo
// 20 of 1 or 2).
constexpr uint32_t kTypesCarryingZ = (1u << 1) | (1u << 2) | (1u << 21) | (1u << 22);

// Reads the record header at record_start, where the walk stands, and the
// common fields its flags announce.
Head ReadRecordHead(WalkState& w, const DrawingFacts& facts, WalkMode mode,
                    int16_t inherited_colour, int32_t record_start, Record& r) {
  EntityCursor& in = w.in;
  // Taken apart in a register: the fields asked for below need not wait for
  // the header to be stored and loaded again.
  uint64_t head = 0;
  in.Bytes(&head, 8);
  const RecordHeader h{.type = int8_t(head),
                       .flags = uint8_t(head >> 8),
                       .length = uint16_t(head >> 16),
                       .layer = int16_t(head >> 32),
                       .options = uint16_t(head >> 48)};
  r.h = h;
  w.next = int32_t(int64_t(record_start) + h.length);
  if (h.length < 8) return Head::kEnd;
  if (h.type < 0) {
    in.Seek(w.next);
    return Head::kSkipped;
  }
  // Types past the table are passed over as long as the length stays inside
  // the file.
  if (h.type > kLastEntityType) {
    if (w.next > int64_t(DrawingFileSize())) return Head::kEnd;
    in.Seek(w.next);
    return Head::kSkipped;
  }
  const bool release_12 = facts.release_12;
  Entity.elevation = 0.0;
  r.layer = h.layer;
  if (r.layer == 0) r.layer = facts.layer_zero;
  int16_t layer_colour = 7;
  r.on = true;
  if (uint32_t(r.layer) < facts.layer_count) {
    const LayerEntry& layer = facts.layers[r.layer];
    r.on = layer.on != 0;
    layer_colour = int16_t(layer.colour);
  }
  r.c = inherited_colour != 0 ? inherited_colour : layer_colour;

  // The common fields, each there when its flag is set; most records carry
  // none of them, or an elevation alone, which comes in their middle.
  // Release 11/12 paper-space records carry one byte more, announcing
  // extended data (skipped) and a viewport index after the handle.
  const uint8_t fields = h.flags & facts.common_fields;
  uint8_t space_flags = 0;
  if (fields & 0x43) {
    if (fields & 0x40) {
      space_flags = in.Byte();
      if (space_flags & 0x02) in.Skip(uint16_t(in.Int16()));
    }
    if (fields & 0x01) {
      uint8_t colour = in.Byte();
      if (colour != 0) {
        r.c = colour;
        r.colour_given = true;
      } else if (mode == WalkMode::kDrawing) {
        r.c = 7;
      }
    }
    if (fields & 0x02) in.Skip(release_12 ? 2 : 1);
  }
  if ((facts.types_carrying_z >> h.type) & 1u) {
    r.points_3d = (h.flags & 0x04) == 0;
  } else if (h.flags & 0x04) {
    Entity.elevation = in.Double();
  }
  Entity.has_thickness = false;
  if ((fields & 0x28) == 0 && (space_flags & 0x04) == 0) return Head::kEntity;
  if (fields & 0x08) {
    Entity.thickness = in.Double();
    Entity.has_thickness = true;
  }
  if (fields & 0x20) in.Skip(in.Byte());
  if (space_flags & 0x04) in.Skip(2);
  return Head::kEntity;
}

// Reads and draws the entity's data; true when the entity has placed the
// walk at the next record itself.
bool DrawEntity(WalkState& w, const Record& r, WalkMode mode) {
  switch (r.h.entity_type()) {
    case EntityType::kLine:
      Line(w, r, mode);
      return false;
    case EntityType::kPoint:
      Point(w.in, r, mode);
      return false;
    case EntityType::kCircle:
      Circle(w.in, r, mode);
      return false;
    case EntityType::kShape:
      return false;
    case EntityType::kText:
      Text(w, r);
      return false;
    case EntityType::kArc:
      Arc(w, r, mode);
      return false;
    case EntityType::kTrace:
    case EntityType::kSolid:
      Quad(w, r, mode);
      return false;
    case EntityType::kBlockStart:
      BlockStart(w.in);
      return false;
    case EntityType::kInsert:
      Insert(w, r.h, r.layer, r.c, r.colour_given);
      return true;
    case EntityType::kAttributeDefinition:
    case EntityType::kAttribute:
      Attribute(w, r.h, r.layer, r.c, mode);
      return false;
    case EntityType::kSequenceEnd:
      SequenceEnd(w, r.on, r.c, mode);
      return false;
    case EntityType::kJump:
      Jump(w, r.h);
      return false;
    case EntityType::kPolyline:
      Polyline(w, r.h, r.on);
      return false;
    case EntityType::kVertex:
      Vertex(w, r.h, r.c, mode);
      return false;
    case EntityType::kLine3D:
    case EntityType::kFace3D:
      Face(w.in, r.h, r.on, r.c, r.points_3d, mode);
      return false;
    case EntityType::kDimension:
      Dimension(w, r.h, r.layer);
      return true;
    case EntityType::kBlockEnd:
    default:
      w.go_on = false;
      return false;
  }
}

}  // namespace

void SetDrawingBudget(uint64_t records, uint64_t vectors) {
  Walk.record_budget = records;
  Walk.vector_budget = vectors;
}

void ReadExtrusion() {
  EntityCursor in;
  ReadExtrusion(in);
  in.Sync();
}

void WalkEntities(int32_t start, WalkMode mode, int16_t inheritedLayer, int16_t inheritedColour) {
  if (!DrawingIsOpen() || !Buffers.allocated) return;
  Entity.has_extrusion = false;
  if (Walk.nesting == 0) {
    Walk.records_left = Walk.record_budget;
    Walk.vectors_left = Walk.vector_budget;
  }
  ++Walk.nesting;
  SeekEntity(start);
  WalkState w;  // its cursor starts at start
  // No walk of one level visits more records than the file can hold; one
  // that does is going round a loop of jumps.
  uint64_t level_records_left = DrawingFileSize() / 8 + 1;
  const DrawingFacts facts{
      .release_12 = Drawing.header.ac1009_records,
      .common_fields = uint8_t(Drawing.header.ac1009_records ? 0x6B : 0x2B),
      .layer_zero = mode == WalkMode::kInsertedBlock ? inheritedLayer : int16_t(0),
      .layers = Drawing.layers,
      .layer_count = uint32_t(Drawing.layer_table_size),
      .types_carrying_z = Drawing.header.AC1006Layout ? kTypesCarryingZ : 0u,
      .entity_end = Drawing.header.entity_end};
  int32_t record_start = start;
  while (w.go_on) {
    if (Walk.records_left == 0 || level_records_left == 0 || Walk.vectors_left == 0) break;
    --Walk.records_left;
    ++Walk.records_walked;
    --level_records_left;
    Record r;
    const Head head = ReadRecordHead(w, facts, mode, inheritedColour, record_start, r);
    if (head == Head::kEnd) break;
    if (head == Head::kSkipped) ++Walk.records_skipped;
    if (head == Head::kEntity) {
      ++Walk.entities_by_type[uint8_t(r.h.type)];
      const bool positioned = DrawEntity(w, r, mode);
      if (positioned) {
        w.in.Restart();
      } else {
        w.in.SeekUnlessThere(w.next);
      }
    }
    // Every way on has left the walk at the next record.
    record_start = w.next;
    if (record_start == facts.entity_end) break;
  }
  w.in.Sync();
  FreeMesh(w);
  --Walk.nesting;
}

void DrawDrawing() {
  if (!DrawingIsOpen()) return;
  ClearViewport(Viewports.current_index);
  FreeInsertFrames();
  ResetInsertFrames();
  Walk.nesting = 0;
  WalkEntities(Drawing.header.entity_start, WalkMode::kDrawing, 0, 0);
}

}  // namespace vexloadi
