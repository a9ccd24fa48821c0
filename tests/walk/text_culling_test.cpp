// Text drawn on the screen skips strings that lie wholly off the viewport;
// what reaches the display driver must be what it was when every string was
// stroked and the clipper threw the strokes away.
#include <algorithm>
#include <cmath>
#include <random>

#include "tests/support/machine.h"
#include "tests/walk/culling_fixture.h"
#include "tests/walk/walk_fixture.h"
#include "vexloadi/drawing/stroke_font.h"
#include "vexloadi/drawing/text.h"
#include "vexloadi/viewer/viewer.h"

namespace walk_test {
namespace {

using TextCulling = CullingFixture;

std::string RandomString(std::mt19937& rng) {
  static const char* const pieces[] = {"A",   "W",    "i",    ".", "%%d", "%%c", "%%065",
                                       "%%x", "\x86", "\x9d", " ", "Mg",  "|",   "%%"};
  std::string s;
  const int n = std::uniform_int_distribution<int>(1, 6)(rng);
  for (int i = 0; i < n; ++i) s += pieces[std::uniform_int_distribution<int>(0, 13)(rng)];
  return s;
}

// Texts of every kind (rotated, wide, mirrored, thick, extruded, in blocks
// that scale and turn them) scattered around and across a viewport that
// covers part of the screen, in plan and in 3D views, at several zooms.
TEST_F(TextCulling, WhatReachesTheDriverIsUnchanged) {
  std::mt19937 rng(24);
  std::uniform_real_distribution<double> place(-60.0, 60.0), unit(0.0, 1.0);
  uint64_t culled_vectors = 0;
  for (int round = 0; round < 12; ++round) {
    DwgWriter w("AC1009");
    auto text = [&](DwgPoint at) {
      vexlo_tools::DwgTextOptions o;
      if (unit(rng) < 0.7) o.rotation = unit(rng) * 7.0 - 0.5;
      if (unit(rng) < 0.4) o.width_factor = 0.3 + unit(rng) * 2.5;
      if (unit(rng) < 0.5)
        o.generation = uint8_t(std::uniform_int_distribution<int>(0, 3)(rng) * 2);
      if (unit(rng) < 0.15) o.extrusion = DwgPoint{unit(rng) - 0.5, unit(rng) - 0.5, 1.0};
      vexlo_tools::DwgCommon c;
      if (unit(rng) < 0.2) c.thickness = unit(rng) * 10.0 - 3.0;
      w.Text(at, 0.5 + unit(rng) * 8.0, RandomString(rng), c, o);
    };
    const int inner = w.BeginBlock("INNER", {1, 2});
    for (int i = 0; i < 6; ++i) text({place(rng) / 4, place(rng) / 4});
    w.EndBlock();
    const int outer = w.BeginBlock("OUTER", {0, 0});
    for (int i = 0; i < 6; ++i) text({place(rng) / 3, place(rng) / 3});
    w.Insert(inner, {3, -4}, {}, {.x_scale = 1.5, .y_scale = -0.7, .rotation = 0.6});
    w.EndBlock();
    for (int i = 0; i < 60; ++i) text({place(rng), place(rng)});
    for (int i = 0; i < 4; ++i)
      w.Insert(outer, {place(rng), place(rng)}, {},
               {.x_scale = 0.5 + unit(rng) * 2,
                .y_scale = 0.5 + unit(rng) * 2,
                .rotation = unit(rng) * 6});
    w.SetExtents({-60, -60, 0}, {60, 60, 0});
    const std::vector<uint8_t> bytes = w.Build();

    Viewport& v = ViewportOfRound(round);
    ASSERT_TRUE(OpenDrawingFromMemory(bytes.data(), uint32_t(bytes.size()), 0));
    const double scale = 2.0 + round * 3.0;
    v.scale_x = v.scale_y = scale;
    v.offset_x = -400.0 + unit(rng) * 100.0;
    v.offset_y = -290.0 + unit(rng) * 100.0;
    SetupView();

    culled_vectors += ExpectTheSameBothWays(round);
    CloseDrawing();
  }
  // The strings off the viewport were really left out.
  EXPECT_GT(culled_vectors, 1000u);
}

// The extents of a string's glyph points in its own units, u along the
// baseline and v up from it, as its glyph records give them.
struct Extents {
  double u_lo = 0, u_hi = 0, v_lo = 0, v_hi = 0;
  bool any = false;
};
Extents GlyphExtents(const std::string& string, int generation) {
  const bool mirror_x = generation == 2 || generation == 6;
  const bool mirror_y = generation == 4 || generation == 6;
  Extents e;
  double u0 = 0.0;
  const auto take = [&](int gx, int gy) {
    const double u = mirror_x ? u0 - gx : u0 + gx;
    const double v = mirror_y ? -(gy - kBaseline) : gy - kBaseline;
    if (!e.any) e.u_lo = e.u_hi = u, e.v_lo = e.v_hi = v;
    e.u_lo = std::min(e.u_lo, u), e.u_hi = std::max(e.u_hi, u);
    e.v_lo = std::min(e.v_lo, v), e.v_hi = std::max(e.v_hi, v);
    e.any = true;
  };
  for (size_t p = 0; p < string.size(); ++p) {
    const uint8_t* r = StrokeGlyph(TextGlyphAt(string.data(), string.size(), p));
    for (; r[0] != kGlyphEnd; r += r[0] == kGlyphDrawTo ? 3 : 5) {
      take(r[1], r[2]);
      if (r[0] != kGlyphDrawTo) take(r[3], r[4]);
    }
    u0 += mirror_x ? -(r[1] + 2) : r[1] + 2;
  }
  return e;
}

// Strings across the viewport's edges and just inside them, plain, wide,
// narrow, mirrored and turned, in the drawing and in blocks that scale (one
// of them mirrors, one turns): a string whose strokes are sent without the
// screen's test of each must be one that test would have passed whole.
TEST_F(TextCulling, StringsAtTheViewportsEdgesReachTheDriverUnchanged) {
  std::mt19937 rng(27);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int round = 0; round < 16; ++round) {
    Viewports.count = 2;
    Viewports.current_index = 0;
    Viewport& v = Viewports.list[0];
    v = Viewport{};
    v.x0 = 100 + round * 5, v.y0 = 80, v.x1 = 600 - round * 9, v.y1 = 400;
    const double scale = 3.0 + round * 2.0;
    v.scale_x = v.scale_y = scale;
    v.offset_x = -300.0 + unit(rng) * 50.0;
    v.offset_y = -200.0 + unit(rng) * 50.0;
    // Blocks at the drawing's origin, their texts in device dots through
    // their scales.
    struct Block {
      const char* name;
      double sx, sy, rotation;
    };
    const Block blocks[4] = {
        {"PLAIN", 1.0, 1.0, 0.0},
        {"SCALED", 0.8, 1.3, 0.0},
        {"MIRRORED", -1.1, 0.9, 0.0},
        {"TURNED", 1.2, 0.7, 0.4},
    };
    DwgWriter w("AC1009");
    auto texts = [&](const Block& b, int count) {
      for (int i = 0; i < count; ++i) {
        const std::string string = RandomString(rng);
        const double height = 0.5 + unit(rng) * 3.0;
        vexlo_tools::DwgTextOptions o;
        if (unit(rng) < 0.4) o.width_factor = 0.3 + unit(rng) * 2.0;
        const int generation = std::uniform_int_distribution<int>(0, 3)(rng) * 2;
        if (generation != 0) o.generation = uint8_t(generation);
        const bool turned = b.rotation != 0.0 || unit(rng) < 0.3;
        if (turned && b.rotation == 0.0) o.rotation = unit(rng) * 7.0;
        // Device dots through the block, which scales and then turns.
        const auto place = [&](double x, double y) {
          const double wx = (x + v.offset_x) / scale, wy = (y + v.offset_y) / scale;
          const double c = std::cos(b.rotation), s = std::sin(b.rotation);
          return DwgPoint{(wx * c + wy * s) / b.sx, (wy * c - wx * s) / b.sy};
        };
        const int edge = i % 4;  // x0, x1, y0, y1
        double x = v.x0 + unit(rng) * (v.x1 - v.x0), y = v.y0 + unit(rng) * (v.y1 - v.y0);
        const Extents e = GlyphExtents(string, generation);
        if (!turned && e.any && i % 8 < 4) {
          // The string's own farthest dot toward the edge within a few dots
          // of it, either side.
          const double g = height / 6.0, wf = o.width_factor.value_or(1.0);
          const double target = (edge == 0   ? v.x0
                                 : edge == 1 ? v.x1
                                 : edge == 2 ? v.y0
                                             : v.y1) +
                                (unit(rng) - 0.5) * 6.0;
          DwgPoint at = place(x, y);
          if (edge < 2) {
            const double u = (edge == 1) == (b.sx > 0) ? e.u_hi : e.u_lo;
            at.x = (target + v.offset_x) / (scale * b.sx) - u * g * wf;
          } else {
            const double v_far = (edge == 3) == (b.sy > 0) ? e.v_hi : e.v_lo;
            at.y = (target + v.offset_y) / (scale * b.sy) - v_far * g;
          }
          w.Text(at, height, string, {}, o);
          continue;
        }
        // Otherwise a start within a string's length of the edge.
        const double reach = height * scale * (1.0 + double(string.size()) * 1.5);
        const double across = (unit(rng) - 0.5) * 2.0 * reach;
        if (edge < 2) {
          x = (edge == 0 ? v.x0 : v.x1) + across;
        } else {
          y = (edge == 2 ? v.y0 : v.y1) + across;
        }
        w.Text(place(x, y), height, string, {}, o);
      }
    };
    int block_index[4];
    for (int b = 0; b < 4; ++b) {
      block_index[b] = w.BeginBlock(blocks[b].name, {0, 0});
      texts(blocks[b], 60);
      w.EndBlock();
    }
    texts(blocks[0], 240);
    for (int b = 0; b < 4; ++b)
      w.Insert(block_index[b], {0, 0}, {},
               {.x_scale = blocks[b].sx, .y_scale = blocks[b].sy, .rotation = blocks[b].rotation});
    w.SetExtents({-60, -60, 0}, {60, 60, 0});
    const std::vector<uint8_t> bytes = w.Build();
    ASSERT_TRUE(OpenDrawingFromMemory(bytes.data(), uint32_t(bytes.size()), 0));
    SetupView();

    ExpectTheSameBothWays(round);
    CloseDrawing();
  }
}

}  // namespace
}  // namespace walk_test
