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

// The stroke font made ready once for drawing strings: each glyph's strokes
// as pairs of points, and the extents that box it. A point is given twice:
// as a slot of the glyph's columns and a slot of the font's rows (for a
// chain that keeps x and y apart), and as a slot of the glyph's own points
// (for any chain). Slot 0 of each is the device origin, where a glyph that
// opens with a draw-to starts from (none of ours does); the others are the
// font columns the glyph uses, every row of the font from its lowest, and
// the points the glyph's records name, each once.
struct CompiledGlyph {
  bool empty = true;  // no points: nothing is drawn and no box is taken
  int min_x = 0, max_x = 0, min_y = 0, max_y = 0;
  int advance = 0;
  // The pen's move past the glyph, as a double: plain and mirrored.
  double step[2] = {0.0, 0.0};
  int first_column = 0, column_count = 0;  // in CompiledFont::columns
  int first_stroke = 0, stroke_count = 0;  // in CompiledFont::strokes
  int first_point = 0, point_count = 0;    // in CompiledFont::point_x and point_y
};

struct CompiledStroke {
  uint16_t column1 = 0, row1 = 0, column2 = 0, row2 = 0;  // slots
  uint16_t point1 = 0, point2 = 0;                        // slots
};

struct CompiledFont {
  // The font has 534 strokes, 340 glyph columns and 673 glyph points;
  // should it outgrow these, every string is drawn record by record.
  static constexpr int kStrokeCapacity = 2048;
  static constexpr int kColumnCapacity = 1024;
  static constexpr int kPointCapacity = 2048;

  CompiledGlyph glyph[kStrokeGlyphCount];
  // The font columns of each glyph in order: its slot i + 1 is
  // columns[first_column + i].
  uint8_t columns[kColumnCapacity] = {};
  // The points of each glyph in order: its slot i + 1 is point i.
  uint8_t point_x[kPointCapacity] = {}, point_y[kPointCapacity] = {};
  CompiledStroke strokes[kStrokeCapacity];
  int column_total = 0, stroke_total = 0, point_total = 0;
  bool fits = true;
  // Over all glyphs: the rows the points span, and the bounds a string's
  // box is first taken from.
  int min_y = 0, max_y = 0;
  int min_x = 0, max_x = 0;
  int max_step = 0;  // the largest advance + 2
  // Some glyph opens with a draw-to: its first stroke starts at the device
  // origin, which no box of the glyph's points holds.
  bool from_origin = false;
  // The local coordinate of every column and row slot but the origin's, as
  // a glyph point's is found: plain, and mirrored (about the left edge, or
  // the baseline). A mirrored column is added to the pen where the point
  // subtracts it, which in IEEE arithmetic is the same operation.
  // One more each, read (never used) by the pairs of MapSlots.
  double column_u[2][kColumnCapacity + 1] = {};
  double row_v[2][257] = {};
  int row_count = 0;

  CompiledFont() {
    bool any = false;
    for (int i = 0; i < kStrokeGlyphCount; ++i) {
      CompiledGlyph& e = glyph[i];
      auto take = [&e](int x, int y) {
        if (e.empty) e.min_x = e.max_x = x, e.min_y = e.max_y = y;
        e.min_x = std::min(e.min_x, x), e.max_x = std::max(e.max_x, x);
        e.min_y = std::min(e.min_y, y), e.max_y = std::max(e.max_y, y);
        e.empty = false;
      };
      const uint8_t* g = StrokeGlyph(i);
      for (; g[0] != kGlyphEnd; g += g[0] == kGlyphDrawTo ? 3 : 5) {
        take(g[1], g[2]);
        if (g[0] != kGlyphDrawTo) take(g[3], g[4]);
      }
      e.advance = g[1];
      e.step[0] = e.advance + 2;
      e.step[1] = -(e.advance + 2);
      max_step = std::max(max_step, e.advance + 2);
      if (e.empty) continue;
      if (!any) min_x = e.min_x, max_x = e.max_x, min_y = e.min_y, max_y = e.max_y;
      min_x = std::min(min_x, e.min_x), max_x = std::max(max_x, e.max_x);
      min_y = std::min(min_y, e.min_y), max_y = std::max(max_y, e.max_y);
      any = true;
    }
    for (int i = 0; i < kStrokeGlyphCount && fits; ++i) Compile(i);
    for (int i = 0; i < column_total; ++i) {
      column_u[0][i] = columns[i];
      column_u[1][i] = -double(columns[i]);
    }
    row_count = any ? max_y - min_y + 1 : 0;
    for (int i = 0; i < row_count; ++i) {
      const int gy = min_y + i;
      row_v[0][i] = gy - kBaseline;
      row_v[1][i] = -(gy - kBaseline);
    }
  }

 private:
  // The strokes of DrawGlyph, the current point of each draw-to kept as
  // slots.
  void Compile(int index) {
    CompiledGlyph& e = glyph[index];
    e.first_column = column_total;
    if (!e.empty) {
      for (int x = e.min_x; x <= e.max_x; ++x) {
        if (!GlyphUsesColumn(StrokeGlyph(index), x)) continue;
        if (column_total == kColumnCapacity) {
          fits = false;
          return;
        }
        columns[column_total++] = uint8_t(x);
      }
    }
    e.column_count = column_total - e.first_column;
    const auto column = [&](int x) {
      int slot = 1;
      while (columns[e.first_column + slot - 1] != x) ++slot;  // every point's is there
      return uint16_t(slot);
    };
    const auto row = [&](int y) { return uint16_t(y - min_y + 1); };
    e.first_point = point_total;
    const auto point = [&](int x, int y) {
      for (int i = e.first_point; i < point_total; ++i)
        if (point_x[i] == x && point_y[i] == y) return uint16_t(i - e.first_point + 1);
      // A string's glyph holds its points' dots in 256 slots and the origin's.
      if (point_total == kPointCapacity || point_total - e.first_point == 256) {
        fits = false;
        return uint16_t(0);
      }
      point_x[point_total] = uint8_t(x), point_y[point_total] = uint8_t(y);
      return uint16_t(++point_total - e.first_point);
    };
    e.first_stroke = stroke_total;
    CompiledStroke current;  // its second point: the origin
    for (const uint8_t* g = StrokeGlyph(index); g[0] != kGlyphEnd;) {
      if (stroke_total == kStrokeCapacity) {
        fits = false;
        return;
      }
      CompiledStroke& s = strokes[stroke_total++];
      if (g[0] == kGlyphDrawTo) {
        if (g == StrokeGlyph(index)) from_origin = true;
        s = {current.column2, current.row2,   column(g[1]),
             row(g[2]),       current.point2, point(g[1], g[2])};
        g += 3;
      } else {
        s = {column(g[1]), row(g[2]),         column(g[3]),
             row(g[4]),    point(g[1], g[2]), point(g[3], g[4])};
        g += 5;
      }
      current = s;
    }
    e.stroke_count = stroke_total - e.first_stroke;
    e.point_count = point_total - e.first_point;
  }
  static bool GlyphUsesColumn(const uint8_t* g, int x) {
    for (; g[0] != kGlyphEnd; g += g[0] == kGlyphDrawTo ? 3 : 5) {
      if (g[1] == x || (g[0] != kGlyphDrawTo && g[3] == x)) return true;
    }
    return false;
  }
};
const CompiledFont kFont;

// A string's glyph points in local text coordinates: u along the baseline
// and v up from it. Both are whole font units, exact in doubles.
struct TextBox {
  double u_lo = 0.0, u_hi = 0.0;
  int v_lo = 0, v_hi = 0;
};

// A box that holds every glyph point of a string of `length` bytes, from the
// font's bounds alone: the string has at most `length` glyphs, each
// advances it by at most the largest step, and each glyph's points lie
// within the font's columns and rows.
TextBox FontBox(const GlyphPen& pen, size_t length) {
  const double reach = double(length - 1) * double(kFont.max_step);
  TextBox b;
  if (pen.mirror_x) {
    b.u_lo = -reach - double(kFont.max_x), b.u_hi = -double(kFont.min_x);
  } else {
    b.u_lo = double(kFont.min_x), b.u_hi = reach + double(kFont.max_x);
  }
  b.v_lo = pen.mirror_y ? -(kFont.max_y - kBaseline) : kFont.min_y - kBaseline;
  b.v_hi = pen.mirror_y ? -(kFont.min_y - kBaseline) : kFont.max_y - kBaseline;
  return b;
}

// The box of the string's own glyph points; false when it has none.
bool StringBox(const GlyphPen& pen, const char* string, size_t length, TextBox& b) {
  bool any = false;
  double u0 = 0.0;
  for (size_t p = 0; p < length; ++p) {
    const CompiledGlyph& e = kFont.glyph[TextGlyphAt(string, length, p)];
    if (!e.empty) {
      const double a = pen.mirror_x ? u0 - e.max_x : u0 + e.min_x;
      const double c = pen.mirror_x ? u0 - e.min_x : u0 + e.max_x;
      const int d = pen.mirror_y ? -(e.max_y - kBaseline) : e.min_y - kBaseline;
      const int f = pen.mirror_y ? -(e.min_y - kBaseline) : e.max_y - kBaseline;
      if (!any) b = {a, c, d, f};
      b.u_lo = std::min(b.u_lo, a), b.u_hi = std::max(b.u_hi, c);
      b.v_lo = std::min(b.v_lo, d), b.v_hi = std::max(b.v_hi, f);
      any = true;
    }
    u0 += e.step[pen.mirror_x];
  }
  return any;
}

// Whether no stroke inside the box can reach the viewport. Where the chain
// keeps columns and rows apart, each of its steps is a monotone function of
// one coordinate (an add, or a multiply by a constant, each rounded
// correctly), so the device point of every glyph point lies between those
// of the box's ends, bit for bit. Otherwise the box is carried through the
// same chain as the points: the chain is affine, so its corners hold every
// stroke, from the baseline up to the thickness.
// Chain: a separable PointChain, or the PendingFrameChain of a frame not
// yet pushed, which maps each value as it will.
template <class Chain>
[[gnu::always_inline]] inline bool SeparableBoxBeyondViewport(const Chain& chain,
                                                              const TextBox& b) {
  const double x_lo = chain.MapX(b.u_lo), x_hi = chain.MapX(b.u_hi);
  const double y_lo = chain.MapY(b.v_lo), y_hi = chain.MapY(b.v_hi);
  if (!std::isfinite(x_lo) || !std::isfinite(x_hi) || !std::isfinite(y_lo) ||
      !std::isfinite(y_hi)) {
    return false;
  }
  // The bounds are exact, and truncation moves an end by less than a dot:
  // a vector whose ends lie a dot beyond one edge has both ends beyond it.
  const Viewport& v = CurrentViewport();
  return std::max(x_lo, x_hi) < v.x0 - 1.0 || std::min(x_lo, x_hi) > v.x1 + 1.0 ||
         std::max(y_lo, y_hi) < v.y0 - 1.0 || std::min(y_lo, y_hi) > v.y1 + 1.0;
}

bool BoxBeyondViewport(const GlyphPen& pen, const TextBox& b) {
  const PointChain& chain = *pen.chain;
  if (chain.Separable()) return SeparableBoxBeyondViewport(chain, b);
  // Three corners give the box's edges; the others are their sums.
  const DevicePoint o = chain(b.u_lo, b.v_lo, 0.0), du = chain(b.u_hi, b.v_lo, 0.0),
                    dv = chain(b.u_lo, b.v_hi, 0.0);
  const DevicePoint eu{du.x - o.x, du.y - o.y}, ev{dv.x - o.x, dv.y - o.y};
  DevicePoint ew{0.0, 0.0};
  if (pen.thick) {
    const DevicePoint dw = chain(b.u_lo, b.v_lo, pen.thickness);
    ew = {dw.x - o.x, dw.y - o.y};
  }
  DevicePoint corners[8];
  int n = 0;
  for (int w = 0; w < (pen.thick ? 2 : 1); ++w)
    for (int i = 0; i < 4; ++i)
      corners[n++] = {o.x + ((i & 1) ? eu.x : 0.0) + ((i & 2) ? ev.x : 0.0) + (w ? ew.x : 0.0),
                      o.y + ((i & 1) ? eu.y : 0.0) + ((i & 2) ? ev.y : 0.0) + (w ? ew.y : 0.0)};
  // Every glyph point, and the corners, are within these of zero on the way:
  // the margin holds the chain's rounding where it cancels large values.
  const DevicePoint m =
      chain.Magnitudes(std::max(std::fabs(b.u_lo), std::fabs(b.u_hi)),
                       std::max(std::fabs(double(b.v_lo)), std::fabs(double(b.v_hi))),
                       pen.thick ? std::fabs(pen.thickness) : 0.0);
  return HullBeyondViewport(corners, n, m.x + m.y);
}

[[gnu::always_inline]] inline bool StartsOnViewport(const DevicePoint& start) {
  const Viewport& viewport = CurrentViewport();
  return start.x >= viewport.x0 && start.x <= viewport.x1 && start.y >= viewport.y0 &&
         start.y <= viewport.y1;
}

// Whether no stroke of the string can reach the viewport: first by the box
// the font allows a string of its length, then, for a string near the
// viewport, by the box of its own glyphs. A string that starts on the
// viewport is drawn without finding its box: most strings of a drawing seen
// whole do.
bool TextBeyondViewport(const GlyphPen& pen, const char* string, size_t length) {
  if (Display.LineOutput != &DrawLine || length == 0) return false;
  const PointChain& chain = *pen.chain;
  const DevicePoint start =
      chain.Separable() ? DevicePoint{chain.MapX(0.0), chain.MapY(0.0)} : chain(0.0, 0.0, 0.0);
  if (StartsOnViewport(start)) return false;
  if (BoxBeyondViewport(pen, FontBox(pen, length))) return true;
  TextBox own;
  return StringBox(pen, string, length, own) && BoxBeyondViewport(pen, own);
}

// The same for a separable chain of the string's frame before it is pushed:
// each step gives what TextBeyondViewport's separable steps give once it is.
bool PendingTextBeyondViewport(const PendingFrameChain& chain, const GlyphPen& pen,
                               const char* string, size_t length) {
  if (Display.LineOutput != &DrawLine || length == 0) return false;
  if (StartsOnViewport(DevicePoint{chain.MapX(0.0), chain.MapY(0.0)})) return false;
  if (SeparableBoxBeyondViewport(chain, FontBox(pen, length))) return true;
  TextBox own;
  return StringBox(pen, string, length, own) && SeparableBoxBeyondViewport(chain, own);
}

// The dots of n slots: each local coordinate, offset by the pen, through
// the steps of MapX or MapY, truncated. kFrames is the number of
// transforming frames, known here for the common chains: kNoBlocks for a
// chain without blocks, kAnyFrames for one that reads it from the map.
// The slots go two at a time, each operation taken on both at once: a
// packed add, subtract or multiply rounds each of its two values as the
// single one does. For an odd n the last pair reads the coordinate after
// the slots and writes the dot after them, which no stroke reads.
constexpr int kNoBlocks = -1;
constexpr int kAnyFrames = PointChain::kMaxFrames + 1;
using DoublePair = double __attribute__((vector_size(16)));
using Int32Pair = int32_t __attribute__((vector_size(8)));
// An axis map with each value twice, made once a string: the glyphs'
// columns are mapped between calls that keep no such register.
struct PairMap {
  explicit PairMap(const PointChain::AxisMap& m) : frame_count(m.frame_count) {
    offset = DoublePair{m.offset, m.offset};
    for (int i = 0; i < m.frame_count; ++i) {
      origin[i] = DoublePair{m.origin[i], m.origin[i]};
      scale[i] = DoublePair{m.scale[i], m.scale[i]};
    }
    device_scale = DoublePair{m.device_scale, m.device_scale};
    device_offset = DoublePair{m.device_offset, m.device_offset};
  }
  int frame_count;
  DoublePair offset;
  // Only the first frame_count are set and read.
  DoublePair origin[PointChain::kMaxFrames], scale[PointChain::kMaxFrames];
  DoublePair device_scale, device_offset;
};
template <int kFrames>
[[gnu::always_inline]] inline void MapSlots(const PairMap& m, const double* local, int n,
                                            double pen, int32_t* dots) {
  const int frames = kFrames == kAnyFrames ? m.frame_count : kFrames < 0 ? 0 : kFrames;
  const DoublePair pens = {pen, pen};
  for (int j = 0; j < n; j += 2) {
    DoublePair l;
    __builtin_memcpy(&l, local + j, sizeof l);
    DoublePair a = pens + l;
    if (kFrames != kNoBlocks) a += m.offset;
    for (int i = 0; i < frames; ++i) {
      DoublePair p = a - m.origin[i];
      p *= m.scale[i];
      a = p + m.origin[i];
    }
    const DoublePair d = m.device_scale * a - m.device_offset;
    // The packed truncation gives TruncateToInt32's value wherever it does
    // not give INT32_MIN, which it gives for NaN and every value beyond the
    // range: there the value is taken again as TruncateToInt32 takes it.
    const Int32Pair t = __builtin_convertvector(d, Int32Pair);
    const Int32Pair beyond = t == INT32_MIN;
    uint64_t any_beyond;
    __builtin_memcpy(&any_beyond, &beyond, sizeof any_beyond);
    __builtin_memcpy(dots + j, &t, sizeof t);
    if (any_beyond != 0) {
      dots[j] = TruncateToInt32(d[0]);
      dots[j + 1] = TruncateToInt32(d[1]);
    }
  }
}

// A value through the steps of an axis map, before the truncation: those
// MapSlots takes, and MapX or MapY.
double MapValue(const PointChain::AxisMap& m, double a) {
  if (m.blocks) {
    a += m.offset;
    for (int i = 0; i < m.frame_count; ++i) {
      double p = a - m.origin[i];
      p *= m.scale[i];
      a = p + m.origin[i];
    }
  }
  return m.device_scale * a - m.device_offset;
}

// Whether every stroke of a string of `length` bytes lies inside the
// current viewport of the screen, whose line then need not look: each step
// of the maps is monotone, and so is the truncation, so the dots of every
// glyph point lie between those of the font's box for the length; both
// ends of each stroke are glyph points (no glyph's strokes start at the
// origin), and the box's dots lie within the viewport's edges (which no
// NaN does).
bool TextInsideViewport(const GlyphPen& pen, const PointChain::AxisMap& x_map,
                        const PointChain::AxisMap& y_map, size_t length) {
  if (Display.LineOutput != &DrawLine || length == 0 || kFont.from_origin) return false;
  const TextBox b = FontBox(pen, length);
  const double x_lo = MapValue(x_map, b.u_lo), x_hi = MapValue(x_map, b.u_hi);
  const double y_lo = MapValue(y_map, b.v_lo), y_hi = MapValue(y_map, b.v_hi);
  const Viewport& v = CurrentViewport();
  return std::min(x_lo, x_hi) >= v.x0 && std::max(x_lo, x_hi) <= v.x1 &&
         std::min(y_lo, y_hi) >= v.y0 && std::max(y_lo, y_hi) <= v.y1;
}

// The glyphs of a string, their columns mapped through a chain of kFrames
// transforming frames; the rows are in dots already. Each glyph's columns
// are mapped before the strokes of the glyph ahead of it are sent, so that
// their steps, a chain of dependent operations, overlap those calls instead
// of holding up the glyph's first stroke.
template <int kFrames, bool kInside>
void DrawGlyphsInDots(const GlyphPen& pen, const PointChain::AxisMap& x_map, const char* string,
                      size_t length, const int32_t* row) {
  if (length == 0) return;
  const PairMap m(x_map);
  const double* const local = kFont.column_u[pen.mirror_x ? 1 : 0];
  int32_t columns[2][258];
  columns[0][0] = columns[1][0] = 0;  // the origin's
  double u0 = pen.u0;
  size_t p = 0;
  const CompiledGlyph* e = &kFont.glyph[TextGlyphAt(string, length, p)];
  MapSlots<kFrames>(m, local + e->first_column, e->column_count, u0, columns[0] + 1);
  u0 += e->step[pen.mirror_x];
  for (int32_t* column = columns[0];;) {
    int32_t* const next_column = column == columns[0] ? columns[1] : columns[0];
    const CompiledGlyph* next = nullptr;
    if (++p < length) {
      next = &kFont.glyph[TextGlyphAt(string, length, p)];
      MapSlots<kFrames>(m, local + next->first_column, next->column_count, u0, next_column + 1);
      u0 += next->step[pen.mirror_x];
    }
    const CompiledStroke* s = kFont.strokes + e->first_stroke;
    for (const CompiledStroke* end = s + e->stroke_count; s != end; ++s) {
      if constexpr (kInside) {
        EmitInside(column[s->column1], row[s->row1], column[s->column2], row[s->row2], pen.colour);
      } else {
        EmitDots(column[s->column1], row[s->row1], column[s->column2], row[s->row2], pen.colour);
      }
    }
    if (next == nullptr) return;
    e = next;
    column = next_column;
  }
}

// A string without thickness whose chain is separable: the device x of a
// glyph point depends on its column alone and its device y on its row
// alone, so each row of the string and each column a glyph uses goes
// through the chain and is truncated once, by the same operations as a
// whole point, and a stroke costs a look-up per coordinate. The strokes are
// those of DrawGlyph, and so is the current point before a glyph's first
// one: the device origin. The maps are the chain's MapOfX and MapOfY.
void DrawStringInDots(const GlyphPen& pen, const PointChain::AxisMap& x_map,
                      const PointChain::AxisMap& m, const char* string, size_t length) {
  int32_t row[258];
  row[0] = 0;  // the origin's
  // The rows' pen is 0, which adds to a whole number of units exactly.
  const double* const local = kFont.row_v[pen.mirror_y ? 1 : 0];
  const int frames = m.blocks ? m.frame_count : kNoBlocks;
  const bool inside = TextInsideViewport(pen, x_map, m, length);
  const auto draw = [&]<int kFrames>() {
    MapSlots<kFrames>(PairMap(m), local, kFont.row_count, 0.0, row + 1);
    if (inside) {
      DrawGlyphsInDots<kFrames, true>(pen, x_map, string, length, row);
    } else {
      DrawGlyphsInDots<kFrames, false>(pen, x_map, string, length, row);
    }
  };
  switch (frames) {
    case kNoBlocks:
      return draw.operator()<kNoBlocks>();
    case 0:
      return draw.operator()<0>();
    case 1:
      return draw.operator()<1>();
    case 2:
      return draw.operator()<2>();
    default:
      return draw.operator()<kAnyFrames>();
  }
}

// Whether every stroke of a string of `length` bytes in any chain lies
// inside the current viewport of the screen, for a string without
// thickness: the chain is affine, so the exact image of every glyph point
// lies in the hull of the font box's corners, and the rounding on the way,
// of the corners and of the points, is far within the margin the tests of
// hulls off the viewport take (no NaN passes it). Out of line, as the
// drawing of such strings is: inlined, they cost the look of every string
// at the viewport a dozen instructions.
[[gnu::noinline]] bool CornersInsideViewport(const GlyphPen& pen, size_t length) {
  if (Display.LineOutput != &DrawLine || length == 0 || kFont.from_origin) return false;
  const PointChain& chain = *pen.chain;
  const TextBox b = FontBox(pen, length);
  const DevicePoint corners[4] = {chain(b.u_lo, b.v_lo, 0.0), chain(b.u_hi, b.v_lo, 0.0),
                                  chain(b.u_lo, b.v_hi, 0.0), chain(b.u_hi, b.v_hi, 0.0)};
  const DevicePoint m =
      chain.Magnitudes(std::max(std::fabs(b.u_lo), std::fabs(b.u_hi)),
                       std::max(std::fabs(double(b.v_lo)), std::fabs(double(b.v_hi))), 0.0);
  double margin = m.x + m.y;
  for (const DevicePoint& c : corners) margin += std::fabs(c.x) + std::fabs(c.y);
  margin = 1.0 + 1e-9 * margin;
  const Viewport& v = CurrentViewport();
  for (const DevicePoint& c : corners) {
    if (!(c.x >= v.x0 + margin && c.x <= v.x1 - margin && c.y >= v.y0 + margin &&
          c.y <= v.y1 - margin)) {
      return false;
    }
  }
  return true;
}

// A string without thickness in any chain: each point a glyph's records
// name goes through the chain and is truncated once, as GlyphPoint and
// EmitVector take it, and the strokes are those of DrawGlyph.
// kInside: CornersInsideViewport holds.
template <bool kInside>
[[gnu::noinline]] void DrawStringByPoints(const GlyphPen& pen, const char* string, size_t length) {
  int32_t x[258], y[258];
  x[0] = 0, y[0] = 0;  // the origin's
  double u0 = pen.u0;
  for (size_t p = 0; p < length; ++p) {
    const CompiledGlyph& e = kFont.glyph[TextGlyphAt(string, length, p)];
    for (int i = 0; i < e.point_count; ++i) {
      const int gx = kFont.point_x[e.first_point + i], gy = kFont.point_y[e.first_point + i];
      const double u = pen.mirror_x ? u0 - gx : u0 + gx;
      const double v = pen.mirror_y ? -(gy - kBaseline) : gy - kBaseline;
      const DevicePoint d = (*pen.chain)(u, v, 0.0);
      x[i + 1] = TruncateToInt32(d.x);
      y[i + 1] = TruncateToInt32(d.y);
    }
    const CompiledStroke* s = kFont.strokes + e.first_stroke;
    for (const CompiledStroke* end = s + e.stroke_count; s != end; ++s) {
      if constexpr (kInside) {
        EmitInside(x[s->point1], y[s->point1], x[s->point2], y[s->point2], pen.colour);
      } else {
        EmitDots(x[s->point1], y[s->point1], x[s->point2], y[s->point2], pen.colour);
      }
    }
    u0 += e.step[pen.mirror_x];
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
  const size_t length = std::strlen(string);
  // A string that neither turns nor is extruded, in frames that keep x and
  // y apart, is looked at before its frame is pushed: most strings off the
  // viewport are passed over without one, and the others are not looked at
  // again. One without thickness is then drawn in dots from the maps the
  // frame will give, without it, once the frame kept for its depth exists:
  // the first push at a depth allocates that frame, as every push would.
  bool looked_at = false;
  if (!Entity.has_extrusion && rotation == 0.0 && Frames.current != nullptr) {
    const PendingFrameChain pending(*Frames.current, x, y, g * width_factor, g, 1.0);
    if (pending.Separable()) {
      if (PendingTextBeyondViewport(pending, pen, string, length)) return;
      if (!pen.thick && kFont.fits && Frames.current->child != nullptr) {
        DrawStringInDots(pen, pending.MapOfX(), pending.MapOfY(), string, length);
        return;
      }
      looked_at = true;
    }
  }
  PushInsertFrame(x, y, z, g * width_factor, g, 1.0, rotation);
  if (Entity.has_extrusion) SetInsertExtrusion(Entity.extrusion);
  const PointChain chain(WalkMode::kInsertedBlock, false);
  pen.chain = &chain;

  if (!looked_at && TextBeyondViewport(pen, string, length)) {
    // Nothing of it can be seen.
  } else if (!pen.thick && kFont.fits) {
    if (chain.Separable()) {
      DrawStringInDots(pen, chain.MapOfX(), chain.MapOfY(), string, length);
    } else {
      if (CornersInsideViewport(pen, length)) {
        DrawStringByPoints<true>(pen, string, length);
      } else {
        DrawStringByPoints<false>(pen, string, length);
      }
    }
  } else {
    for (size_t p = 0; p < length; ++p) {
      int advance = DrawGlyph(pen, StrokeGlyph(TextGlyphAt(string, length, p)));
      pen.u0 += pen.mirror_x ? -(advance + 2) : advance + 2;
    }
  }
  PopInsertFrame();
}

}  // namespace vexloadi
