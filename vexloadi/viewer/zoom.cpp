#include "vexloadi/viewer/zoom.h"

#include "pc/pc.h"
#include "vexloadi/devices/display.h"
#include "vexloadi/drawing/drawing.h"
#include "vexloadi/geometry/view.h"
#include "vexloadi/reactions.h"
#include "vexloadi/viewer/layout.h"
#include "vexloadi/viewer/viewer.h"
#include "vexloadi/viewer/viewer_state.h"

namespace vexloadi {

void FitView(double dx, double dy, double dz) {
  Viewport& v = CurrentViewport();
  double length = std::sqrt(dx * dx + dy * dy + dz * dz);
  // A drawing without a stored direction (or a broken one) is seen in plan.
  if (!(length > 0.0) || !std::isfinite(length)) {
    dx = 0.0;
    dy = 0.0;
    dz = 1.0;
    length = 1.0;
  }
  v.view_direction = {dx / length, dy / length, dz / length};
  v.is_3d = !(dx == 0.0 && dy == 0.0);
  SetupView();

  const Point3 saved_min = Drawing.header.extents_min, saved_max = Drawing.header.extents_max;
  double min_x = 1e20, min_y = 1e20, max_x = -1e20, max_y = -1e20;
  for (int corner = 0; corner < 8; ++corner) {
    double x = (corner & 1) ? Drawing.header.extents_max.x : Drawing.header.extents_min.x;
    double y = (corner & 2) ? Drawing.header.extents_max.y : Drawing.header.extents_min.y;
    double z = (corner & 4) ? Drawing.header.extents_max.z : Drawing.header.extents_min.z;
    ProjectPoint(x, y, z);
    min_x = std::min(min_x, x);
    min_y = std::min(min_y, y);
    max_x = std::max(max_x, x);
    max_y = std::max(max_y, y);
  }
  FitExtents(min_x, min_y, max_x, max_y);
  Drawing.header.extents_min = saved_min;
  Drawing.header.extents_max = saved_max;
}

void FitExtents(double min_x, double min_y, double max_x, double max_y) {
  Viewport& v = CurrentViewport();
  double w = v.x1 - v.x0 - 2, h = v.y1 - v.y0 - 2;
  double a = Viewer.pixel_aspect;
  double p = max_x == min_x ? 1.0 : w / (max_x - min_x) * a;
  double q = max_y == min_y ? 1.0 : h / (max_y - min_y);
  if (!std::isfinite(p) || p <= 0.0) p = 1.0;
  if (!std::isfinite(q) || q <= 0.0) q = 1.0;
  v.scale_y = std::min(p, q);
  v.scale_x = v.scale_y / a;
  v.initial_scale_x = v.scale_x;
  v.initial_scale_y = v.scale_y;
  v.offset_x = TruncateToInt32(v.scale_x * min_x - v.x0 - 1.0);
  v.offset_y = TruncateToInt32(std::trunc(v.scale_y * min_y - v.y0) - 1.0);
  v.initial_offset_x = v.offset_x;
  v.initial_offset_y = v.offset_y;
}

bool ZoomWindow(int32_t xa, int32_t ya, int32_t xb, int32_t yb) {
  Viewport& v = CurrentViewport();
  double dx = std::fabs(double(xb) - xa), dy = std::fabs(double(yb) - ya);
  if (!(dx > 0.0) || !(dy > 0.0)) return false;
  double f = std::min((v.x1 - v.x0) / dx, (v.y1 - v.y0) / dy);
  if (v.scale_y * f / v.initial_scale_y >= 9000.0) {
    Beep();
    return false;
  }
  v.scale_x *= f;
  v.scale_y *= f;
  double u = std::min(double(xa), double(xb)) - v.x0;
  double w = std::min(double(ya), double(yb)) - v.y0;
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
    v.x1 = int16_t(Viewer.graphics_width);
    v.y1 = int16_t(Viewer.graphics_height);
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
  RedrawAll();
  Viewer.maximized = 0;
}

void ClearViewport(int index) {
  if (Viewer.viewport_count <= 1) {
    ClearGraphics();
    return;
  }
  const Viewport& v = Viewports.list[index];
  // Screen layout y runs down from the top: the menu bar row and the rows
  // left to AutoCAD lie above the graphics area.
  const int ch = Display.kinit.pnuybpc;
  const int ht = Viewer.graphics_height + ch + Display.AcadTopRows * ch;
  FillBox(v.x0, ht - v.y1, v.x1, ht - v.y0, 0);
}

}  // namespace vexloadi
