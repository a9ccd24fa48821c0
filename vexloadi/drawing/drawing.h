// The open drawing: its header fields, its layer and block tables, and the
// byte source its entities are read from.
#pragma once

#include "pc/pc.h"
#include "vexloadi/geometry/vector.h"

namespace vexloadi {

struct DrawingHeader {
  uint8_t header_block[100] = {};
  int32_t entity_start = 0;
  int32_t entity_end = 0;
  int32_t block_start = 0;
  int32_t extra_start = 0;
  int16_t block_entry_size = 0;
  int16_t block_count = 0;
  int16_t layer_entry_size = 0;
  int16_t layer_count = 0;
  int32_t layer_table_start = 0;
  // Where the block table is read: the entity section end, or for release
  // 11/12 the block table descriptor's own start.
  int32_t block_table_start = 0;
  Point3 extents_min;
  Point3 extents_max;
  double view_centre_x = 0.0;
  double view_centre_y = 0.0;
  double view_height = 0.0;
  // The stored view as the file holds it (the three above are widened to
  // the screen's shape): centre, height, width over height, and the
  // direction (read only when the drawing is opened at its stored view).
  double stored_centre_x = 0.0;
  double stored_centre_y = 0.0;
  double stored_height = 0.0;
  double stored_aspect = 0.0;
  Point3 stored_direction{0.0, 0.0, 1.0};
  bool AC1006Layout = false;
  // Release 11/12 records carry a byte more after the header and a 2-byte
  // linetype field.
  bool ac1009_records = false;
  char version[7] = {};
};

struct LayerEntry {
  uint8_t on = 0;
  char name[33] = {};
  uint16_t colour = 0;
  uint8_t flags = 0;  // the table entry's flags as the file holds them (bit 0: frozen)
};

struct BlockEntry {
  char name[34] = {};
  int32_t entity_start = 0;
};

// Where the open drawing's bytes come from: a DOS file, or memory.
struct DrawingSource {
  bool open = false;
  uint16_t handle = 0;
  const uint8_t* memory = nullptr;
  uint32_t size = 0;
  int64_t read_offset = 0;  // sequential reads of the header go on from here
};

// The open drawing (one at a time): its header, its tables and its source.
struct DrawingState {
  DrawingHeader header;
  LayerEntry* layers = nullptr;
  BlockEntry* blocks = nullptr;
  int listable_layers = 0;
  int listable_blocks = 0;
  // Entries actually held by the tables (the header's counts, less what a
  // broken file cannot supply).
  int layer_table_size = 0;
  int block_table_size = 0;
  DrawingSource source;

  // Forgets the open drawing without closing it (tests, after a new boot).
  void Reset() { *this = DrawingState{}; }
};

extern DrawingState Drawing;

bool DrawingIsOpen();

bool OpenDrawing(const char* path, int useStoredView);
// The same from bytes in memory (tests and the fuzzer); the bytes must stay
// until the drawing is closed.
bool OpenDrawingFromMemory(const uint8_t* bytes, uint32_t size, int useStoredView);
void CloseDrawing();
bool CheckVersion();
void ReadHeaderVariables(int useStoredView);
void ReadLayerTable();
void ReadBlockTable();

// Reads count bytes at a file offset of the open drawing; bytes past the
// end of the file (or before its start) read as zero. Returns the bytes that
// came from the file.
uint32_t ReadDrawingAt(int64_t offset, void* destination, uint32_t count);
// The size of the open drawing's file.
uint32_t DrawingFileSize();

}  // namespace vexloadi
