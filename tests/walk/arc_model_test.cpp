// Arcs and segments against models of them.
//
// ArcModel: every vector of an arc has the bits of the arc taken step by
// step as the drawing rules give it (the library's cosine and sine, the
// single-precision table, every point through the chain one step after
// another, each coordinate truncated), whatever the frames, the extrusion,
// the thickness, the view and the screen radius.
//
// PrimitiveCulling: arcs, circles, bulged segments and lines wholly off the
// viewport are left out on the screen; what reaches the display driver must
// be what it was when every one of them went to the clipper, and a line
// left out is counted against the drawing's budget as one sent.
#include <gtest/gtest.h>

#include <random>

#include "tests/support/machine.h"
#include "tests/walk/culling_fixture.h"
#include "tests/walk/step_by_step.h"
#include "tests/walk/walk_fixture.h"
#include "vexloadi/drawing/frames.h"
#include "vexloadi/drawing/primitives.h"

namespace walk_test {
namespace {

using step_by_step::Chain;

void Out(std::vector<Vec>& out, const DevicePoint& a, const DevicePoint& b, int16_t c) {
  out.push_back(
      {TruncateToInt32(a.x), TruncateToInt32(a.y), TruncateToInt32(b.x), TruncateToInt32(b.y), c});
}

// The arc as the rules draw it, with the guards the program adds: nothing
// for an input that is not finite, a sweep held in 0 to 2 pi, a start beyond
// two turns taken modulo one.
std::vector<Vec> ArcStepByStep(int16_t c, double cx, double cy, double r, double s, double w,
                               WalkMode mode) {
  std::vector<Vec> out;
  for (double d : {cx, cy, r, s, w})
    if (!std::isfinite(d)) return out;
  const double two_pi = 6.283185307179586;
  if (w > two_pi) w = two_pi;
  if (w < 0.0) w = 0.0;
  if (std::fabs(s) > 2.0 * two_pi) s = std::fmod(s, two_pi);
  float table_cos[80], table_sin[80];
  for (int i = 0; i < 80; ++i) {
    table_cos[i] = float(std::cos(i * (two_pi / 80.0)));
    table_sin[i] = float(std::sin(i * (two_pi / 80.0)));
  }
  const double rho = CurrentViewport().scale_x * r;
  const int k = rho < 5 ? 16 : rho < 20 ? 8 : rho < 50 ? 4 : rho < 300 ? 2 : 1;
  const double step = two_pi / (80 / k);
  const int i0 = int(std::trunc((s / step + 1.0) * k));
  const int i1 = int(std::trunc(((s + w) / step) * k));
  const double z = Entity.elevation;
  const bool thick = Entity.has_thickness;
  DevicePoint p = Chain(cx + r * std::cos(s), cy + r * std::sin(s), z, mode, true);
  DevicePoint t;
  if (thick)
    t = Chain(cx + r * std::cos(s), cy + r * std::sin(s), z + Entity.thickness, mode, true);
  const auto next = [&](const DevicePoint& q) {
    Out(out, p, q, c);
    if (thick) {
      Out(out, p, t, c);
      const DevicePoint t2{t.x + (q.x - p.x), t.y + (q.y - p.y)};
      Out(out, t, t2, c);
      t = t2;
    }
    p = q;
  };
  for (int i = i0; i <= i1; i += k) {
    const int index = ((i % 80) + 80) % 80;
    next(Chain(cx + r * table_cos[index], cy + r * table_sin[index], z, mode, true));
  }
  const DevicePoint e = Chain(cx + r * std::cos(s + w), cy + r * std::sin(s + w), z, mode, true);
  next(e);
  if (thick) Out(out, e, t, c);
  return out;
}

TEST(ArcModel, EveryVectorHasTheBitsOfTheStepByStepArc) {
  vexlo_test::TestMachine machine{vexlo_test::BootOptions{}};
  std::mt19937 rng(26);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const auto around = [&](double span) { return (unit(rng) - 0.5) * 2.0 * span; };
  const double two_pi = 6.283185307179586;
  int arcs = 0, thick_arcs = 0;
  for (int round = 0; round < 60; ++round) {
    ResetProgramState();
    Viewport& v = CurrentViewport();
    // Screen radii from under 5 dots to thousands: every step of the table.
    v.scale_x = std::exp(around(4.0));
    v.scale_y = v.scale_x * (round % 2 ? 0.75 : 1.0);
    v.offset_x = int32_t(around(500));
    v.offset_y = int32_t(around(500));
    const bool three_d = round % 5 == 4;
    v.view_direction = three_d ? Point3{around(1), around(1), 0.3 + unit(rng)} : Point3{0, 0, 1};
    v.is_3d = three_d;
    SetupView();
    ResetInsertFrames();
    const int frames = round % 4;
    for (int f = 0; f < frames; ++f) {
      const double sx = unit(rng) < 0.3 ? 1.0 : around(3.0);
      const double sy = unit(rng) < 0.5 ? sx : around(3.0);
      PushInsertFrame(around(50), around(50), around(5), sx, sy, unit(rng) < 0.5 ? 1.0 : sy,
                      unit(rng) < 0.4 ? 0.0 : around(7.0));
      if (unit(rng) < 0.2) SetInsertExtrusion({around(1), around(1), unit(rng)});
      SetBlockBase(around(3), around(3), 0.0);
    }
    Display.LineOutput = Capture;
    vexloadi::Walk.vectors_left = vexloadi::Walk.vector_budget;
    for (int i = 0; i < 40; ++i) {
      Entity.has_extrusion = unit(rng) < 0.2;
      Entity.extrusion = Point3{around(1), around(1), around(1)};
      Entity.elevation = unit(rng) < 0.5 ? 0.0 : around(20);
      Entity.has_thickness = unit(rng) < 0.25;
      Entity.thickness = around(10);
      // Now and then an arc whose dots lie beyond the range of int32, or
      // whose points reach infinity on the way (and NaN in a 3D view).
      const double far = i % 13 == 5 ? (round % 2 ? 4e9 : 1e306) : 0.0;
      const double cx = around(100) + far, cy = around(100) - far;
      const double r = unit(rng) < 0.05 ? 0.0 : std::exp(around(4.0)) * (i % 17 == 3 ? 1e307 : 1.0);
      const double specials_s[] = {0.0, -0.0, 2.5 * two_pi, -3.0 * two_pi + 0.1, -0.6435};
      const double s = unit(rng) < 0.3 ? specials_s[i % 5] : around(7.0);
      const double specials_w[] = {two_pi, two_pi, 0.0, 7.0, -1.0};
      const double w = unit(rng) < 0.4 ? specials_w[i % 5] : unit(rng) * two_pi;
      const WalkMode mode = unit(rng) < 0.3 ? WalkMode::kDrawing : WalkMode::kInsertedBlock;
      const int16_t c = int16_t(i % 16);
      const std::vector<Vec> want = ArcStepByStep(c, cx, cy, r, s, w, mode);
      Captured().clear();
      DrawArc(c, cx, cy, r, s, w, mode);
      ASSERT_EQ(Captured(), want) << "round " << round << ", arc " << i << ": centre " << cx << ", "
                                  << cy << ", radius " << r << ", from " << s << " through " << w;
      ++arcs;
      if (Entity.has_thickness) ++thick_arcs;
    }
    FreeInsertFrames();
  }
  EXPECT_GT(thick_arcs, 200);
  EXPECT_EQ(arcs, 2400);
}

using PrimitiveCulling = CullingFixture;

// Arcs, circles, bulged segments and lines of every kind (thick, extruded,
// raised, in blocks that scale, mirror and turn them) scattered around and
// across a viewport that covers part of the screen, in plan and in 3D views,
// at zooms that give every chord step.
TEST_F(PrimitiveCulling, WhatReachesTheDriverIsUnchanged) {
  std::mt19937 rng(2601);
  std::uniform_real_distribution<double> place(-60.0, 60.0), unit(0.0, 1.0);
  uint64_t left_out = 0;
  for (int round = 0; round < 15; ++round) {
    DwgWriter w("AC1009");
    const auto common = [&]() {
      vexlo_tools::DwgCommon c;
      c.colour = uint8_t(1 + round % 7);
      if (unit(rng) < 0.25) c.thickness = unit(rng) * 10.0 - 3.0;
      if (unit(rng) < 0.3) c.elevation = place(rng) / 4;
      return c;
    };
    const auto extrusion = [&]() -> std::optional<DwgPoint> {
      if (unit(rng) < 0.85) return std::nullopt;
      return DwgPoint{unit(rng) - 0.5, unit(rng) - 0.5, 1.0};
    };
    const auto some = [&](double spread, DwgPoint around = {0, 0}) {
      for (int i = 0; i < 12; ++i) {
        const DwgPoint at{around.x + place(rng) * spread, around.y + place(rng) * spread};
        const double r = std::exp(place(rng) / 20.0);
        switch (i % 4) {
          case 0:
            w.Circle(at, r, common(), {.extrusion = extrusion()});
            break;
          case 1:
            w.Arc(at, r, place(rng) / 8, place(rng) / 8, common(), {.extrusion = extrusion()});
            break;
          case 2: {
            const DwgPoint to{at.x + place(rng) / 3, at.y + place(rng) / 3};
            w.Polyline({{.at = at, .bulge = place(rng) / 20}, {.at = to, .bulge = place(rng) / 30}},
                       common(), {.extrusion = extrusion()});
            break;
          }
          default:
            w.Line(at, {at.x + place(rng) / 2, at.y + place(rng) / 2}, common(),
                   {.extrusion = extrusion()});
        }
      }
    };
    const int inner = w.BeginBlock("INNER", {1, 2});
    some(0.25);
    w.EndBlock();
    const int outer = w.BeginBlock("OUTER", {0, 0});
    some(0.3);
    w.Insert(inner, {3, -4}, {}, {.x_scale = 1.5, .y_scale = -0.7, .rotation = 0.6});
    w.Insert(inner, {-5, 2}, {}, {.x_scale = 2.0, .y_scale = 2.0});
    w.EndBlock();
    // A block drawn far from the origin, inserted near it turned: the
    // chain's rounding of its points is that of coordinates in the millions.
    const DwgPoint far_base{3e7 + round, -2e7};
    const int far = w.BeginBlock("FAR", far_base);
    some(0.2, far_base);
    w.EndBlock();
    w.Insert(far, {2, 3}, {}, {.rotation = 0.3 + round * 0.1});
    for (int i = 0; i < 20; ++i) some(0.5);
    for (int i = 0; i < 8; ++i) {
      vexlo_tools::DwgInsertOptions o{.x_scale = 0.5 + unit(rng) * 2,
                                      .y_scale = i % 4 == 1 ? -1.0 : 0.5 + unit(rng) * 2,
                                      .rotation = i % 4 == 2 ? 0.0 : unit(rng) * 6};
      if (i % 4 == 3) o.extrusion = DwgPoint{0.2, -0.3, 0.9};
      w.Insert(outer, {place(rng) / 2, place(rng) / 2}, {}, o);
    }
    w.SetExtents({-60, -60, 0}, {60, 60, 0});
    const std::vector<uint8_t> bytes = w.Build();

    Viewport& v = ViewportOfRound(round);
    ASSERT_TRUE(OpenDrawingFromMemory(bytes.data(), uint32_t(bytes.size()), 0));
    // Screen radii of a twentieth of a dot to a thousand; the viewport's
    // middle on a point of the drawing.
    const double scale = 1.0 + round * 4.0;
    v.scale_x = v.scale_y = scale;
    v.offset_x = int32_t(scale * place(rng) / 4 - (v.x0 + v.x1) / 2);
    v.offset_y = int32_t(scale * place(rng) / 4 - (v.y0 + v.y1) / 2);
    SetupView();

    left_out += ExpectTheSameBothWays(round);
    CloseDrawing();
  }
  // The arcs off the viewport were really left out.
  EXPECT_GT(left_out, 1000u);
}

// A line off the viewport costs the drawing's vector budget what it cost
// when the clipper refused it, and an arc's chord sent as one inside the
// viewport what it cost through the clipper: a budget that runs out
// half-way stops the drawing at the same vector either way.
TEST_F(PrimitiveCulling, ALineLeftOutCostsTheBudgetAsOneSent) {
  std::mt19937 rng(2602);
  std::uniform_real_distribution<double> place(-60.0, 60.0), unit(0.0, 1.0);
  DwgWriter w("AC1009");
  const int block = w.BeginBlock("B", {0, 0});
  for (int i = 0; i < 20; ++i) w.Line({place(rng) / 4, place(rng) / 4}, {place(rng), place(rng)});
  w.EndBlock();
  for (int i = 0; i < 400; ++i) {
    const DwgPoint a{place(rng), place(rng)};
    vexlo_tools::DwgCommon c;
    if (i % 5 == 0) c.thickness = unit(rng) * 4.0;
    w.Line(a, {a.x + place(rng) / 6, a.y + place(rng) / 6}, c);
    if (i % 40 == 0) w.Insert(block, a, {}, {.rotation = unit(rng) * 6});
    // Arcs of fewer than five dots' radius, which are drawn chord by chord
    // wherever they lie: inside the viewport, across its edges and beyond.
    if (i % 3 == 0) w.Circle(a, 0.2 + unit(rng) * 0.7);
    if (i % 7 == 0) w.Arc(a, 0.2 + unit(rng) * 0.7, unit(rng) * 6, unit(rng) * 6);
  }
  w.SetExtents({-60, -60, 0}, {60, 60, 0});
  const std::vector<uint8_t> bytes = w.Build();
  Viewports.count = 2;
  Viewports.current_index = 0;
  Viewport& v = Viewports.list[0];
  v = Viewport{};
  v.x0 = 200, v.y0 = 150, v.x1 = 500, v.y1 = 400;
  ASSERT_TRUE(OpenDrawingFromMemory(bytes.data(), uint32_t(bytes.size()), 0));
  v.scale_x = v.scale_y = 5.0;
  v.offset_x = -350, v.offset_y = -275;
  SetupView();
  for (const uint64_t budget : {uint64_t(50'000'000), uint64_t(97), uint64_t(333)}) {
    SetDrawingBudget(20'000'000, budget);
    const Picture culled = DrawThrough(&DrawLine);
    const Picture sent = DrawThrough(&ThroughAnotherRoutine);
    EXPECT_EQ(culled.packets, sent.packets) << "budget " << budget;
    EXPECT_EQ(culled.vectors, sent.vectors) << "budget " << budget;
    EXPECT_GT(culled.packets.size(), 500u) << "budget " << budget;
  }
}

}  // namespace
}  // namespace walk_test
