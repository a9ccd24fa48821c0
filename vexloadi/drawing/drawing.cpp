#include "vexloadi/drawing/drawing.h"

#include "pc/pc.h"
#include "vexloadi/drawing/frames.h"
#include "vexloadi/drawing/read_buffers.h"
#include "vexloadi/geometry/view.h"
#include "vexloadi/viewer/viewer_state.h"
#include "vexloadi/viewer/zoom.h"

DrawingHeader Drawing;
LayerEntry* Layers = nullptr;
BlockEntry* Blocks = nullptr;
int ListableLayers = 0;
int ListableBlocks = 0;
int LayerTableSize = 0;
int BlockTableSize = 0;

namespace {

// Where the open drawing's bytes come from: a DOS file, or memory.
struct DrawingSource {
  bool open = false;
  uint16_t handle = 0;
  const uint8_t* memory = nullptr;
  uint32_t size = 0;
  int64_t read_offset = 0;  // sequential reads of the header go on from here
};

DrawingSource source;

int16_t Int16At(const uint8_t* p) {
  return int16_t(p[0] | (p[1] << 8));
}
int32_t Int32At(const uint8_t* p) {
  return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
                 (uint32_t(p[3]) << 24));
}
double DoubleAt(const uint8_t* p) {
  double d;
  std::memcpy(&d, p, sizeof d);
  return d;
}

// Sequential reads, as the header variables are read one after another.
void ReadOn(void* destination, uint32_t count) {
  ReadDrawingAt(source.read_offset, destination, count);
  source.read_offset += count;
}

void SkipOn(uint32_t count) {
  source.read_offset += count;
}

void CloseSource() {
  if (source.open && source.memory == nullptr) pc::dos::Close(source.handle);
  source = DrawingSource{};
}

void FreeTables() {
  pc::dos::Free(Layers);
  pc::dos::Free(Blocks);
  Layers = nullptr;
  Blocks = nullptr;
  LayerTableSize = BlockTableSize = 0;
  ListableLayers = ListableBlocks = 0;
}

// How many entries of a table the file can hold: none for a count or entry
// size that is not positive; entries that would start past the end of the
// file are not there.
int UsableEntries(int32_t table_start, int16_t entry_size, int16_t count) {
  if (count <= 0 || entry_size <= 0) return 0;
  int64_t size = source.size;
  int usable = 0;
  while (usable < count && int64_t(table_start) + int64_t(usable) * entry_size < size) ++usable;
  return usable;
}

// Entry positions are 32-bit, as the file format has them.
int64_t EntryPosition(int32_t table_start, int i, int16_t entry_size) {
  return int32_t(uint32_t(table_start) + uint32_t(i) * uint32_t(int32_t(entry_size)));
}

// Release 11/12 table entries hold a 2-byte use count after the name, before
// the colour of a layer and the offset of a block.
int TableFieldShift() {
  return Drawing.AC1009Records ? 2 : 0;
}

bool Open(int useStoredView) {
  if (!CheckVersion()) {
    CloseSource();
    return false;
  }
  ResetInsertFrames();
  uint8_t* h = Drawing.header_block;
  ReadDrawingAt(20, h, 100);
  Drawing.entity_start = Int32At(h + 0);
  Drawing.entity_end = Int32At(h + 4);
  Drawing.block_start = Int32At(h + 8);
  Drawing.extra_start = Int32At(h + 16);
  Drawing.block_entry_size = Int16At(h + 24);
  Drawing.block_count = Int16At(h + 26);
  Drawing.layer_entry_size = Int16At(h + 34);
  Drawing.layer_count = Int16At(h + 36);
  Drawing.layer_table_start = Int32At(h + 40);
  BlockViewPosition = 0;
  BlockListPosition = 0;

  LayerTableSize =
      UsableEntries(Drawing.layer_table_start, Drawing.layer_entry_size, Drawing.layer_count);
  // Release 11/12 put a 32-byte sentinel after the entity section: their
  // block table starts where its own descriptor says.
  Drawing.block_table_start = Drawing.AC1009Records ? Int32At(h + 30) : Drawing.entity_end;
  BlockTableSize =
      UsableEntries(Drawing.block_table_start, Drawing.block_entry_size, Drawing.block_count);
  Layers =
      static_cast<LayerEntry*>(pc::dos::AllocZeroed(size_t(LayerTableSize), sizeof(LayerEntry)));
  Blocks =
      static_cast<BlockEntry*>(pc::dos::AllocZeroed(size_t(BlockTableSize), sizeof(BlockEntry)));
  if ((Layers == nullptr && LayerTableSize != 0) || (Blocks == nullptr && BlockTableSize != 0)) {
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
  return source.open;
}

uint32_t DrawingFileSize() {
  return source.size;
}

uint32_t ReadDrawingAt(int64_t offset, void* destination, uint32_t count) {
  auto* out = static_cast<uint8_t*>(destination);
  std::memset(out, 0, count);
  if (!source.open || offset < 0 || offset >= source.size) return 0;
  uint32_t available = uint32_t(std::min<int64_t>(count, int64_t(source.size) - offset));
  if (source.memory != nullptr) {
    std::memcpy(out, source.memory + offset, available);
    return available;
  }
  uint32_t position = 0;
  if (pc::dos::Seek(source.handle, int32_t(offset), pc::dos::kSeekSet, &position) != pc::dos::kOk)
    return 0;
  uint32_t done = 0;
  while (done < available) {
    uint16_t chunk = uint16_t(std::min<uint32_t>(available - done, 0xF000));
    uint16_t got = 0;
    if (pc::dos::Read(source.handle, out + done, chunk, &got) != pc::dos::kOk || got == 0) break;
    done += got;
  }
  return done;
}

bool OpenDrawing(const char* path, int useStoredView) {
  if (source.open) CloseDrawing();
  uint16_t handle = 0;
  if (pc::dos::Open(path, pc::dos::kOpenRead, &handle) != pc::dos::kOk) {
    ReportError("Error opening drawing");
    return false;
  }
  uint32_t size = 0;
  pc::dos::Seek(handle, 0, pc::dos::kSeekEnd, &size);
  source = DrawingSource{};
  source.open = true;
  source.handle = handle;
  source.size = size;
  return Open(useStoredView);
}

bool OpenDrawingFromMemory(const uint8_t* bytes, uint32_t size, int useStoredView) {
  if (source.open) CloseDrawing();
  source = DrawingSource{};
  source.open = true;
  source.memory = bytes;
  source.size = size;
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
  std::memcpy(Drawing.version, first, 6);
  Drawing.version[6] = '\0';
  if (std::memcmp(first, "AC1002", 6) < 0) {
    ReportError("Unsupported drawing version");
    return false;
  }
  // Release 10 brought 3D points and the longer dimension record; releases
  // 11 and 12 ("AC1009") keep that layout and add a byte to every record
  // header and a wider linetype field.
  bool release_10_or_later =
      std::memcmp(first, "AC10", 4) == 0 && std::memcmp(first, "AC1006", 6) >= 0;
  Drawing.AC1006Layout = release_10_or_later ? 1 : 0;
  Drawing.AC1009Records = release_10_or_later && std::memcmp(first, "AC1009", 6) >= 0 ? 1 : 0;
  return true;
}

void ReadHeaderVariables(int useStoredView) {
  uint8_t b[32];
  source.read_offset = 120;
  ReadOn(b, 24);
  Drawing.extents_min = {DoubleAt(b), DoubleAt(b + 8), DoubleAt(b + 16)};
  ReadOn(b, 24);
  Drawing.extents_max = {DoubleAt(b), DoubleAt(b + 8), DoubleAt(b + 16)};
  SkipOn(32);
  ReadOn(b, 32);
  Drawing.view_centre_x = DoubleAt(b);
  Drawing.view_centre_y = DoubleAt(b + 8);
  Drawing.view_height = DoubleAt(b + 24);
  SkipOn(100);
  ReadOn(b, 24);
  double a = DoubleAt(b + 16);
  double s = ScreenAspect;
  double h = Drawing.view_height;
  // A drawing whose extents were never set (release 11/12 paper space sheets
  // keep theirs elsewhere; empty drawings have +-1e20) is fitted to its
  // stored view instead, so that the view can be shown at all.
  const Point3& lo = Drawing.extents_min;
  const Point3& hi = Drawing.extents_max;
  if (!(lo.x <= hi.x && lo.y <= hi.y) && std::isfinite(h) && h > 0.0 && std::isfinite(a) &&
      a > 0.0 && std::isfinite(Drawing.view_centre_x) && std::isfinite(Drawing.view_centre_y)) {
    double half_width = h * a / 2.0;
    Drawing.extents_min = {Drawing.view_centre_x - half_width, Drawing.view_centre_y - h / 2.0,
                           0.0};
    Drawing.extents_max = {Drawing.view_centre_x + half_width, Drawing.view_centre_y + h / 2.0,
                           0.0};
  }
  // A broken header can hold any bits here; the fit is made only for a
  // view that has a shape.
  if (std::isfinite(a) && a > 0.0 && std::isfinite(s) && s > 0.0 && std::isfinite(h)) {
    if (s < a) {
      double taller = h * a / s;
      Drawing.view_centre_y += (taller - h) / 2.0;
      Drawing.view_height = taller;
    } else {
      Drawing.view_centre_x += (h * s / a - h) * a / 2.0;
    }
  }
  if (useStoredView) {
    SkipOn(192);
    SkipOn(21);
    ReadOn(b, 24);
    FitView(DoubleAt(b), DoubleAt(b + 8), DoubleAt(b + 16));
  }
}

void ReadLayerTable() {
  ListableLayers = 0;
  for (int i = 0; i < LayerTableSize; ++i) {
    uint8_t e[37];
    ReadDrawingAt(EntryPosition(Drawing.layer_table_start, i, Drawing.layer_entry_size), e,
                  sizeof e);
    LayerEntry& layer = Layers[i];
    uint8_t flags = e[0];
    layer.on = flags;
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
      ++ListableLayers;
    }
  }
}

void ReadBlockTable() {
  ListableBlocks = 0;
  for (int i = 0; i < BlockTableSize; ++i) {
    uint8_t e[38];
    ReadDrawingAt(EntryPosition(Drawing.block_table_start, i, Drawing.block_entry_size), e,
                  sizeof e);
    BlockEntry& block = Blocks[i];
    std::memcpy(block.name, e + 1, 32);
    block.name[32] = '\0';
    block.name[33] = '\0';
    if (e[0] & 0x80) block.name[0] = '*';
    if (block.name[0] != '*') ++ListableBlocks;
    const uint8_t* offset = e + 33 + TableFieldShift();
    uint32_t low = uint32_t(offset[0] | (offset[1] << 8));
    block.entity_start = int32_t(uint32_t(Drawing.block_start) + low + 65536u * offset[2]);
  }
}

void ReportError(const char* message) {
  pc::dos::Printf("\n %s \n press a key ", message);
  pc::bios::ReadKey();
}
