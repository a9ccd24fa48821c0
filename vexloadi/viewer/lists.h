// The list dialog over the drawing's blocks and layers and the current
// directory's files, the block view, and the zoom kept while a block is
// viewed.
#pragma once

#include "pc/pc.h"
#include "vexloadi/devices/rect.h"
#include "vexloadi/viewer/mode.h"

namespace vexloadi {

enum class ListKind : int { kBlocks = 0, kLayers = 1, kFiles = 2 };

// Runs the dialog; mode is the viewer mode of the caller. True when the
// viewport's picture or file changed.
bool ListDialog(ListKind kind, ViewerMode mode);
// One page from list position first; rows_shown and highlight are kept
// within the rows written.
void DrawList(int first, int& rows_shown, const Rect& list, ListKind kind, int& highlight);
void ToggleLayer(const Rect& list, int row, int first);
// Views the block at a position among the listable blocks until the user
// leaves.
void ViewBlock(int position);
void DrawBlock();
// F7 and F8 in block view: the previous (0) or next (1) listable block,
// drawn; false at either end.
bool StepBlock(int direction);
void PushZoom();
void PopZoom();

// A zoom pushed while a block is viewed.
struct ZoomState {
  double scale_y = 1.0, scale_x = 1.0;
  int32_t offset_x = 0, offset_y = 0;
  ZoomState* previous = nullptr;
};

struct ListState {
  ZoomState* zoom_stack = nullptr;  // the latest first

  // Forgets the stack without freeing it (tests, after a new boot).
  void Reset() { *this = ListState{}; }
};

extern ListState Lists;

}  // namespace vexloadi
