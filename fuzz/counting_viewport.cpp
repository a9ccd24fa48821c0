/*
 * Routes the display's line output to a counter shared by all runs, so StartCountingViewport must
 * precede each drawing and CountedVectors follow it.
 */
#include "fuzz/counting_viewport.h"

#include "pc/core/machine.h"
#include "pc/core/testing.h"
#include "vexloadi/devices/display.h"
#include "vexloadi/geometry/viewports.h"
#include "vexloadi/startup/program_state.h"

namespace fuzz_target {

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
  vexloadi::ResetProgramState();
}

}  // namespace

void StartCountingViewport() {
  using namespace vexloadi;
  Boot();
  // The machine outlives each run, so keys still queued from the last one are dropped.
  pc::TheMachine().keys.clear();
  Display.LineOutput = CountVector;
  Viewports.graphics_width = 1023;
  Viewports.graphics_height = 700;
  Viewports.count = 2;  // clearing a viewport is a filled box, not a driver's clear
  Viewports.current_index = 0;
  // A fresh Viewport clears what the last run stored before the corners are set.
  Viewports.list[0] = Viewport{};
  Viewports.list[0].x1 = 1023;
  Viewports.list[0].y1 = 700;
  vectors = 0;
}

long CountedVectors() {
  return vectors;
}

}  // namespace fuzz_target
