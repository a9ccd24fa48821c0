// The point chain found once for a run of points gives every point the bits
// of the chain taken step by step (entity to world, BlockToWorld, the
// projection, the device mapping), whatever the frames, the extrusion and
// the view; and where it says a point's coordinates are separable, its
// columns and rows give them too.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "tests/support/machine.h"
#include "tests/walk/step_by_step.h"
#include "vexloadi/drawing/entity_walk.h"
#include "vexloadi/drawing/frames.h"
#include "vexloadi/drawing/primitives.h"
#include "vexloadi/geometry/view.h"
#include "vexloadi/geometry/viewports.h"
#include "vexloadi/startup/program_state.h"

using namespace vexloadi;

namespace {

struct Frame {
  double x, y, z, sx, sy, sz, rotation;
  bool extruded = false;
  Point3 extrusion{0.0, 0.0, 1.0};
  Point3 base{0.0, 0.0, 0.0};
};

struct Case {
  const char* name;
  std::vector<Frame> frames;
  bool entity_extruded = false;
  Point3 view{0.0, 0.0, 1.0};
  // Whether the frames keep x and y apart (neither turns nor extrudes).
  bool frames_separable = false;
};

// The chain as each primitive once took it, one step after another.
DevicePoint StepByStep(double x, double y, double z, WalkMode mode, bool entity_coords) {
  return step_by_step::Chain(x, y, z, mode, entity_coords);
}

uint64_t Bits(double d) {
  return std::bit_cast<uint64_t>(d);
}

TEST(PointChain, GivesEveryPointTheBitsOfTheStepByStepChain) {
  const Frame plain{10.25, -3.5, 0.0, 1.0, 1.0, 1.0, 0.0};
  const Frame scaled{0.1, 7.0, 2.0, 0.8, 0.8, 1.0, 0.0, false, {}, {1.5, 0.25, 0.0}};
  const Frame text{123.456, 78.9, 0.0, 0.05 * 0.7, 0.05, 1.0, 0.0};
  const Frame turned{-4.0, 2.5, 1.0, 2.0, -1.0, 3.0, 0.5};
  const Frame extruded{1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 0.0, true, {0.3, -0.2, 0.9}};
  std::vector<Frame> deep;
  for (int i = 0; i < 9; ++i) deep.push_back(i % 2 ? scaled : turned);
  const std::vector<Case> cases = {
      {"no frame", {}, false, {0, 0, 1}, true},
      {"a translation", {plain}, false, {0, 0, 1}, true},
      {"a text in a scaled block", {scaled, text}, false, {0, 0, 1}, true},
      {"a turned frame", {plain, turned}, false, {0, 0, 1}, false},
      {"an extruded frame", {extruded, text}, false, {0, 0, 1}, false},
      {"an extruded entity", {scaled}, true, {0, 0, 1}, true},
      {"a 3D view", {scaled, text}, false, {1, -2, 0.5}, true},
      {"more frames than the chain holds", deep, false, {0, 0, 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vexlo_test::TestMachine machine{vexlo_test::BootOptions{}};
    ResetProgramState();
    Viewport& v = CurrentViewport();
    v.scale_x = 1.387;
    v.scale_y = 1.387 * 0.75;
    v.offset_x = -412;
    v.offset_y = 97;
    v.view_direction = c.view;
    v.is_3d = c.view.x != 0.0 || c.view.y != 0.0;
    SetupView();
    ResetInsertFrames();
    for (const Frame& f : c.frames) {
      PushInsertFrame(f.x, f.y, f.z, f.sx, f.sy, f.sz, f.rotation);
      if (f.extruded) SetInsertExtrusion(f.extrusion);
      SetBlockBase(f.base.x, f.base.y, f.base.z);
    }
    Entity.has_extrusion = c.entity_extruded;
    Entity.extrusion = Point3{-0.6, 0.1, 0.7};

    std::mt19937 random(25);
    std::uniform_real_distribution<double> coordinate(-500.0, 500.0);
    for (const WalkMode mode : {WalkMode::kDrawing, WalkMode::kInsertedBlock}) {
      for (const bool entity_coords : {false, true}) {
        const PointChain chain(mode, entity_coords);
        const bool separable = !(entity_coords && c.entity_extruded) && !v.is_3d &&
                               (mode == WalkMode::kDrawing || c.frames_separable);
        EXPECT_EQ(chain.Separable(), separable)
            << "mode " << int(mode) << ", entity coordinates " << entity_coords;
        for (int i = 0; i < 200; ++i) {
          // Whole glyph units as well as any double.
          const double x = i % 2 ? coordinate(random) : double(int(coordinate(random)));
          const double y = coordinate(random), z = i % 3 ? 0.0 : coordinate(random);
          const DevicePoint want = StepByStep(x, y, z, mode, entity_coords);
          const DevicePoint got = chain(x, y, z);
          ASSERT_EQ(Bits(got.x), Bits(want.x)) << x << ", " << y << ", " << z;
          ASSERT_EQ(Bits(got.y), Bits(want.y)) << x << ", " << y << ", " << z;
          if (chain.Separable()) {
            ASSERT_EQ(Bits(chain.MapX(x)), Bits(want.x)) << x;
            ASSERT_EQ(Bits(chain.MapY(y)), Bits(want.y)) << y;
          }
        }
      }
    }
    FreeInsertFrames();
  }
}

// The chain in long double (64 bits of mantissa to the double's 53), on the
// same coefficients: near enough the exact image of a point for the rounding
// of the double chain to show against it.
struct LongPoint {
  long double x, y, z;
};

LongPoint LongTransform(const Matrix4& m, const LongPoint& p) {
  LongPoint o;
  long double* out[3] = {&o.x, &o.y, &o.z};
  for (int i = 0; i < 3; ++i)
    *out[i] = (long double)m.m[i][0] * p.x + (long double)m.m[i][1] * p.y +
              (long double)m.m[i][2] * p.z + (long double)m.m[i][3];
  return o;
}

LongPoint LongChain(double x, double y, double z, WalkMode mode) {
  LongPoint p{x, y, z};
  if (Entity.has_extrusion) {
    Matrix4 m;
    BuildEntityMatrix(m, Entity.extrusion);
    p = LongTransform(m, p);
  }
  const InsertFrame* f = Frames.current;
  if (mode != WalkMode::kDrawing && f != nullptr) {
    p = {p.x + f->offset[0], p.y + f->offset[1], p.z + f->offset[2]};
    for (; f->parent != nullptr; f = f->parent) {
      if (!f->needs_transform) continue;
      LongPoint q{p.x - f->origin[0], p.y - f->origin[1], p.z - f->origin[2]};
      if (f->scaled) q = {q.x * f->scale_x, q.y * f->scale_y, q.z * f->scale_z};
      if (f->rotated) q = {q.x * f->cos - q.y * f->sin, q.x * f->sin + q.y * f->cos, q.z};
      if (f->has_extrusion) q = LongTransform(f->extrusion_matrix, q);
      p = {q.x + f->origin[0], q.y + f->origin[1], q.z + f->origin[2]};
    }
  }
  if (CurrentView.View3DActive) {
    const auto& m = CurrentView.ViewMatrix;
    long double v[3];
    for (int j = 0; j < 3; ++j)
      v[j] = p.x * m[0][j] + p.y * m[1][j] + p.z * m[2][j] + (long double)m[3][j];
    p.x = v[0] - v[2] * CurrentView.shear_x;
    p.y = v[1] - v[2] * CurrentView.shear_y;
  }
  const Viewport& v = CurrentViewport();
  return {p.x * v.scale_x - v.offset_x, p.y * v.scale_y - v.offset_y, 0.0L};
}

// The magnitudes the chain gives bound how far its points lie from their
// exact images, also where large values cancel: a block far from the
// origin inserted near it, a view zoomed in on coordinates in the millions.
// The cull of what lies off the viewport adds a billionth of them to its
// margin; the rounding is shown here to stay below a ten-thousandth of that.
// (A billionth of the points' own device coordinates does not always hold
// it: with the block 1e8 away and its points on the screen, the rounding
// reaches a few times that.)
TEST(PointChain, ItsMagnitudesBoundHowFarItsPointsLieFromTheirExactImages) {
  std::mt19937 rng(27);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const auto around = [&](double span) { return (unit(rng) - 0.5) * 2.0 * span; };
  double worst = 0.0;
  for (int round = 0; round < 200; ++round) {
    vexlo_test::TestMachine machine{vexlo_test::BootOptions{}};
    ResetProgramState();
    const double far = std::pow(10.0, 2.0 + round % 8);  // up to 1e9
    Viewport& v = CurrentViewport();
    v.scale_x = std::pow(10.0, around(3.0));
    v.scale_y = v.scale_x * 0.75;
    v.offset_x = int32_t(around(2e9));
    v.offset_y = int32_t(around(2e9));
    const bool three_d = round % 4 == 3;
    v.view_direction = three_d ? Point3{around(1), around(1), 0.2 + unit(rng)} : Point3{0, 0, 1};
    v.is_3d = three_d;
    SetupView();
    ResetInsertFrames();
    for (int i = 0; i < 1 + round % 3; ++i) {
      // Inserted near the origin, its base point far from it.
      PushInsertFrame(around(10), around(10), around(1), unit(rng) < 0.3 ? 1.0 : around(3),
                      unit(rng) < 0.3 ? 1.0 : around(3), 1.0, unit(rng) < 0.2 ? 0.0 : around(7));
      if (unit(rng) < 0.3) SetInsertExtrusion({around(1), around(1), unit(rng)});
      SetBlockBase(far + around(1), -far + around(1), 0.0);
    }
    Entity.has_extrusion = round % 5 == 1;
    Entity.extrusion = Point3{around(1), around(1), around(1)};
    const WalkMode mode = round % 7 == 0 ? WalkMode::kDrawing : WalkMode::kInsertedBlock;
    // The points on the screen, as a zoom puts them (or far off it).
    if (round % 2 == 0) {
      v.offset_x = v.offset_y = 0;
      const DevicePoint at = PointChain(mode, true)(far, -far, 0.0);
      if (std::fabs(at.x) < 2e9 && std::fabs(at.y) < 2e9)
        v.offset_x = int32_t(at.x) - 400, v.offset_y = int32_t(at.y) - 300;
    }
    const PointChain chain(mode, true);
    for (int i = 0; i < 50; ++i) {
      const double x = far + around(far * 1e-6 + 1), y = -far + around(far * 1e-6 + 1);
      const double z = around(10);
      const DevicePoint got = chain(x, y, z);
      const LongPoint want = LongChain(x, y, z, mode);
      const DevicePoint m = chain.Magnitudes(std::fabs(x), std::fabs(y), std::fabs(z));
      if (!std::isfinite(got.x) || !std::isfinite(got.y)) continue;
      const double ex = double(std::fabs((long double)got.x - want.x));
      const double ey = double(std::fabs((long double)got.y - want.y));
      ASSERT_LE(ex, 1e-13 * m.x) << "round " << round << ", far " << far;
      ASSERT_LE(ey, 1e-13 * m.y) << "round " << round << ", far " << far;
      if (m.x > 0) worst = std::max(worst, ex / m.x);
    }
    FreeInsertFrames();
  }
  // The rounding did show: the test looks at a real error.
  EXPECT_GT(worst, 1e-18);
}

// The chain of a frame not yet pushed (a string's, looked at before its
// frame is pushed) says what the chain will say once it is: whether it is
// separable and, where it is, every column's and row's bits, whatever the
// frames above it, the string's scales and the view.
TEST(PointChain, OfAFrameNotYetPushedGivesTheBitsItWillGiveOncePushed) {
  std::mt19937 rng(26);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const auto around = [&](double span) { return (unit(rng) - 0.5) * 2.0 * span; };
  const double kInfinity = std::numeric_limits<double>::infinity();
  int separable_rounds = 0;
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    vexlo_test::TestMachine machine{vexlo_test::BootOptions{}};
    ResetProgramState();
    Viewport& v = CurrentViewport();
    v.scale_x = std::pow(10.0, around(3.0));
    v.scale_y = v.scale_x * 0.75;
    v.offset_x = int32_t(around(2e6));
    v.offset_y = int32_t(around(2e6));
    const bool three_d = round % 11 == 10;
    v.view_direction = three_d ? Point3{0.4, -0.3, 0.8} : Point3{0, 0, 1};
    v.is_3d = three_d;
    SetupView();
    ResetInsertFrames();
    // Up to eight frames above the string's: more than a chain holds.
    for (int i = 0; i < round % 9; ++i) {
      const bool scales = unit(rng) < 0.7;
      PushInsertFrame(around(1e4), around(1e4), around(10), scales ? around(5) : 1.0,
                      scales ? around(5) : 1.0, unit(rng) < 0.8 ? 1.0 : around(3),
                      unit(rng) < 0.9 ? 0.0 : around(7));
      if (unit(rng) < 0.05) SetInsertExtrusion({around(1), around(1), unit(rng)});
      SetBlockBase(around(1e5), around(1e5), around(1));
    }
    // A string's frame: its height over the cap height, times its width
    // factor, or exactly 1 (then the frame does not transform).
    const double x = around(1e5), y = around(1e5), z = around(10);
    const bool unit_scale = unit(rng) < 0.2;
    const double sy = unit_scale ? 1.0 : around(3.0) / 6.0;
    const double sx = unit_scale ? 1.0 : sy * (0.2 + unit(rng) * 2.0);

    const PendingFrameChain pending(*Frames.current, x, y, sx, sy, 1.0);
    PushInsertFrame(x, y, z, sx, sy, 1.0, 0.0);
    const PointChain chain(WalkMode::kInsertedBlock, false);
    ASSERT_EQ(pending.Separable(), chain.Separable());
    if (chain.Separable()) {
      ++separable_rounds;
      // The maps of each axis, value for value.
      const PointChain::AxisMap want[2] = {chain.MapOfX(), chain.MapOfY()};
      const PointChain::AxisMap got[2] = {pending.MapOfX(), pending.MapOfY()};
      for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(got[k].blocks, want[k].blocks);
        ASSERT_EQ(Bits(got[k].offset), Bits(want[k].offset));
        ASSERT_EQ(got[k].frame_count, want[k].frame_count);
        for (int i = 0; i < want[k].frame_count; ++i) {
          ASSERT_EQ(Bits(got[k].origin[i]), Bits(want[k].origin[i])) << k << " " << i;
          ASSERT_EQ(Bits(got[k].scale[i]), Bits(want[k].scale[i])) << k << " " << i;
        }
        ASSERT_EQ(Bits(got[k].device_scale), Bits(want[k].device_scale));
        ASSERT_EQ(Bits(got[k].device_offset), Bits(want[k].device_offset));
      }
    }
    for (int i = 0; chain.Separable() && i < 200; ++i) {
      // Whole font units, any double, and the edges of the doubles.
      double a = i % 2 ? double(int(around(300))) : around(1e3);
      if (i == 0) a = 0.0;
      if (i == 1) a = kInfinity;
      if (i == 2) a = -kInfinity;
      if (i == 3) a = 1e308;
      ASSERT_EQ(Bits(pending.MapX(a)), Bits(chain.MapX(a))) << a;
      ASSERT_EQ(Bits(pending.MapY(a)), Bits(chain.MapY(a))) << a;
    }
    FreeInsertFrames();
  }
  // Both kinds of chain were met.
  EXPECT_GT(separable_rounds, 50);
  EXPECT_LT(separable_rounds, 290);
}

}  // namespace
