/*
 * Projects the eight corners of the header's extents box through the newly set view and hands
 * their bounding rectangle to FitExtents, leaving the header's extents as they were.
 */
#include "vexloadi/drawing/fit.h"

#include "pc/pc.h"
#include "vexloadi/drawing/drawing.h"
#include "vexloadi/geometry/view.h"
#include "vexloadi/geometry/viewports.h"

namespace vexloadi {

void FitView(double dx, double dy, double dz) {
  Viewport& v = CurrentViewport();
  double length = std::sqrt(dx * dx + dy * dy + dz * dz);
  // A drawing without a stored direction (or a broken one) is seen in plan.
  if (!(length > 0.0) || !std::isfinite(length)) {
    // Components around 1e200 also end here, since their squares overflow to an infinite length.
    dx = 0.0;
    dy = 0.0;
    dz = 1.0;
    length = 1.0;
  }
  v.view_direction = {dx / length, dy / length, dz / length};
  // Straight down counts as plan too: (0, 0, -1) leaves this false.
  v.is_3d = !(dx == 0.0 && dy == 0.0);
  SetupView();

  const Point3 saved_min = Drawing.header.extents_min, saved_max = Drawing.header.extents_max;
  double min_x = 1e20, min_y = 1e20, max_x = -1e20, max_y = -1e20;
  // Each bit of corner picks one axis's maximum: 5 (binary 101) takes max x, min y, max z.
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

}  // namespace vexloadi
