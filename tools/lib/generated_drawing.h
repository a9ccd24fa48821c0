// A generated drawing of any size for measuring: a grid of cells, each with
// a wall line, a circle, an arc, every second one a text and every fourth
// an insert of a nested block with text, the way a large floor plan is
// made. The stored view shows the whole drawing.
#pragma once

#include <cstdint>
#include <vector>

namespace vexlo_tools {

// Exactly `entities` records in the entity section (the blocks' contents
// come on top); release 11 ("AC1009") layout.
std::vector<uint8_t> BuildGeneratedDrawing(int64_t entities);

}  // namespace vexlo_tools
