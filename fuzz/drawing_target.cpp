#include "fuzz/drawing_target.h"

#include <memory>

#include "fuzz/counting_viewport.h"
#include "pc/core/machine.h"
#include "vexloadi/devices/display.h"
#include "vexloadi/drawing/drawing.h"
#include "vexloadi/drawing/entity_walk.h"
#include "vexloadi/geometry/viewports.h"
#include "vexloadi/viewer/zoom.h"

using namespace vexloadi;

long DrawDrawingBytes(const uint8_t* data, size_t size, DrawBudget budget) {
  fuzz_target::StartCountingViewport();
  SetDrawingBudget(budget.records, budget.vectors);
  try {
    if (size > 0xFFFFFFFFu || !OpenDrawingFromMemory(data, uint32_t(size), 1)) return -1;
    ZoomStoredView();
    DrawDrawing();
  } catch (const pc::ProgramEnd&) {
    // The program ended as it may (out of memory): not a fault. What it held
    // is given back as a new drawing would.
  }
  CloseDrawing();
  return fuzz_target::CountedVectors();
}
