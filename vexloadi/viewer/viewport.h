// A viewport of the viewer: a rectangle on the graphics area, the mapping of
// view-plane coordinates to device dots, and the file it shows.
#pragma once

#include <cstdint>

#include "vexloadi/geometry/vector.h"

namespace vexloadi {

struct Viewport {
  int16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // device dots, origin lower left, y up
  double scale_x = 1.0;
  double scale_y = 1.0;
  double initial_scale_x = 1.0;
  double initial_scale_y = 1.0;
  int32_t offset_x = 0;
  int32_t offset_y = 0;
  int32_t initial_offset_x = 0;
  int32_t initial_offset_y = 0;
  uint8_t is_3d = 0;  // the 3D flag: the view direction is not the plan view
  Point3 view_direction{0.0, 0.0, 1.0};
  char file_name[13] = "*NONE*";
  int8_t file_type = -1;  // 1 drawing, 0 slide, -1 no file
};

constexpr int kViewportCount = 4;

}  // namespace vexloadi
