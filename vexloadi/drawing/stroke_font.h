// The built-in stroke font that every text of a drawing is drawn with.
//
// A glyph is a byte sequence of records on a small grid of font units:
//   draw-to  1, x, y              a vector from the current point to (x, y)
//   stroke   s, x1, y1, x2, y2    a vector from (x1, y1) to (x2, y2); s is neither 0 nor 1
//   end      0, a                 the pen then advances a + 2 units
// x runs from 0 to 6, the baseline lies at y = 4 and the cap height at y = 10;
// descenders reach y = 2 and accents y = 11.
//
// Pure data: tools link this file on its own.
#pragma once

#include "pc/pc.h"

namespace vexloadi {

constexpr uint8_t kGlyphEnd = 0;
constexpr uint8_t kGlyphDrawTo = 1;
// Our glyphs open with kGlyphStroke and use kGlyphLift for every later
// stroke; any tag other than end and draw-to reads as a stroke.
constexpr uint8_t kGlyphStroke = 2;
constexpr uint8_t kGlyphLift = 3;

constexpr int kStrokeGlyphCount = 126;
constexpr int kStrokeFirstCode = 32;  // glyph index i is character code i + 32

constexpr double kCapHeight = 6.0;  // font units per text height
constexpr int kBaseline = 4;

// The glyph of index 0 to 125; any other index gives the space glyph.
const uint8_t* StrokeGlyph(int index);

}  // namespace vexloadi
