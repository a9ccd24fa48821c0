#include "fuzz/drawing_target.h"

#include <memory>

#include "pc/core/machine.h"
#include "pc/core/testing.h"
#include "vexloadi/devices/display.h"
#include "vexloadi/drawing/drawing.h"
#include "vexloadi/drawing/entity_walk.h"
#include "vexloadi/startup/program_state.h"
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

long DrawDrawingBytes(const uint8_t* data, size_t size, DrawBudget budget) {
  Boot();
  SetDrawingBudget(budget.records, budget.vectors);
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
  try {
    if (size > 0xFFFFFFFFu || !OpenDrawingFromMemory(data, uint32_t(size), 1)) return -1;
    ZoomStoredView();
    DrawDrawing();
  } catch (const pc::ProgramEnd&) {
    // The program ended as it may (out of memory): not a fault. What it held
    // is given back as a new drawing would.
  }
  CloseDrawing();
  return vectors;
}
