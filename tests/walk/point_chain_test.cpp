// The point chain found once for a run of points gives every point the bits
// of the chain taken step by step (entity to world, BlockToWorld, the
// projection, the device mapping), whatever the frames, the extrusion and
// the view; and where it says a point's coordinates are separable, its
// columns and rows give them too.
#include <gtest/gtest.h>

#include <bit>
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

}  // namespace
