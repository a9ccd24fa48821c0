#include "vexloadi/drawing/text.h"

#include "pc/pc.h"
#include "vexloadi/devices/display.h"
#include "vexloadi/drawing/entity_walk.h"
#include "vexloadi/drawing/frames.h"
#include "vexloadi/drawing/primitives.h"
#include "vexloadi/drawing/stroke_font.h"
#include "vexloadi/geometry/vector.h"
#include "vexloadi/geometry/viewports.h"

namespace vexloadi {

namespace {

struct GlyphPen {
  const PointChain* chain = nullptr;  // through the text's own frame
  int16_t colour = 0;
  double u0 = 0.0;
  bool mirror_x = false;
  bool mirror_y = false;
  bool thick = false;
  double thickness = 0.0;
};

// A glyph point in local text coordinates, through the frames (the text's
// own frame included), the view and the device mapping.
[[gnu::always_inline]] inline DevicePoint GlyphPoint(const GlyphPen& pen, int gx, int gy,
                                                     bool top) {
  double u = pen.mirror_x ? pen.u0 - gx : pen.u0 + gx;
  // Upside-down text is mirrored about the baseline.
  double v = pen.mirror_y ? -(gy - kBaseline) : gy - kBaseline;
  return (*pen.chain)(u, v, top ? pen.thickness : 0.0);
}

// Walks one glyph's records; returns its advance byte.
int DrawGlyph(const GlyphPen& pen, const uint8_t* g) {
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

// The glyph at a '%' (index 5), which may start a sequence.
int TextSequenceGlyphAt(const char* string, size_t length, size_t& p) {
  const int index = 5;
  if (p + 1 >= length || string[p + 1] != '%') return index;
  p += 2;
  char k = p < length ? string[p] : '\0';
  if (k == '%') return 5;
  if (k == 'C' || k == 'c') return 97;
  if (k == 'D' || k == 'd') return 95;
  if (k == 'P' || k == 'p') return 96;
  if (k == 'O' || k == 'o' || k == 'U' || k == 'u') return 0;
  if (IsDigit(k)) {
    int n = 0;
    int digits = 0;
    while (digits < 3 && p < length && IsDigit(string[p])) {
      n = n * 10 + (string[p] - '0');
      ++p;
      ++digits;
    }
    --p;  // the caller's own step moves past the last digit
    return (n - 32 >= 0 && n - 32 <= 125) ? n - 32 : 0;
  }
  // Not a sequence: a space, and that character is drawn next.
  --p;
  return 0;
}

namespace {

// The font units a glyph's points span, and its advance.
struct GlyphExtent {
  bool empty = true;
  int min_x = 0, max_x = 0, min_y = 0, max_y = 0;
  int advance = 0;
};

struct GlyphExtents {
  GlyphExtent glyph[kStrokeGlyphCount];
  // The rows that the points of all glyphs span.
  int min_y = 0, max_y = 0;
  GlyphExtents() {
    for (int i = 0; i < kStrokeGlyphCount; ++i) {
      GlyphExtent& e = glyph[i];
      auto take = [&e](int x, int y) {
        if (e.empty) e.min_x = e.max_x = x, e.min_y = e.max_y = y;
        e.min_x = std::min(e.min_x, x), e.max_x = std::max(e.max_x, x);
        e.min_y = std::min(e.min_y, y), e.max_y = std::max(e.max_y, y);
        e.empty = false;
      };
      for (const uint8_t* g = StrokeGlyph(i);;) {
        if (g[0] == kGlyphEnd) {
          e.advance = g[1];
          break;
        }
        if (g[0] == kGlyphDrawTo) {
          take(g[1], g[2]);
          g += 3;
        } else {
          take(g[1], g[2]);
          take(g[3], g[4]);
          g += 5;
        }
      }
    }
    bool any = false;
    for (const GlyphExtent& e : glyph) {
      if (e.empty) continue;
      if (!any) min_y = e.min_y, max_y = e.max_y;
      min_y = std::min(min_y, e.min_y), max_y = std::max(max_y, e.max_y);
      any = true;
    }
  }
};
const GlyphExtents kGlyphExtents;

// Whether no stroke of the string can reach the viewport: the box of all its
// glyph points, in local text coordinates from the baseline up to the
// thickness, is carried through the same chain as the points, and the chain
// is affine, so its corners hold every stroke.
bool TextBeyondViewport(const GlyphPen& pen, const char* string, size_t length) {
  if (Display.LineOutput != &DrawLine) return false;
  const PointChain& chain = *pen.chain;
  const bool apart = chain.Separable();
  // A point of the box: by its column and row where the chain keeps them
  // apart (the same bits as the whole point).
  const auto at = [&chain, apart](double u, double v, double w) -> DevicePoint {
    if (apart) return {chain.MapX(u), chain.MapY(v)};
    return chain(u, v, w);
  };
  // A string that starts on the viewport is drawn without finding its box:
  // most strings of a drawing seen whole do.
  const DevicePoint start = at(0.0, 0.0, 0.0);
  const Viewport& viewport = CurrentViewport();
  if (start.x >= viewport.x0 && start.x <= viewport.x1 && start.y >= viewport.y0 &&
      start.y <= viewport.y1) {
    return false;
  }
  bool any = false;
  double u_lo = 0.0, u_hi = 0.0;
  int v_lo = 0, v_hi = 0;
  double u0 = 0.0;
  for (size_t p = 0; p < length; ++p) {
    const GlyphExtent& e = kGlyphExtents.glyph[TextGlyphAt(string, length, p)];
    if (!e.empty) {
      const double a = pen.mirror_x ? u0 - e.max_x : u0 + e.min_x;
      const double b = pen.mirror_x ? u0 - e.min_x : u0 + e.max_x;
      const int c = pen.mirror_y ? -(e.max_y - kBaseline) : e.min_y - kBaseline;
      const int d = pen.mirror_y ? -(e.min_y - kBaseline) : e.max_y - kBaseline;
      if (!any) u_lo = a, u_hi = b, v_lo = c, v_hi = d;
      u_lo = std::min(u_lo, a), u_hi = std::max(u_hi, b);
      v_lo = std::min(v_lo, c), v_hi = std::max(v_hi, d);
      any = true;
    }
    u0 += pen.mirror_x ? -(e.advance + 2) : e.advance + 2;
  }
  if (!any) return false;
  // Three corners give the box's edges; the others are their sums.
  const DevicePoint o = at(u_lo, v_lo, 0.0), du = at(u_hi, v_lo, 0.0), dv = at(u_lo, v_hi, 0.0);
  const DevicePoint eu{du.x - o.x, du.y - o.y}, ev{dv.x - o.x, dv.y - o.y};
  DevicePoint ew{0.0, 0.0};
  if (pen.thick) {
    const DevicePoint dw = at(u_lo, v_lo, pen.thickness);
    ew = {dw.x - o.x, dw.y - o.y};
  }
  DevicePoint corners[8];
  int n = 0;
  for (int w = 0; w < (pen.thick ? 2 : 1); ++w)
    for (int i = 0; i < 4; ++i)
      corners[n++] = {o.x + ((i & 1) ? eu.x : 0.0) + ((i & 2) ? ev.x : 0.0) + (w ? ew.x : 0.0),
                      o.y + ((i & 1) ? eu.y : 0.0) + ((i & 2) ? ev.y : 0.0) + (w ? ew.y : 0.0)};
  return HullBeyondViewport(corners, n);
}

// One glyph whose columns and rows are in device dots already; returns its
// advance byte. The strokes are those of DrawGlyph, and so is the current
// point before the first one: the device origin.
int DrawGlyphInDots(int16_t colour, const uint8_t* g, const int32_t* column, const int32_t* row) {
  int32_t x = 0, y = 0;
  for (;;) {
    const uint8_t tag = g[0];
    if (tag == kGlyphEnd) return g[1];
    if (tag == kGlyphDrawTo) {
      const int32_t x2 = column[g[1]], y2 = row[g[2]];
      EmitDots(x, y, x2, y2, colour);
      x = x2, y = y2;
      g += 3;
    } else {
      x = column[g[3]], y = row[g[4]];
      EmitDots(column[g[1]], row[g[2]], x, y, colour);
      g += 5;
    }
  }
}

// A string without thickness whose chain is separable: the device x of a
// glyph point depends on its column alone and its device y on its row
// alone, so each row of the string and each column of a glyph goes through
// the chain and is truncated once, by the same operations as a whole point,
// and a stroke costs a look-up per coordinate.
void DrawStringInDots(const GlyphPen& pen, const char* string, size_t length) {
  // Only the rows and columns the glyphs use are filled, and only they are
  // read.
  int32_t row[256];
  for (int gy = kGlyphExtents.min_y; gy <= kGlyphExtents.max_y; ++gy)
    row[gy] = TruncateToInt32(pen.chain->MapY(pen.mirror_y ? -(gy - kBaseline) : gy - kBaseline));
  int32_t column[256];
  double u0 = pen.u0;
  for (size_t p = 0; p < length; ++p) {
    const int index = TextGlyphAt(string, length, p);
    const GlyphExtent& e = kGlyphExtents.glyph[index];
    if (!e.empty) {
      for (int gx = e.min_x; gx <= e.max_x; ++gx)
        column[gx] = TruncateToInt32(pen.chain->MapX(pen.mirror_x ? u0 - gx : u0 + gx));
    }
    const int advance = DrawGlyphInDots(pen.colour, StrokeGlyph(index), column, row);
    u0 += pen.mirror_x ? -(advance + 2) : advance + 2;
  }
}

}  // namespace

void DrawStrokeText(int16_t c, double x, double y, double z, double height, const char* string,
                    double rotation, double width_factor, int generation_flags) {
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
  const PointChain chain(WalkMode::kInsertedBlock, false);
  pen.chain = &chain;

  const size_t length = std::strlen(string);
  if (TextBeyondViewport(pen, string, length)) {
    // Nothing of it can be seen.
  } else if (chain.Separable() && !pen.thick) {
    DrawStringInDots(pen, string, length);
  } else {
    for (size_t p = 0; p < length; ++p) {
      int advance = DrawGlyph(pen, StrokeGlyph(TextGlyphAt(string, length, p)));
      pen.u0 += pen.mirror_x ? -(advance + 2) : advance + 2;
    }
  }
  PopInsertFrame();
}

}  // namespace vexloadi
