// The viewer's state: the block view positions, the layer snapshots, and
// what one run of the viewer keeps: the files, the pointer, list mode, the
// arrow keys. The viewports, how many are in use, the graphics area they lie
// on and its aspects are geometry/viewports.h.
#pragma once

#include "pc/pc.h"
#include "vexloadi/devices/rect.h"
#include "vexloadi/geometry/viewports.h"
#include "vexloadi/viewer/input.h"

namespace vexloadi {

struct ViewerState {
  // Whether the first file handed to the viewer opened when it started.
  bool first_file_opened = false;
  // The block shown in block view and the first row of the block list.
  int block_view_position = 0;
  int block_list_position = 0;
  // One slot per viewport: a copy of the layers' on flags (one byte a
  // layer, in table order), or null, and the number of layers it holds.
  uint8_t* layer_snapshots[kViewportCount] = {};
  int layer_snapshot_sizes[kViewportCount] = {};

  // The run of the viewer: the files handed over, the pointer it keeps
  // between readings, the maximized viewport and its own rectangle.
  char (*file_names)[13] = nullptr;
  int file_count = 0;
  PointerEvent pointer;
  uint8_t maximized = 0;
  Rect saved_rect;
  // The arrow keys: dots per key, and the range they keep x in.
  int16_t arrow_step = 1;
  int16_t pointer_bounds[4] = {0, 0, 0, 0};
  // Start columns of the four menu-bar titles and the column after the last.
  int16_t title_columns[5] = {0, 5, 12, 21, 30};
  // The read buffers were given back while a dialog box holds a saved
  // screen area; closing it sets them up again.
  bool dialog_freed_buffers = false;

  // Back to the state before the viewer first ran (tests).
  void Reset() { *this = ViewerState{}; }
};

extern ViewerState Viewer;

}  // namespace vexloadi
