#include "fuzz/slide_target.h"

#include "pc/core/machine.h"
#include "pc/core/testing.h"
#include "vexloadi/devices/display.h"
#include "vexloadi/geometry/view.h"
#include "vexloadi/startup/program_state.h"
#include "vexloadi/viewer/slide.h"
#include "vexloadi/viewer/viewer_state.h"
#include "vexloadi/viewer/zoom.h"

using namespace vexloadi;

namespace {

long vectors = 0;

void CountVector(int32_t, int32_t, int32_t, int32_t, int16_t) {
  ++vectors;
}

void Boot() {
  static bool booted = false;
  if (booted) return;
  booted = true;
  pc::Settings settings;
  settings.mouse = "none";
  pc::testing::BootTestMachine(settings);
  ResetProgramState();
}

}  // namespace

long DrawSlideBytes(const uint8_t* data, size_t size) {
  Boot();
  pc::TheMachine().keys.clear();
  Display.LineOutput = CountVector;
  Viewer.graphics_width = 1023;
  Viewer.graphics_height = 700;
  Viewer.viewport_count = 2;  // clearing a viewport is a filled box, not a driver's clear
  Viewer.current_index = 0;
  Viewer.viewports[0] = Viewport{};
  Viewer.viewports[0].x1 = 1023;
  Viewer.viewports[0].y1 = 700;
  vectors = 0;
  if (size > 0xFFFFFFFFu) return -1;
  if (!OpenSlideFromMemory(data, uint32_t(size), 1)) return -1;
  DrawSlideViewport();
  // Seen from a corner, as the viewpoint dialog may turn it.
  FitView(1.0, -1.0, 1.0);
  FitSlide();
  DrawSlide();
  // Back in plan and as far in as a zoom may go.
  FitView(0.0, 0.0, 1.0);
  FitSlide();
  ZoomWindow(500, 300, 501, 301);
  DrawSlide();
  CloseSlide();
  return vectors;
}
