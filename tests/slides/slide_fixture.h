// Draws slides the way the viewer does: through the display driver into its
// framebuffer, or into a list of vectors.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/core/machine.h"
#include "tests/support/machine.h"
#include "tools/lib/sld_writer.h"
#include "vexloadi/devices/display.h"
#include "vexloadi/geometry/view.h"
#include "vexloadi/startup/program_state.h"
#include "vexloadi/viewer/slide.h"
#include "vexloadi/viewer/viewer.h"
#include "vexloadi/viewer/viewer_state.h"

namespace slide_test {

using namespace vexloadi;
using vexlo_tools::SldByteOrder;
using vexlo_tools::SldForm;
using vexlo_tools::SldHeader;
using vexlo_tools::SldWriter;

struct Vec {
  int32_t x1, y1, x2, y2;
  int16_t c;
  bool operator==(const Vec&) const = default;
};

inline std::ostream& operator<<(std::ostream& o, const Vec& v) {
  return o << "(" << v.x1 << "," << v.y1 << ")-(" << v.x2 << "," << v.y2 << ") c" << v.c;
}

inline std::vector<Vec>& Captured() {
  static std::vector<Vec> vectors;
  return vectors;
}

inline void Capture(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t c) {
  Captured().push_back({x1, y1, x2, y2, c});
}

// The framebuffer as rows from the top, and where the graphics area lies.
struct Picture {
  int width = 0, height = 0;
  int top = 0;  // screen row of device y = piydots
  int piydots = 0;
  std::vector<uint8_t> pixels;
  uint8_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
  // The dot at device (x, y), y up from the bottom of the graphics area.
  uint8_t AtDevice(int x, int y) const { return At(x, top + piydots - y); }
  int Lit() const {
    int n = 0;
    for (uint8_t p : pixels) n += p != 0;
    return n;
  }
};

class SlideTest : public ::testing::Test {
 protected:
  // A display of the mode, its whole graphics area one viewport (no menu
  // rows, no prompt area).
  void Boot(const std::string& mode = "1024x768") {
    pc::Settings settings;
    settings.mouse = "none";
    settings.adi_mode = mode;
    machine_.Boot({.settings = settings});
    ResetProgramState();
    InitDisplay(0x7A, 0x8074);
    GoGraphics();
    ShowMenuBar();
    UseViewport(0, 0, int16_t(Viewports.graphics_width), int16_t(Viewports.graphics_height));
  }
  void SetUp() override { Boot(); }
  // The machine ends here, before a derived fixture's folders go.
  void TearDown() override {
    CloseSlide();
    machine_.End();
  }

  void UseViewport(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    Viewports.count = 1;
    Viewports.current_index = 0;
    Viewports.list[0] = Viewport{};
    Viewport& v = Viewports.list[0];
    v.x0 = x0;
    v.y0 = y0;
    v.x1 = x1;
    v.y1 = y1;
  }

  bool Open(const std::vector<uint8_t>& bytes) {
    bytes_ = bytes;
    return OpenSlideFromMemory(bytes_.data(), uint32_t(bytes_.size()), 1);
  }

  // Opens, fits and draws the slide into the vector list.
  std::vector<Vec> Vectors(const std::vector<uint8_t>& bytes) {
    EXPECT_TRUE(Open(bytes));
    Display.LineOutput = Capture;
    Captured().clear();
    DrawSlide();
    Display.LineOutput = &DrawLine;
    return Captured();
  }

  // Opens, fits and draws the slide on the screen.
  Picture Draw(const std::vector<uint8_t>& bytes) {
    EXPECT_TRUE(Open(bytes));
    Display.LineOutput = &DrawLine;
    DrawSlideViewport();
    return Screen();
  }

  static Picture Screen() {
    const pc::GraphicsSurface& g = pc::TheMachine().graphics;
    Picture p;
    p.width = g.width;
    p.height = g.height;
    p.top = Display.kinit.pnuybpc;
    p.piydots = Display.kinit.piydots;
    p.pixels.assign(g.pixels, g.pixels + size_t(g.width) * size_t(g.height));
    // Only the graphics area: the menu bar above it is not the slide's.
    const size_t top_dots = size_t(std::min(p.top, p.height)) * size_t(g.width);
    std::fill(p.pixels.begin(), p.pixels.begin() + long(top_dots), uint8_t(0));
    return p;
  }

  std::vector<uint8_t> bytes_;
  vexlo_test::TestMachine machine_;
};

}  // namespace slide_test
