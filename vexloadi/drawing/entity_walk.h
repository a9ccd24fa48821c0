// The walk over a drawing's entity records, straight from the file.
#pragma once

#include <cstdint>

#include "vexloadi/geometry/vector.h"

// The values of the entity being drawn, shared with the primitives and the
// text drawing.
struct EntityContext {
  double elevation = 0.0;
  double thickness = 0.0;
  uint8_t has_thickness = 0;
  Point3 extrusion{0.0, 0.0, 1.0};
  uint8_t has_extrusion = 0;
  double z1 = 0.0;
  double z2 = 0.0;
};

extern EntityContext Entity;

// mode 0: the drawing's own entities; 1: a block under an insert or
// dimension; 2: a block definition drawn on its own.
void WalkEntities(int32_t start, int mode, int16_t inheritedLayer, int16_t inheritedColour);
void ReadExtrusion();
void DrawDrawing();

// Records read by every walk since the program started (for measurements).
extern uint64_t RecordsWalked;

// The most records and vectors one drawing may take before it stops as if a
// key had been pressed; VectorsLeft counts down as vectors are drawn.
void SetDrawingBudget(uint64_t records, uint64_t vectors);
extern uint64_t VectorsLeft;

// Nesting of inserts and dimensions beyond which a block is not drawn: a
// block that inserts itself, directly or through others, stops here.
constexpr int kMaxInsertNesting = 32;
