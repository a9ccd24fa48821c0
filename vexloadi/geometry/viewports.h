// The viewports: each a rectangle on the graphics area, the mapping of
// view-plane coordinates to device dots, and the file it shows; which of
// them is current, how many are in use, the graphics area itself, and the
// aspects of its dots and of the whole. The viewer lays them out and chooses
// the current one; what maps to device dots (the display's lines, the
// cursors, the primitives, the view pipeline, the fit of a file's extents,
// the clearing of a viewport, the opening of a drawing at its stored view)
// reads them here.
#pragma once

#include "pc/pc.h"
#include "vexloadi/geometry/vector.h"

namespace vexloadi {

// What a viewport shows, as the viewport record stores it.
enum class FileKind : int8_t {
  kNone = -1,
  kSlide = 0,
  kDrawing = 1,
};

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
  bool is_3d = false;  // the view direction is not the plan view
  Point3 view_direction{0.0, 0.0, 1.0};
  char file_name[13] = "*NONE*";
  FileKind file_type = FileKind::kNone;
};

constexpr int kViewportCount = 4;

struct ViewportSet {
  Viewport list[kViewportCount];
  int current_index = 0;
  // The number in use, from the first: 1 to kViewportCount.
  int count = 1;
  // The graphics area in device dots (pixdots, piydots).
  int graphics_width = 0;
  int graphics_height = 0;
  // The display's pixel aspect (pixwid / pixhgt): after every fit scale x
  // is scale y divided by it.
  double pixel_aspect = 1.0;
  // The shape of the graphics area (width over height, in square units),
  // which a drawing's stored view is fitted to when it is opened.
  double screen_aspect = 4.0 / 3.0;

  // Back to the state before the viewer first ran (tests).
  void Reset() { *this = ViewportSet{}; }
};

extern ViewportSet Viewports;

inline Viewport& CurrentViewport() {
  return Viewports.list[Viewports.current_index];
}

// Fits the view-plane box (min x, min y) to (max x, max y) into the current
// viewport: the smaller of the two scales, the picture one dot inside the
// lower-left corner; the initial scales and offsets become the same.
void FitExtents(double min_x, double min_y, double max_x, double max_y);

}  // namespace vexloadi
