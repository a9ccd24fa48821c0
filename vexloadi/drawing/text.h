// Text, attributes and attribute definitions, drawn with the stroke font.
#pragma once

#include "pc/pc.h"

namespace vexloadi {

void DrawStrokeText(int16_t c, double x, double y, double z, double height, const char* string,
                    double rotation, double width_factor, int generation_flags);

// The glyph the font draws at position p of a string of `length` bytes,
// with the %% sequences read as the text drawing reads them (%%d, %%p, %%c,
// %%nnn, %%%; the over- and underline switches a space); a sequence moves p
// to its last character. Glyph i is character code i + 32; 0 is also the
// space drawn for codes the font has no glyph for. Every character of every
// string is read here, most of them no sequence: those are found inline.
int TextSequenceGlyphAt(const char* string, size_t length, size_t& p);
inline int TextGlyphAt(const char* string, size_t length, size_t& p) {
  const uint8_t code = uint8_t(string[p]);
  if (code != '%') return (code < 32 || code > 157) ? 0 : code - 32;
  return TextSequenceGlyphAt(string, length, p);
}

}  // namespace vexloadi
