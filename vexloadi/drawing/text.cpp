/*
 * Draws a string as vectors with the stroke font. DrawStrokeText pushes an insert frame at the
 * text's origin that carries scale and rotation, so the glyph code works in plain font units and
 * mirroring is a matter of signs. Each character, after the %% sequences are resolved, becomes a
 * glyph index; DrawGlyph maps the glyph's points through the frame and emits vectors, and the pen
 * moves on by the advance it returns. The frame is popped at the end.
 */
#include "vexloadi/drawing/text.h"

#include "pc/pc.h"
#include "vexloadi/drawing/entity_walk.h"
#include "vexloadi/drawing/frames.h"
#include "vexloadi/drawing/primitives.h"
#include "vexloadi/drawing/stroke_font.h"
#include "vexloadi/geometry/vector.h"

namespace vexloadi {

namespace {

struct GlyphPen {
  int16_t colour = 0;
  double u0 = 0.0;
  bool mirror_x = false;
  bool mirror_y = false;
  bool thick = false;
  double thickness = 0.0;
};

// A glyph point in local text coordinates, through the frames (the text's
// own frame included), the view and the device mapping.
DevicePoint GlyphPoint(const GlyphPen& pen, int gx, int gy, bool top) {
  double u = pen.mirror_x ? pen.u0 - gx : pen.u0 + gx;
  // Upside-down text is mirrored about the baseline.
  double v = pen.mirror_y ? -(gy - kBaseline) : gy - kBaseline;
  return ChainPoint(u, v, top ? pen.thickness : 0.0, WalkMode::kInsertedBlock, false);
}

// Walks one glyph's records; returns its advance byte.
int DrawGlyph(const GlyphPen& pen, const uint8_t* g) {
  // A draw-to starts from these, so a glyph has to open with a stroke record; otherwise its first
  // vector would start at device point 0,0.
  DevicePoint current, current_top;
  for (;;) {
    uint8_t tag = g[0];
    if (tag == kGlyphEnd) return g[1];
    if (tag == kGlyphDrawTo) {
      DevicePoint p = GlyphPoint(pen, g[1], g[2], false);
      EmitVector(current, p, pen.colour);
      if (pen.thick) {
        DevicePoint t = GlyphPoint(pen, g[1], g[2], true);
        EmitVector(p, t, pen.colour);
        EmitVector(t, current_top, pen.colour);
        EmitVector(current_top, current, pen.colour);
        current_top = t;
      }
      current = p;
      g += 3;
    } else {
      DevicePoint p1 = GlyphPoint(pen, g[1], g[2], false);
      DevicePoint p2 = GlyphPoint(pen, g[3], g[4], false);
      EmitVector(p1, p2, pen.colour);
      if (pen.thick) {
        DevicePoint t1 = GlyphPoint(pen, g[1], g[2], true);
        // The fourth corner completes the parallelogram instead of going through the point chain.
        DevicePoint t2{t1.x + (p2.x - p1.x), t1.y + (p2.y - p1.y)};
        EmitVector(p2, t2, pen.colour);
        EmitVector(t2, t1, pen.colour);
        EmitVector(t1, p1, pen.colour);
        current_top = t2;
      }
      current = p2;
      g += 5;
    }
  }
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

void DrawStrokeText(int16_t c, double x, double y, double z, double height, const char* string,
                    double rotation, double width_factor, int generation_flags) {
  // Height 3 gives 0.5 per font unit, so the six units of a capital come out 3 high. The frame's z
  // scale stays 1.0, which keeps thickness out of this scaling.
  const double g = height / kCapHeight;
  GlyphPen pen;
  pen.colour = c;
  pen.mirror_x = generation_flags == 2 || generation_flags == 6;
  pen.mirror_y = generation_flags == 4 || generation_flags == 6;
  pen.thick = Entity.has_thickness;
  pen.thickness = Entity.thickness;
  if (Entity.has_extrusion) {
    Point3 p{x, y, z};
    EntityToWorld(p, p, Entity.extrusion);
    x = p.x, y = p.y, z = p.z;
  }
  PushInsertFrame(x, y, z, g * width_factor, g, 1.0, rotation);
  if (Entity.has_extrusion) SetInsertExtrusion(Entity.extrusion);

  const size_t length = std::strlen(string);
  for (size_t p = 0; p < length; ++p) {
    // Without the cast, codes above 127 would be negative where char is signed and be drawn as
    // spaces.
    uint8_t code = uint8_t(string[p]);
    int index = (code < 32 || code > 157) ? 0 : code - 32;
    if (index == 5 && p + 1 < length && string[p + 1] == '%') {
      p += 2;
      char k = p < length ? string[p] : '\0';
      if (k == '%') {
        index = 5;
      } else if (k == 'C' || k == 'c') {
        index = 97;
      } else if (k == 'D' || k == 'd') {
        index = 95;
      } else if (k == 'P' || k == 'p') {
        index = 96;
      } else if (k == 'O' || k == 'o' || k == 'U' || k == 'u') {
        index = 0;
      } else if (IsDigit(k)) {
        // %%065 gives n = 65 and index 33, the A; a fourth digit is left as ordinary text, and a
        // number outside 32 to 157 draws a space.
        int n = 0;
        int digits = 0;
        while (digits < 3 && p < length && IsDigit(string[p])) {
          n = n * 10 + (string[p] - '0');
          ++p;
          ++digits;
        }
        --p;  // the loop's own step moves past the last digit
        index = (n - 32 >= 0 && n - 32 <= 125) ? n - 32 : 0;
      } else {
        // Not a sequence: a space, and that character is drawn next.
        index = 0;
        --p;
      }
    }
    int advance = DrawGlyph(pen, StrokeGlyph(index));
    pen.u0 += pen.mirror_x ? -(advance + 2) : advance + 2;
  }
  PopInsertFrame();
}

}  // namespace vexloadi
