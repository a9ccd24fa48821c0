// The code page 437 font in 8 x 16 dot cells, shared by the display driver
// and the window front end's text screen.
#pragma once

#include <cstdint>

#include "pc/boundary.h"

namespace pc {

constexpr int kFontCellWidth = 8;
constexpr int kFontCellHeight = 16;

// The 16 row bytes of a character from the top, most significant bit
// leftmost.
const uint8_t* Cp437Glyph8x16(uint8_t code);

}  // namespace pc
