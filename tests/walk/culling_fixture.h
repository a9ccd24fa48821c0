// What reaches the display driver when the drawing code culls, against what
// reaches it when every vector is sent and the clipper throws them away:
// the same drawing drawn twice on a booted screen, its packets logged.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pc/core/machine.h"
#include "tests/support/machine.h"
#include "vexloadi/devices/display.h"
#include "vexloadi/drawing/drawing.h"
#include "vexloadi/drawing/entity_walk.h"
#include "vexloadi/geometry/viewports.h"
#include "vexloadi/startup/program_state.h"

namespace walk_test {

// The screen's lines through another routine: the drawing code cannot tell
// that the screen is behind it, so it culls nothing and sends every vector.
inline void ThroughAnotherRoutine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t c) {
  vexloadi::DrawLine(x1, y1, x2, y2, c);
}

class CullingFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    log_ = (std::filesystem::temp_directory_path() /
            ("vexlo-culling-" + std::to_string(::getpid()) + ".log"))
               .string();
    pc::Settings settings;
    settings.mouse = "none";
    settings.adi_log = log_;
    machine_.Boot({.settings = settings});
    vexloadi::ResetProgramState();
    vexloadi::InitDisplay(0x7A, 0x8077);
  }
  void TearDown() override {
    vexloadi::CloseDrawing();
    machine_.End();  // the driver's log is closed before it goes
    std::error_code ignored;
    std::filesystem::remove(log_, ignored);
  }

  vexlo_test::TestMachine machine_;

  // The first of two viewports (a viewport's clear is then a box), over part
  // of the screen, its edges moving with the round, in a 3D view every
  // third round; its scale and offset are the test's to set.
  vexloadi::Viewport& ViewportOfRound(int round) {
    using vexloadi::Viewports;
    Viewports.count = 2;
    Viewports.current_index = 0;
    vexloadi::Viewport& v = Viewports.list[0];
    v = vexloadi::Viewport{};
    v.x0 = int16_t(100 + round * 7), v.y0 = 80, v.x1 = int16_t(700 - round * 11), v.y1 = 500;
    const bool three_d = round % 3 == 2;
    v.view_direction = three_d ? vexloadi::Point3{1.0, -0.7, 0.8} : vexloadi::Point3{0, 0, 1};
    v.is_3d = three_d;
    return v;
  }

  // The packets of one drawing of the current viewport, the frame it leaves
  // and the vectors the drawing code counted.
  struct Picture {
    std::string packets;
    std::vector<uint8_t> frame;
    uint64_t vectors = 0;
  };
  Picture DrawThrough(vexloadi::LineOutputRoutine routine) {
    std::ofstream(log_, std::ios::trunc).close();
    vexloadi::ClearGraphics();
    vexloadi::Display.LineOutput = routine;
    vexloadi::DrawDrawing();
    vexloadi::Display.LineOutput = &vexloadi::DrawLine;
    Picture p;
    std::ifstream in(log_);
    std::stringstream s;
    s << in.rdbuf();
    p.packets = s.str();
    const pc::GraphicsSurface& g = pc::TheMachine().graphics;
    p.frame.assign(g.pixels, g.pixels + size_t(g.width) * size_t(g.height));
    p.vectors = vexloadi::Walk.vector_budget - vexloadi::Walk.vectors_left;
    return p;
  }

  // The current view drawn both ways: the same packets and the same dots,
  // with something drawn. Gives the vectors the culling left out.
  uint64_t ExpectTheSameBothWays(int round) {
    const Picture culled = DrawThrough(&vexloadi::DrawLine);
    const Picture sent = DrawThrough(&ThroughAnotherRoutine);
    EXPECT_EQ(culled.packets, sent.packets) << "round " << round;
    EXPECT_TRUE(culled.frame == sent.frame) << "round " << round;
    EXPECT_GT(culled.packets.size(), 1000u) << "round " << round << ": nothing drawn";
    return sent.vectors - culled.vectors;
  }

  std::string log_;
};

}  // namespace walk_test
