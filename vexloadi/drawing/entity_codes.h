// The codes of the entity stream: entity types as the records carry them,
// and the modes a walk runs in.
#pragma once

#include "pc/pc.h"

namespace vexloadi {

// The type byte of an entity record. Types 0, 5, 6 and 10 carry nothing a
// picture shows; they, and a block end, end the walk of their level. A
// negative type marks a deleted entity; types past the table (release 11's
// viewports among them) are passed over by their length.
enum class EntityType : int8_t {
  kLine = 1,
  kPoint = 2,
  kCircle = 3,
  kShape = 4,
  kText = 7,
  kArc = 8,
  kTrace = 9,
  kSolid = 11,
  kBlockStart = 12,
  kBlockEnd = 13,
  kInsert = 14,
  kAttributeDefinition = 15,
  kAttribute = 16,
  kSequenceEnd = 17,
  kJump = 18,
  kPolyline = 19,
  kVertex = 20,
  kLine3D = 21,
  kFace3D = 22,
  kDimension = 23,
};

constexpr int kLastEntityType = 23;

// What a walk draws; its points pass the insertion frames unless it is the
// drawing's own.
enum class WalkMode : int {
  kDrawing = 0,          // the drawing's own entities
  kInsertedBlock = 1,    // a block under an insert or dimension
  kBlockDefinition = 2,  // a block definition drawn on its own
};

}  // namespace vexloadi
