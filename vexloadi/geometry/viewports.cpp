/*
 * Holds the one set of viewports and fits a box to the current one.
 */
#include "vexloadi/geometry/viewports.h"

namespace vexloadi {

ViewportSet Viewports;

void FitExtents(double min_x, double min_y, double max_x, double max_y) {
  Viewport& v = CurrentViewport();
  double w = v.x1 - v.x0 - 2, h = v.y1 - v.y0 - 2;
  double a = Viewports.pixel_aspect;
  double p = max_x == min_x ? 1.0 : w / (max_x - min_x) * a;
  double q = max_y == min_y ? 1.0 : h / (max_y - min_y);
  if (!std::isfinite(p) || p <= 0.0) p = 1.0;
  if (!std::isfinite(q) || q <= 0.0) q = 1.0;
  // With aspect 0.5, w and h 100 and a 10 by 10 box, p is 5 and q 10: scale y is 5, scale x 10,
  // and the box fills the width.
  v.scale_y = std::min(p, q);
  v.scale_x = v.scale_y / a;
  v.initial_scale_x = v.scale_x;
  v.initial_scale_y = v.scale_y;
  v.offset_x = TruncateToInt32(v.scale_x * min_x - v.x0 - 1.0);
  v.offset_y = TruncateToInt32(std::trunc(v.scale_y * min_y - v.y0) - 1.0);
  v.initial_offset_x = v.offset_x;
  v.initial_offset_y = v.offset_y;
}

}  // namespace vexloadi
