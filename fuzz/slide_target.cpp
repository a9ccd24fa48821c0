#include "fuzz/slide_target.h"

#include "fuzz/counting_viewport.h"
#include "pc/core/machine.h"
#include "vexloadi/devices/display.h"
#include "vexloadi/drawing/fit.h"
#include "vexloadi/geometry/view.h"
#include "vexloadi/geometry/viewports.h"
#include "vexloadi/viewer/slide.h"
#include "vexloadi/viewer/zoom.h"

using namespace vexloadi;

long DrawSlideBytes(const uint8_t* data, size_t size) {
  fuzz_target::StartCountingViewport();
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
  return fuzz_target::CountedVectors();
}
