/*
 * Shows the blocks, layers or files in a paged dialog, carries out what is picked there, and draws
 * single blocks. ListDialog is the loop: DrawList paints a page, a layer pick toggles the layer, a
 * block pick runs ViewBlock and comes back to the list, and a file pick ends the dialog and loads
 * the file. Block and layer positions skip names that start with '*', so BlockIndex and LayerIndex
 * turn them into table indexes. After a change the viewport is drawn again once the dialog is
 * closed.
 */
#include "vexloadi/viewer/lists.h"

#include "common/text.h"
#include "pc/pc.h"
#include "vexloadi/devices/cursor.h"
#include "vexloadi/devices/display.h"
#include "vexloadi/devices/pointer.h"
#include "vexloadi/devices/screen_layout.h"
#include "vexloadi/drawing/drawing.h"
#include "vexloadi/drawing/entity_walk.h"
#include "vexloadi/drawing/fit.h"
#include "vexloadi/drawing/frames.h"
#include "vexloadi/reactions.h"
#include "vexloadi/shell/file_list.h"
#include "vexloadi/viewer/dialog.h"
#include "vexloadi/viewer/input.h"
#include "vexloadi/viewer/layers.h"
#include "vexloadi/viewer/menu.h"
#include "vexloadi/viewer/slide.h"
#include "vexloadi/viewer/viewer.h"
#include "vexloadi/viewer/viewer_state.h"
#include "vexloadi/viewer/zoom.h"

namespace vexloadi {

ListState Lists;

namespace {

// Must fit the list area OpenDialog gives, which is 12 text rows high.
constexpr int kRowsPerPage = 12;

int Cw() {
  return Display.kinit.pnuxbpc;
}
int Ch() {
  return Display.kinit.pnuybpc;
}

bool Listable(const char* name) {
  return name[0] != '*';
}

// The table index of the listable block or layer at a list position, or -1.
int BlockIndex(int position) {
  // With the blocks *D1, DOOR, *U2 and WINDOW, position 1 gives index 3. A negative position or
  // one past the end gives -1.
  for (int i = 0, seen = 0; i < Drawing.block_table_size; ++i) {
    if (!Listable(Drawing.blocks[i].name)) continue;
    if (seen++ == position) return i;
  }
  return -1;
}

int LayerIndex(int position) {
  for (int i = 0, seen = 0; i < Drawing.layer_table_size; ++i) {
    if (!Listable(Drawing.layers[i].name)) continue;
    if (seen++ == position) return i;
  }
  return -1;
}

// The list position of a block table index.
int BlockPosition(int index) {
  int position = 0;
  for (int i = 0; i < index && i < Drawing.block_table_size; ++i)
    if (Listable(Drawing.blocks[i].name)) ++position;
  return position;
}

void WriteLayerRow(const Rect& list, int row, const LayerEntry& layer) {
  const int column = list.x0 / Cw() + 1;
  const int text_row = list.y0 / Ch() + row;
  // Blanks go first, so that no star or end of a longer name remains from the row's earlier
  // content.
  DrawText("                              ", column, text_row, kDialogText, kDialogBackground, 0);
  if (layer.on) DrawText("*", column, text_row, kDialogText, kDialogBackground, 0);
  char name[31];
  FormatCut(name, sizeof name, "%s", layer.name);
  DrawText(name, column + 1, text_row, kDialogText, kDialogBackground, 0);
}

// The block being viewed, drawn with its own origin at the middle of the
// drawing's extents.
void WalkCurrentBlock() {
  const int index = Viewer.block_view_position;
  // The index is -1 when BlockIndex found no block; nothing is drawn then.
  if (index < 0 || index >= Drawing.block_table_size || Drawing.blocks == nullptr) return;
  const DrawingHeader& h = Drawing.header;
  PushInsertFrame((h.extents_min.x + h.extents_max.x) / 2.0,
                  (h.extents_min.y + h.extents_max.y) / 2.0,
                  (h.extents_min.z + h.extents_max.z) / 2.0, 1.0, 1.0, 1.0, 0.0);
  Walk.nesting = 0;
  WalkEntities(Drawing.blocks[index].entity_start, WalkMode::kBlockDefinition, 0, 0);
}

bool SameDirection(const Point3& a, const Point3& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

}  // namespace

// Paints the page that starts at list position first and reports its row count in rows_shown.
// highlight is cut to the last row: 8 on a page of 5 rows becomes 4, and an empty list gives -1,
// which ListDialog tests before a pick. The arrow is shown again only if it was shown before.
void DrawList(int first, int& rows_shown, const Rect& list, ListKind kind, int& highlight) {
  const bool arrow = Pointer.cursor.arrow_shown != 0;
  HideArrow();
  FillBox(list.x0, list.y0, list.x1, list.y1, kDialogBackground);
  const int column = list.x0 / Cw() + 1;
  const int top_row = list.y0 / Ch();
  int rows = 0;
  switch (kind) {
    case ListKind::kBlocks:
      for (int p = first; rows < kRowsPerPage; ++p, ++rows) {
        const int i = BlockIndex(p);
        if (i < 0) break;
        char name[31];
        FormatCut(name, sizeof name, "%s", Drawing.blocks[i].name);
        DrawText(name, column, top_row + rows, kDialogText, kDialogBackground, 0);
      }
      break;
    case ListKind::kLayers:
      for (int p = first; rows < kRowsPerPage; ++p, ++rows) {
        const int i = LayerIndex(p);
        if (i < 0) break;
        WriteLayerRow(list, rows, Drawing.layers[i]);
      }
      break;
    case ListKind::kFiles:
      for (int p = first; rows < kRowsPerPage; ++p, ++rows) {
        char buffer[16];
        if (!NthFileName(p, buffer, 1)) break;
        char name[10], extension[4];
        std::snprintf(name, sizeof name, "%.9s", buffer);
        // buffer holds the name padded with blanks to 9 places and the extension from place 9 on;
        // the padding is cut off here.
        for (int k = 8; k >= 0 && name[k] == ' '; --k) name[k] = '\0';
        std::snprintf(extension, sizeof extension, "%.3s", buffer + 9);
        DrawText(name, column, top_row + rows, kDialogText, kDialogBackground, 0);
        DrawText(extension, column + 15, top_row + rows, kDialogText, kDialogBackground, 0);
      }
      break;
  }
  rows_shown = rows;
  if (highlight > rows - 1) highlight = rows - 1;
  if (highlight >= 0) HighlightRow(highlight, list, kFrameColour);
  if (arrow) ShowArrow();
}

void ToggleLayer(const Rect& list, int row, int first) {
  const int i = LayerIndex(first + row);
  if (i < 0) return;
  LayerEntry& layer = Drawing.layers[i];
  layer.on = layer.on ? 0 : 1;
  // Before HighlightRow, since rewriting the row can paint over its frame.
  WriteLayerRow(list, row, layer);
  HighlightRow(row, list, kFrameColour);
}

bool ListDialog(ListKind kind, ViewerMode mode) {
  const int H = Viewports.graphics_height, ch = Ch();
  // Kept because a picked block is viewed in this same viewport, where the direction may change;
  // it is put back before the redraw.
  const Point3 direction = CurrentViewport().view_direction;
  Rect list, pg_up, pg_dn, exit;
  ListDialogFrame(list, pg_up, pg_dn, exit);
  int first = 0, highlight = 0, rows_shown = 0;
  DrawList(first, rows_shown, list, kind, highlight);
  PointerEvent& e = Viewer.pointer;
  e.x = int16_t(list.x1 - 30);
  e.y = int16_t(list.y1 + ch - 3);
  MoveArrow(e.x, e.y);
  ShowArrow();
  Pointer.list_mode = kListOpen;

  bool changed = false;
  char chosen[16] = "";
  for (bool going = true; going;) {
    ReadPointer(e, true, false);
    if (e.code != kCodeNone || e.cancel != 0) break;
    Point at;
    SetPoint(&at, e.x, H + ch - e.y);
    if (at.x > list.x0 && at.x < list.x1) {
      // Division drops the fraction toward zero, so a point just above the list also gives row 0;
      // in_list and the test of at.y below catch that.
      const int row = (at.y - list.y0) / ch;
      const bool in_list = PointInRect(at, list) != 0;
      if (e.button == kButtonPick && in_list && highlight >= 0) {
        HideArrow();
        const int p = first + highlight;
        switch (kind) {
          case ListKind::kLayers:
            ToggleLayer(list, highlight, first);
            changed = true;
            break;
          case ListKind::kBlocks:
            if (Drawing.listable_blocks >= 1) {
              // Closed first: ViewBlock needs the viewport on the screen and the read buffers that
              // OpenDialog may have freed. With list_mode closed, the page keys change the arrow
              // step again while the block is viewed.
              CloseDialog();
              Viewer.block_list_position = p;
              Pointer.list_mode = kListClosed;
              ViewBlock(p);
              Pointer.list_mode = kListOpen;
              ListDialogFrame(list, pg_up, pg_dn, exit);
              DrawList(first, rows_shown, list, kind, highlight);
              changed = true;
            }
            break;
          case ListKind::kFiles:
            FreeLayers(Viewports.current_index);
            // chosen keeps the name until the dialog is closed, when LoadViewport uses it; the old
            // file is closed here.
            if (NthFileName(p, chosen, 0)) {
              const FileKind shown = CurrentViewport().file_type;
              if (shown == FileKind::kDrawing) CloseDrawing();
              if (shown == FileKind::kSlide) CloseSlide();
              changed = true;
              going = false;
            } else {
              chosen[0] = '\0';
            }
            break;
        }
      } else if (!in_list || row == highlight || at.y < list.y0 || row >= rows_shown) {
        // A page key leaves its request in list_mode while the pointer stays on the highlighted
        // row, so it is handled here along with the buttons.
        if (Pointer.list_mode == kListPageUp ||
            (PointInRect(at, pg_up) && TrackButton(pg_up, e) == 4)) {
          if (first >= 1) {
            // first starts at 0 and moves in steps of 12, so it cannot go below 0 here.
            first -= kRowsPerPage;
            DrawList(first, rows_shown, list, kind, highlight);
          }
          // Taken back even on the first page, so one key press turns at most one page.
          Pointer.list_mode = kListOpen;
        } else if (Pointer.list_mode == kListPageDown ||
                   (PointInRect(at, pg_dn) && TrackButton(pg_dn, e) == 4)) {
          bool more = false;
          switch (kind) {
            case ListKind::kBlocks:
              // With 30 blocks the pages start at 0, 12 and 24; on the last one 24 + 6 < 30 fails
              // and the page stays.
              more = first + rows_shown < Drawing.listable_blocks;
              break;
            case ListKind::kLayers:
              more = first + rows_shown < Drawing.listable_layers;
              break;
            case ListKind::kFiles:
              more = HasNthFile(first + kRowsPerPage);
              break;
          }
          if (more) {
            first += kRowsPerPage;
            DrawList(first, rows_shown, list, kind, highlight);
          }
          Pointer.list_mode = kListOpen;
        } else if (PointInRect(at, exit) && TrackButton(exit, e) == 4) {
          going = false;
        }
        // TrackButton reads the input itself, so an Escape or Ctrl-C it met is found in e.
        if (e.code != kCodeNone || e.cancel != 0) going = false;
      } else {
        HideArrow();
        if (highlight >= 0) HighlightRow(highlight, list, kDialogBackground);
        highlight = row;
        HighlightRow(highlight, list, kFrameColour);
      }
    }
    MoveArrow(e.x, e.y);
    ShowArrow();
  }

  if (!SameDirection(CurrentViewport().view_direction, direction))
    FitView(direction.x, direction.y, direction.z);
  HideArrow();
  CloseDialog();
  if (changed) {
    ClearViewport(Viewports.current_index);
    FreeInsertFrames();
    ResetInsertFrames();
    if (mode == ViewerMode::kBlockView) {
      WalkCurrentBlock();
    } else if (chosen[0] != '\0') {
      LoadViewport(Viewports.current_index, chosen);
    } else if (DrawingIsOpen()) {
      Walk.nesting = 0;
      WalkEntities(Drawing.header.entity_start, WalkMode::kDrawing, 0, 0);
    }
  }
  ShowArrow();
  Pointer.list_mode = kListClosed;
  return changed;
}

// Pushes the current viewport's scales and offsets. PopZoom frees the entry, so the calls go in
// pairs and with the same viewport current.
void PushZoom() {
  void* memory = pc::dos::Alloc(sizeof(ZoomState));
  if (memory == nullptr) FatalOutOfMemory();
  const Viewport& v = CurrentViewport();
  auto* z = new (memory) ZoomState();
  z->scale_y = v.scale_y;
  z->scale_x = v.scale_x;
  z->offset_x = v.offset_x;
  z->offset_y = v.offset_y;
  z->previous = Lists.zoom_stack;
  Lists.zoom_stack = z;
}

void PopZoom() {
  ZoomState* z = Lists.zoom_stack;
  if (z == nullptr) return;
  Viewport& v = CurrentViewport();
  v.scale_y = z->scale_y;
  v.scale_x = z->scale_x;
  v.offset_x = z->offset_x;
  v.offset_y = z->offset_y;
  Lists.zoom_stack = z->previous;
  z->~ZoomState();
  pc::dos::Free(z);
}

void DrawBlock() {
  ShowStatus(1);
  ClearViewport(Viewports.current_index);
  FreeInsertFrames();
  ResetInsertFrames();
  WalkCurrentBlock();
}

// A nonzero result from ViewerCommand draws the block again, 0 leaves it. The drawing's zoom is
// pushed before ZoomInitial and put back at the end.
void ViewBlock(int position) {
  PushZoom();
  ZoomInitial();
  Viewer.block_view_position = BlockIndex(position);
  for (;;) {
    DrawBlock();
    if (ViewerCommand(ViewerMode::kBlockView) == 0) break;
  }
  PopZoom();
}

// A direction of 1 goes forward, other values go back. Stepping is by list position, so names
// starting with '*' are passed over; at either end it beeps and leaves the block as it is.
bool StepBlock(int direction) {
  const int position = BlockPosition(Viewer.block_view_position);
  const int wanted = direction == 1 ? position + 1 : position - 1;
  const int index = wanted >= 0 ? BlockIndex(wanted) : -1;
  if (index < 0) {
    Beep();
    return false;
  }
  Viewer.block_view_position = index;
  Viewer.block_list_position = wanted;
  DrawBlock();
  return true;
}

}  // namespace vexloadi
