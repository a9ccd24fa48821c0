// The walk over a drawing's entity records, straight from the file.
#pragma once

#include "pc/pc.h"
#include "vexloadi/drawing/entity_codes.h"
#include "vexloadi/geometry/vector.h"

namespace vexloadi {

// The values of the entity being drawn, shared with the primitives and the
// text drawing.
struct EntityContext {
  double elevation = 0.0;
  double thickness = 0.0;
  bool has_thickness = false;
  Point3 extrusion{0.0, 0.0, 1.0};
  bool has_extrusion = false;
  double z1 = 0.0;
  double z2 = 0.0;

  void Reset() { *this = EntityContext{}; }
};

extern EntityContext Entity;

// One record for whoever listens to the walk (WalkProgress::RecordSeen).
// The strings are as the file holds them (with their %% codes) and live
// only during the call.
struct SeenRecord {
  EntityType type = EntityType::kText;  // text, attribute, definition, dimension, insert
  // A text's string, an attribute's value, a definition's default, a
  // dimension's own text.
  const char* string = nullptr;
  const char* tag = nullptr;  // an attribute's or a definition's tag
  int16_t layer = 0;          // an index of the layer table
  int16_t block = -1;         // an insert's or a dimension's block (an index of the block table)
};

// How far the walks have gone, and what one drawing may still cost before it
// stops as if a key had been pressed: a broken file whose inserts multiply
// without end (arrays of thousands inside blocks inserted thousands of
// times, texts of 32,000 characters) must not hold the program for minutes.
// Real drawings stay far below both budgets.
struct WalkProgress {
  // Records read by every walk since the program started (for measurements).
  uint64_t records_walked = 0;
  uint64_t record_budget = 20'000'000;
  uint64_t vector_budget = 50'000'000;
  // What the drawing being drawn has left; vectors_left counts down as
  // vectors are drawn.
  uint64_t records_left = 0;
  uint64_t vectors_left = 0;
  // The depth of nested walks (inserts and dimensions) under way.
  int nesting = 0;
  // What the walks met since the last reset, for whoever reports on a
  // drawing: entity records read by type (inside blocks as often as the
  // blocks are drawn), and records passed over (deleted, or of no known type).
  uint64_t entities_by_type[kLastEntityType + 1] = {};
  uint64_t records_skipped = 0;
  // Called with every text, attribute, attribute definition, dimension and
  // insert the walk reads, drawn or not (on a layer that is off, invisible),
  // so that a catalogue takes the drawing's words and blocks from the same
  // walk; null: nobody listens.
  void (*RecordSeen)(const struct SeenRecord& record) = nullptr;

  // Back to the start of the program (tests).
  void Reset() { *this = WalkProgress{}; }
};

extern WalkProgress Walk;

void WalkEntities(int32_t start, WalkMode mode, int16_t inheritedLayer, int16_t inheritedColour);
void ReadExtrusion();
void DrawDrawing();

// The most records and vectors one drawing may take.
void SetDrawingBudget(uint64_t records, uint64_t vectors);

// Nesting of inserts and dimensions beyond which a block is not drawn: a
// block that inserts itself, directly or through others, stops here.
constexpr int kMaxInsertNesting = 32;

}  // namespace vexloadi
