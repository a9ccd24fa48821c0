/*
 * Changes how the current viewport maps plane coordinates to device dots, a dot being scale times
 * coordinate minus offset. Zooming and panning rewrite the scales and offsets; drawing the current
 * viewport afterwards is left to the caller. The stored view passes through the same window zoom
 * as any other, so it needs an open drawing and a fitted view first. Maximizing swaps the
 * viewport's rectangle and fits again.
 */
#include "vexloadi/viewer/zoom.h"

#include "pc/pc.h"
#include "vexloadi/devices/display.h"
#include "vexloadi/drawing/drawing.h"
#include "vexloadi/drawing/fit.h"
#include "vexloadi/geometry/view.h"
#include "vexloadi/reactions.h"
#include "vexloadi/viewer/layout.h"
#include "vexloadi/viewer/viewer.h"
#include "vexloadi/viewer/viewer_state.h"

namespace vexloadi {

bool ZoomWindow(int32_t xa, int32_t ya, int32_t xb, int32_t yb) {
  Viewport& v = CurrentViewport();
  double dx = std::fabs(double(xb) - xa), dy = std::fabs(double(yb) - ya);
  if (!(dx > 0.0) || !(dy > 0.0)) return false;
  // The smaller ratio keeps the whole window visible: 400 by 300 dots over a 100 by 100 window
  // gives min(4, 3) = 3.
  double f = std::min((v.x1 - v.x0) / dx, (v.y1 - v.y0) / dy);
  // Tested before any field changes, so a refused zoom leaves the view as it was.
  if (v.scale_y * f / v.initial_scale_y >= 9000.0) {
    Beep();
    return false;
  }
  v.scale_x *= f;
  v.scale_y *= f;
  double u = std::min(double(xa), double(xb)) - v.x0;
  double w = std::min(double(ya), double(yb)) - v.y0;
  // Puts the window's left edge on x0: offset 100, x0 10, edge 60 and f 2 give 160 * 2 - 10 = 310,
  // and 320 - 310 = 10.
  v.offset_x = TruncateToInt32((double(v.offset_x) + v.x0 + u) * f - v.x0);
  v.offset_y = TruncateToInt32((double(v.offset_y) + v.y0 + w) * f - v.y0);
  return true;
}

void ZoomStoredView() {
  Viewport& v = CurrentViewport();
  double r = double(v.x1 - v.x0) / double(v.y1 - v.y0);
  double sx0 = v.scale_x * Drawing.header.view_centre_x - v.offset_x;
  double sy0 = v.scale_y * Drawing.header.view_centre_y - v.offset_y;
  double hh = v.scale_y * Drawing.header.view_height / 2.0;
  double hw = r >= 1.0 ? hh * r : hh / r;
  // An infinite or NaN term carries into the sum, so the view then stays as fitted.
  if (!std::isfinite(sx0 + sy0 + hh + hw)) return;
  int32_t xa = TruncateToInt32(std::trunc(sx0 - hw) - 1.0),
          ya = TruncateToInt32(std::trunc(sy0 - hh) - 1.0);
  int32_t xb = TruncateToInt32(std::trunc(sx0 + hw) + 1.0),
          yb = TruncateToInt32(std::trunc(sy0 + hh) + 1.0);
  // A window of one dot at the very end of the range grows the other way.
  if (xa == xb) xb < INT32_MAX ? ++xb : --xa;
  if (ya == yb) yb < INT32_MAX ? ++yb : --ya;
  ZoomWindow(xa, ya, xb, yb);
}

void ZoomInitial() {
  Viewport& v = CurrentViewport();
  v.scale_x = v.initial_scale_x;
  v.scale_y = v.initial_scale_y;
  v.offset_x = v.initial_offset_x;
  v.offset_y = v.initial_offset_y;
}

// Offsets stop at the ends of their range (a view that far out draws
// nothing anyway) instead of wrapping round to the other side.
void PanTo(int32_t x, int32_t y) {
  Viewport& v = CurrentViewport();
  // With x0 0 and x1 400, a pick at 300 adds 100 to the offset, which moves that point to 200.
  v.offset_x = TruncateToInt32(double(v.offset_x) + (x - v.x0) - (v.x1 - v.x0) / 2);
  v.offset_y = TruncateToInt32(double(v.offset_y) + (y - v.y0) - (v.y1 - v.y0) / 2);
}

void ZoomOut() {
  Viewport& v = CurrentViewport();
  v.scale_x *= 0.5;
  v.scale_y *= 0.5;
  // Shifts, as the halving and the quarters were always made.
  const int16_t width = int16_t(v.x1 - v.x0), height = int16_t(v.y1 - v.y0);
  auto halved = [](int32_t offset, int16_t origin, int16_t extent) {
    // Holds the middle still: offset 100, origin 0 and extent 400 give 50 - 100 = -50, and the
    // middle's scaled 300 becomes 150 + 50 = 200.
    return TruncateToInt32(double((int64_t(offset) + origin) >> 1) - origin - (extent >> 2));
  };
  v.offset_x = halved(v.offset_x, v.x0, width);
  v.offset_y = halved(v.offset_y, v.y0, height);
}

void ToggleMaximize() {
  Viewport& v = CurrentViewport();
  const Point3 d = v.view_direction;
  if (Viewer.maximized == 0) {
    SetRect(&Viewer.saved_rect, v.x0, v.y0, v.x1, v.y1);
    v.x0 = 0;
    v.y0 = 0;
    v.x1 = int16_t(Viewports.graphics_width);
    v.y1 = int16_t(Viewports.graphics_height);
    FitView(d.x, d.y, d.z);
    Viewer.maximized = 1;
    return;
  }
  v.x0 = Viewer.saved_rect.x0;
  v.y0 = Viewer.saved_rect.y0;
  v.x1 = Viewer.saved_rect.x1;
  v.y1 = Viewer.saved_rect.y1;
  FitView(d.x, d.y, d.z);
  FrameAll();
  // Restores the viewports the maximized one covered.
  RedrawAll();
  Viewer.maximized = 0;
}

}  // namespace vexloadi
