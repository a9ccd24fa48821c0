#include "vexloadi/drawing/drawing.h"

#include "pc/pc.h"
#include "vexloadi/drawing/fit.h"
#include "vexloadi/drawing/frames.h"
#include "vexloadi/drawing/read_buffers.h"
#include "vexloadi/geometry/view.h"
#include "vexloadi/geometry/viewports.h"
#include "vexloadi/reactions.h"

namespace vexloadi {

DrawingState Drawing;

namespace {

// Low byte first, sign kept: the bytes FB FF give -5, which is how a layer's colour can come out
// negative.
int16_t Int16At(const uint8_t* p) {
  return int16_t(p[0] | (p[1] << 8));
}
int32_t Int32At(const uint8_t* p) {
  return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
                 (uint32_t(p[3]) << 24));
}
double DoubleAt(const uint8_t* p) {
  double d;
  // Copied because p can lie at any byte offset, where a double may not be read directly.
  std::memcpy(&d, p, sizeof d);
  return d;
}

// Sequential reads, as the header variables are read one after another.
void ReadOn(void* destination, uint32_t count) {
  ReadDrawingAt(Drawing.source.read_offset, destination, count);
  // Moves on by the full count even after a short read, so the fields that follow keep their fixed
  // positions.
  Drawing.source.read_offset += count;
}

void SkipOn(uint32_t count) {
  Drawing.source.read_offset += count;
}

void CloseSource() {
  // A memory source has no handle, and its bytes stay the caller's.
  if (Drawing.source.open && Drawing.source.memory == nullptr)
    pc::dos::Close(Drawing.source.handle);
  Drawing.source = DrawingSource{};
}

void FreeTables() {
  pc::dos::Free(Drawing.layers);
  pc::dos::Free(Drawing.blocks);
  Drawing.layers = nullptr;
  Drawing.blocks = nullptr;
  Drawing.layer_table_size = Drawing.block_table_size = 0;
  Drawing.listable_layers = Drawing.listable_blocks = 0;
}

// How many entries of a table the file can hold: none for a count or entry
// size that is not positive; entries that would start past the end of the
// file are not there.
int UsableEntries(int32_t table_start, int16_t entry_size, int16_t count) {
  if (count <= 0 || entry_size <= 0) return 0;
  int64_t size = Drawing.source.size;
  // With a table at 1000, entries of 37 bytes and a file of 1100 bytes, entries start at 1000,
  // 1037 and 1074, so at most 3 are usable. The last may run past the end; its missing part reads
  // as zeros.
  int usable = 0;
  while (usable < count && int64_t(table_start) + int64_t(usable) * entry_size < size) ++usable;
  return usable;
}

// Entry positions are 32-bit, as the file format has them.
int64_t EntryPosition(int32_t table_start, int i, int16_t entry_size) {
  // Unsigned arithmetic lets a broken header wrap around without undefined overflow; a position
  // that turns negative reads as zeros.
  return int32_t(uint32_t(table_start) + uint32_t(i) * uint32_t(int32_t(entry_size)));
}

// Release 11/12 table entries hold a 2-byte use count after the name, before
// the colour of a layer and the offset of a block.
int TableFieldShift() {
  return Drawing.header.ac1009_records ? 2 : 0;
}

bool Open(int useStoredView) {
  if (!CheckVersion()) {
    CloseSource();
    return false;
  }
  ResetInsertFrames();
  uint8_t* h = Drawing.header.header_block;
  // Covers file offsets 20 to 119; ReadHeaderVariables goes on at 120.
  ReadDrawingAt(20, h, 100);
  Drawing.header.entity_start = Int32At(h + 0);
  Drawing.header.entity_end = Int32At(h + 4);
  Drawing.header.block_start = Int32At(h + 8);
  Drawing.header.extra_start = Int32At(h + 16);
  Drawing.header.block_entry_size = Int16At(h + 24);
  Drawing.header.block_count = Int16At(h + 26);
  Drawing.header.layer_entry_size = Int16At(h + 34);
  Drawing.header.layer_count = Int16At(h + 36);
  Drawing.header.layer_table_start = Int32At(h + 40);

  Drawing.layer_table_size =
      UsableEntries(Drawing.header.layer_table_start, Drawing.header.layer_entry_size,
                    Drawing.header.layer_count);
  // Release 11/12 put a 32-byte sentinel after the entity section: their
  // block table starts where its own descriptor says.
  Drawing.header.block_table_start =
      Drawing.header.ac1009_records ? Int32At(h + 30) : Drawing.header.entity_end;
  Drawing.block_table_size =
      UsableEntries(Drawing.header.block_table_start, Drawing.header.block_entry_size,
                    Drawing.header.block_count);
  Drawing.layers = static_cast<LayerEntry*>(
      pc::dos::AllocZeroed(size_t(Drawing.layer_table_size), sizeof(LayerEntry)));
  Drawing.blocks = static_cast<BlockEntry*>(
      pc::dos::AllocZeroed(size_t(Drawing.block_table_size), sizeof(BlockEntry)));
  // An empty table may get a null pointer, so null means failure only when entries were asked for.
  if ((Drawing.layers == nullptr && Drawing.layer_table_size != 0) ||
      (Drawing.blocks == nullptr && Drawing.block_table_size != 0)) {
    ReportError("Insufficient memory to display this drawing");
    FreeTables();
    FreeInsertFrames();
    CloseSource();
    return false;
  }
  ReadHeaderVariables(useStoredView);
  SetupView();
  ReadLayerTable();
  ReadBlockTable();
  SetupReadBuffers();
  return true;
}

}  // namespace

bool DrawingIsOpen() {
  return Drawing.source.open;
}

uint32_t DrawingFileSize() {
  return Drawing.source.size;
}

uint32_t ReadDrawingAt(int64_t offset, void* destination, uint32_t count) {
  auto* out = static_cast<uint8_t*>(destination);
  if (!Drawing.source.open || offset < 0 || offset >= Drawing.source.size) {
    std::memset(out, 0, count);
    return 0;
  }
  uint32_t available = uint32_t(std::min<int64_t>(count, int64_t(Drawing.source.size) - offset));
  std::memset(out + available, 0, count - available);
  if (Drawing.source.memory != nullptr) {
    std::memcpy(out, Drawing.source.memory + offset, available);
    return available;
  }
  uint32_t position = 0;
  uint32_t done = 0;
  if (pc::dos::Seek(Drawing.source.handle, int32_t(offset), pc::dos::kSeekSet, &position) ==
      pc::dos::kOk) {
    while (done < available) {
      uint16_t chunk = uint16_t(std::min<uint32_t>(available - done, 0xF000));
      uint16_t got = 0;
      if (pc::dos::Read(Drawing.source.handle, out + done, chunk, &got) != pc::dos::kOk || got == 0)
        break;
      done += got;
    }
  }
  // A read that fails part of the way leaves zeros behind what it gave.
  std::memset(out + done, 0, available - done);
  return done;
}

bool OpenDrawing(const char* path, int useStoredView) {
  // The old drawing goes first, so it is gone even when the new path cannot be opened.
  if (Drawing.source.open) CloseDrawing();
  uint16_t handle = 0;
  if (pc::dos::Open(path, pc::dos::kOpenRead, &handle) != pc::dos::kOk) {
    ReportError("Error opening drawing");
    return false;
  }
  uint32_t size = 0;
  pc::dos::Seek(handle, 0, pc::dos::kSeekEnd, &size);
  Drawing.source = DrawingSource{};
  Drawing.source.open = true;
  Drawing.source.handle = handle;
  Drawing.source.size = size;
  return Open(useStoredView);
}

bool OpenDrawingFromMemory(const uint8_t* bytes, uint32_t size, int useStoredView) {
  if (Drawing.source.open) CloseDrawing();
  Drawing.source = DrawingSource{};
  Drawing.source.open = true;
  Drawing.source.memory = bytes;
  Drawing.source.size = size;
  return Open(useStoredView);
}

void CloseDrawing() {
  FreeTables();
  FreeReadBuffers();
  FreeInsertFrames();
  CloseSource();
}

bool CheckVersion() {
  uint8_t first[20];
  ReadDrawingAt(0, first, sizeof first);
  std::memcpy(Drawing.header.version, first, 6);
  Drawing.header.version[6] = '\0';
  // The tags are compared as bytes; an empty file reads as zeros and is refused here.
  if (std::memcmp(first, "AC1002", 6) < 0) {
    ReportError("Unsupported drawing version");
    return false;
  }
  // Release 10 brought 3D points and the longer dimension record; releases
  // 11 and 12 ("AC1009") keep that layout and add a byte to every record
  // header and a wider linetype field.
  bool release_10_or_later =
      std::memcmp(first, "AC10", 4) == 0 && std::memcmp(first, "AC1006", 6) >= 0;
  // AC1009 sets both flags, AC1006 only this one and AC1004 neither. A tag like AC2.10 sorts above
  // all three but lacks the AC10 prefix, so it sets neither.
  Drawing.header.AC1006Layout = release_10_or_later;
  Drawing.header.ac1009_records = release_10_or_later && std::memcmp(first, "AC1009", 6) >= 0;
  return true;
}

void ReadHeaderVariables(int useStoredView) {
  uint8_t b[32];
  Drawing.source.read_offset = 120;
  ReadOn(b, 24);
  Drawing.header.extents_min = {DoubleAt(b), DoubleAt(b + 8), DoubleAt(b + 16)};
  ReadOn(b, 24);
  Drawing.header.extents_max = {DoubleAt(b), DoubleAt(b + 8), DoubleAt(b + 16)};
  SkipOn(32);
  ReadOn(b, 32);
  Drawing.header.view_centre_x = DoubleAt(b);
  Drawing.header.view_centre_y = DoubleAt(b + 8);
  Drawing.header.view_height = DoubleAt(b + 24);
  SkipOn(100);
  ReadOn(b, 24);
  double a = DoubleAt(b + 16);
  Drawing.header.stored_centre_x = Drawing.header.view_centre_x;
  Drawing.header.stored_centre_y = Drawing.header.view_centre_y;
  Drawing.header.stored_height = Drawing.header.view_height;
  Drawing.header.stored_aspect = a;
  double s = Viewports.screen_aspect;
  double h = Drawing.header.view_height;
  // A drawing whose extents were never set (release 11/12 paper space sheets
  // keep theirs elsewhere; empty drawings have +-1e20) is fitted to its
  // stored view instead, so that the view can be shown at all.
  const Point3& lo = Drawing.header.extents_min;
  const Point3& hi = Drawing.header.extents_max;
  if (!(lo.x <= hi.x && lo.y <= hi.y) && std::isfinite(h) && h > 0.0 && std::isfinite(a) &&
      a > 0.0 && std::isfinite(Drawing.header.view_centre_x) &&
      std::isfinite(Drawing.header.view_centre_y)) {
    double half_width = h * a / 2.0;
    Drawing.header.extents_min = {Drawing.header.view_centre_x - half_width,
                                  Drawing.header.view_centre_y - h / 2.0, 0.0};
    Drawing.header.extents_max = {Drawing.header.view_centre_x + half_width,
                                  Drawing.header.view_centre_y + h / 2.0, 0.0};
  }
  // A broken header can hold any bits here; the fit is made only for a
  // view that has a shape.
  if (std::isfinite(a) && a > 0.0 && std::isfinite(s) && s > 0.0 && std::isfinite(h)) {
    if (s < a) {
      double taller = h * a / s;
      Drawing.header.view_centre_y += (taller - h) / 2.0;
      Drawing.header.view_height = taller;
    } else {
      Drawing.header.view_centre_x += (h * s / a - h) * a / 2.0;
    }
  }
  if (useStoredView) {
    SkipOn(192);
    SkipOn(21);
    ReadOn(b, 24);
    Drawing.header.stored_direction = {DoubleAt(b), DoubleAt(b + 8), DoubleAt(b + 16)};
    FitView(DoubleAt(b), DoubleAt(b + 8), DoubleAt(b + 16));
  }
}

void ReadLayerTable() {
  Drawing.listable_layers = 0;
  for (int i = 0; i < Drawing.layer_table_size; ++i) {
    uint8_t e[37];
    ReadDrawingAt(
        EntryPosition(Drawing.header.layer_table_start, i, Drawing.header.layer_entry_size), e,
        sizeof e);
    LayerEntry& layer = Drawing.layers[i];
    uint8_t flags = e[0];
    layer.on = flags;
    layer.flags = flags;
    std::memcpy(layer.name, e + 1, 32);
    layer.name[32] = '\0';
    int16_t colour = Int16At(e + 33 + TableFieldShift());
    if (flags & 0x80) {
      layer.on = 0;
      layer.name[0] = '*';
      layer.colour = 0;
    } else {
      layer.colour = uint16_t(colour < 0 ? -int32_t(colour) : colour);
      layer.on = ((flags & 0x01) || colour < 0) ? 0 : 1;
      ++Drawing.listable_layers;
    }
  }
}

void ReadBlockTable() {
  Drawing.listable_blocks = 0;
  for (int i = 0; i < Drawing.block_table_size; ++i) {
    uint8_t e[38];
    ReadDrawingAt(
        EntryPosition(Drawing.header.block_table_start, i, Drawing.header.block_entry_size), e,
        sizeof e);
    BlockEntry& block = Drawing.blocks[i];
    std::memcpy(block.name, e + 1, 32);
    block.name[32] = '\0';
    block.name[33] = '\0';
    if (e[0] & 0x80) block.name[0] = '*';
    // Names that start with an asterisk in the file are left out of the count too, not just those
    // marked above.
    if (block.name[0] != '*') ++Drawing.listable_blocks;
    const uint8_t* offset = e + 33 + TableFieldShift();
    uint32_t low = uint32_t(offset[0] | (offset[1] << 8));
    // The offset has three bytes and counts from the block section: 34 12 01 is 70196, so with
    // block_start 1000 the entities begin at 71196.
    block.entity_start = int32_t(uint32_t(Drawing.header.block_start) + low + 65536u * offset[2]);
  }
}

}  // namespace vexloadi
