// Draws a drawing from the writer into a list of vectors, with the plain
// mapping (one device dot per drawing unit, plan view) unless a test sets
// another.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/machine.h"
#include "tools/lib/dwg_writer.h"
#include "vexloadi/devices/display.h"
#include "vexloadi/drawing/drawing.h"
#include "vexloadi/drawing/entity_walk.h"
#include "vexloadi/geometry/view.h"
#include "vexloadi/startup/program_state.h"
#include "vexloadi/viewer/viewer_state.h"
#include "vexloadi/viewer/zoom.h"

using namespace vexloadi;

namespace walk_test {

using vexlo_tools::DwgPoint;
using vexlo_tools::DwgWriter;

struct Vec {
  int32_t x1, y1, x2, y2;
  int16_t c;
  bool Zero() const { return x1 == x2 && y1 == y2; }
  bool operator==(const Vec&) const = default;
};

inline std::vector<Vec>& Captured() {
  static std::vector<Vec> vectors;
  return vectors;
}

inline void Capture(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t c) {
  Captured().push_back({x1, y1, x2, y2, c});
}

inline std::ostream& operator<<(std::ostream& o, const Vec& v) {
  return o << "(" << v.x1 << "," << v.y1 << ")-(" << v.x2 << "," << v.y2 << ") c" << v.c;
}

class Walk : public ::testing::Test {
 protected:
  void SetUp() override {
    machine_.Boot();
    ResetProgramState();
  }
  void TearDown() override { CloseDrawing(); }

  vexlo_test::TestMachine machine_;

  // Opens the bytes, maps drawing units to dots by `scale`, draws.
  std::vector<Vec> Draw(const std::vector<uint8_t>& bytes, double scale = 1.0,
                        Point3 direction = {0, 0, 1}) {
    bytes_ = bytes;
    Viewports.count = 2;  // a viewport clear is then a box, not a screen clear
    Viewports.current_index = 0;
    Viewports.list[0] = Viewport{};
    Viewports.list[0].x0 = -30000;
    Viewports.list[0].y0 = -30000;
    Viewports.list[0].x1 = 30000;
    Viewports.list[0].y1 = 30000;
    Viewports.list[0].view_direction = direction;
    Viewports.list[0].is_3d = direction.x != 0 || direction.y != 0;
    EXPECT_TRUE(OpenDrawingFromMemory(bytes_.data(), uint32_t(bytes_.size()), 0));
    Viewports.list[0].scale_x = Viewports.list[0].scale_y = scale;
    Viewports.list[0].offset_x = Viewports.list[0].offset_y = 0;
    SetupView();
    Display.LineOutput = Capture;
    Captured().clear();
    DrawDrawing();
    return Captured();
  }

  static int NonZero(const std::vector<Vec>& v) {
    int n = 0;
    for (const Vec& x : v) n += !x.Zero();
    return n;
  }

  std::vector<uint8_t> bytes_;
};

}  // namespace walk_test
