// The viewer's state: its viewports, the graphics area, the display's
// aspects, the block view positions and the layer snapshots.
#pragma once

#include <cstdint>

#include "vexloadi/viewer/viewport.h"

namespace vexloadi {

struct ViewerState {
  // The four viewports, the index of the current one and the number in use.
  Viewport viewports[kViewportCount];
  int current_index = 0;
  int viewport_count = 1;
  // The graphics area in device dots (pixdots, piydots).
  int graphics_width = 0;
  int graphics_height = 0;
  // The display's pixel aspect (pixwid / pixhgt) and the screen aspect
  // (graphics width / height times the pixel aspect), set when the menu bar
  // is shown.
  double pixel_aspect = 1.0;
  double screen_aspect = 4.0 / 3.0;
  // The block shown in block view and the first row of the block list.
  int block_view_position = 0;
  int block_list_position = 0;
  // One slot per viewport: a copy of the layers' on flags, or null.
  uint8_t* layer_snapshots[kViewportCount] = {};
  // 1 while a list dialog or a pull-down is open (97 and 98: the previous
  // or next page asked for); the pointer may then go left of the graphics
  // area.
  uint8_t list_mode = 0;

  // Back to the state before the viewer first ran (tests).
  void Reset() { *this = ViewerState{}; }
};

extern ViewerState Viewer;

inline Viewport& CurrentViewport() {
  return Viewer.viewports[Viewer.current_index];
}

}  // namespace vexloadi
