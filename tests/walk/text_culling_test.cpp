// Text drawn on the screen skips strings that lie wholly off the viewport;
// what reaches the display driver must be what it was when every string was
// stroked and the clipper threw the strokes away.
#include <random>

#include "tests/support/machine.h"
#include "tests/walk/culling_fixture.h"
#include "tests/walk/walk_fixture.h"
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

    Viewports.count = 2;  // a viewport's clear is a box
    Viewports.current_index = 0;
    Viewport& v = Viewports.list[0];
    v = Viewport{};
    v.x0 = 100 + round * 7, v.y0 = 80, v.x1 = 700 - round * 11, v.y1 = 500;
    const bool three_d = round % 3 == 2;
    v.view_direction = three_d ? Point3{1.0, -0.7, 0.8} : Point3{0, 0, 1};
    v.is_3d = three_d;
    ASSERT_TRUE(OpenDrawingFromMemory(bytes.data(), uint32_t(bytes.size()), 0));
    const double scale = 2.0 + round * 3.0;
    v.scale_x = v.scale_y = scale;
    v.offset_x = -400.0 + unit(rng) * 100.0;
    v.offset_y = -290.0 + unit(rng) * 100.0;
    SetupView();

    const Picture culled = DrawThrough(&DrawLine);
    const Picture stroked = DrawThrough(&ThroughAnotherRoutine);
    EXPECT_EQ(culled.packets, stroked.packets) << "round " << round;
    EXPECT_TRUE(culled.frame == stroked.frame) << "round " << round;
    EXPECT_GT(culled.packets.size(), 1000u) << "round " << round << ": nothing drawn";
    culled_vectors += stroked.vectors - culled.vectors;
    CloseDrawing();
  }
  // The strings off the viewport were really left out.
  EXPECT_GT(culled_vectors, 1000u);
}

// Strings across the viewport's edges and just inside them, plain, wide,
// narrow and mirrored, in the drawing and in blocks that scale (one of them
// mirrors): a string whose strokes are sent without the screen's test of
// each must be one that test would have passed whole.
TEST_F(TextCulling, StringsAtTheViewportsEdgesReachTheDriverUnchanged) {
  std::mt19937 rng(27);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int round = 0; round < 8; ++round) {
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
    const double block_scales[3][2] = {{1.0, 1.0}, {0.8, 1.3}, {-1.1, 0.9}};
    DwgWriter w("AC1009");
    auto texts = [&](double sx, double sy, int count) {
      for (int i = 0; i < count; ++i) {
        const std::string string = RandomString(rng);
        const double height = 0.5 + unit(rng) * 3.0;
        vexlo_tools::DwgTextOptions o;
        if (unit(rng) < 0.4) o.width_factor = 0.3 + unit(rng) * 2.0;
        if (unit(rng) < 0.4)
          o.generation = uint8_t(std::uniform_int_distribution<int>(1, 3)(rng) * 2);
        // A start within a string's length of an edge, either side, and
        // anywhere along it.
        const double reach = height * scale * (1.0 + double(string.size()) * 1.5);
        double x = v.x0 + unit(rng) * (v.x1 - v.x0), y = v.y0 + unit(rng) * (v.y1 - v.y0);
        const double across = (unit(rng) - 0.5) * 2.0 * reach;
        switch (i % 4) {
          case 0:
            x = v.x0 + across;
            break;
          case 1:
            x = v.x1 + across;
            break;
          case 2:
            y = v.y0 + across;
            break;
          default:
            y = v.y1 + across;
            break;
        }
        const DwgPoint at{(x + v.offset_x) / scale / sx, (y + v.offset_y) / scale / sy};
        w.Text(at, height, string, {}, o);
      }
    };
    int blocks[3];
    for (int b = 0; b < 3; ++b) {
      blocks[b] = w.BeginBlock(b == 0 ? "PLAIN" : b == 1 ? "SCALED" : "MIRRORED", {0, 0});
      texts(block_scales[b][0], block_scales[b][1], 40);
      w.EndBlock();
    }
    texts(1.0, 1.0, 120);
    for (int b = 0; b < 3; ++b)
      w.Insert(blocks[b], {0, 0}, {},
               {.x_scale = block_scales[b][0], .y_scale = block_scales[b][1]});
    w.SetExtents({-60, -60, 0}, {60, 60, 0});
    const std::vector<uint8_t> bytes = w.Build();
    ASSERT_TRUE(OpenDrawingFromMemory(bytes.data(), uint32_t(bytes.size()), 0));
    SetupView();

    const Picture culled = DrawThrough(&DrawLine);
    const Picture stroked = DrawThrough(&ThroughAnotherRoutine);
    EXPECT_EQ(culled.packets, stroked.packets) << "round " << round;
    EXPECT_TRUE(culled.frame == stroked.frame) << "round " << round;
    EXPECT_GT(culled.packets.size(), 1000u) << "round " << round << ": nothing drawn";
    CloseDrawing();
  }
}

}  // namespace
}  // namespace walk_test
