// Offsets at the ends of their range (a slide renamed to a drawing zoomed
// to its limit) stop there through pans and zooms out; they never wrap
// round to the other side.
#include <gtest/gtest.h>

#include <cstdint>

#include "vexloadi/startup/program_state.h"
#include "vexloadi/viewer/viewer_state.h"
#include "vexloadi/viewer/zoom.h"

namespace {

using namespace vexloadi;

TEST(Offsets, PansAndZoomsOutAtTheEndsOfTheRangeStopThere) {
  ResetProgramState();
  Viewport& v = CurrentViewport();
  v.x0 = 10;
  v.y0 = 20;
  v.x1 = 970;
  v.y1 = 700;
  v.scale_x = v.scale_y = 1.0;
  for (int32_t end : {INT32_MAX, INT32_MIN}) {
    SCOPED_TRACE(end);
    v.offset_x = v.offset_y = end;
    // A pick at the far corner from the middle pans by half the viewport.
    PanTo(end > 0 ? v.x1 : v.x0, end > 0 ? v.y1 : v.y0);
    EXPECT_EQ(v.offset_x, end);
    EXPECT_EQ(v.offset_y, end);
    ZoomOut();
    // Halved, the offset keeps its side.
    EXPECT_EQ(v.offset_x > 0, end > 0);
    EXPECT_EQ(v.offset_y > 0, end > 0);
  }
  // In the range, a zoom out is as it always was.
  v.offset_x = 1000;
  v.offset_y = -1001;
  ZoomOut();
  EXPECT_EQ(v.offset_x, ((1000 + 10) >> 1) - 10 - (960 >> 2));
  EXPECT_EQ(v.offset_y, ((-1001 + 20) >> 1) - 20 - (680 >> 2));
  ResetProgramState();
}

}  // namespace
