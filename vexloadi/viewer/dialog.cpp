/*
 * Draws the centred box, frames, buttons and row marks that the viewer's dialogs share, laid out
 * in character cells and turned into dots. OpenDialog saves the screen under the box and may free
 * the drawing's read buffers; CloseDialog undoes both, so the two go in pairs, with
 * Viewer.dialog_freed_buffers carrying the fact between them. A dialog begun with ListDialogFrame
 * is closed the same way.
 */
#include "vexloadi/viewer/dialog.h"

#include "pc/pc.h"
#include "vexloadi/devices/cursor.h"
#include "vexloadi/devices/display.h"
#include "vexloadi/devices/pointer.h"
#include "vexloadi/drawing/drawing.h"
#include "vexloadi/drawing/read_buffers.h"
#include "vexloadi/geometry/viewports.h"
#include "vexloadi/viewer/viewer_state.h"

namespace vexloadi {

namespace {

constexpr int kBoxColumns = 33;
constexpr int kBoxRows = 19;

struct BoxCells {
  int b = 0, c = 0;
};

// The box's top left cell. On a screen of 80 x 25 cells this gives column (80 - 33) / 2 = 23 and
// row (25 - 19) / 2 = 3.
BoxCells Cells() {
  const Kinit& k = Display.kinit;
  return BoxCells{(k.pnuxchars - kBoxColumns) / 2, (k.pnuychars - kBoxRows) / 2};
}

Rect CellRect(int left, int top, int right, int bottom) {
  const Kinit& k = Display.kinit;
  return Rect{int16_t(left * k.pnuxbpc), int16_t(top * k.pnuybpc), int16_t(right * k.pnuxbpc),
              int16_t(bottom * k.pnuybpc)};
}

}  // namespace

void DrawFrame(const Rect& r, int16_t colour) {
  DrawFrameLine(r.x0, r.y0, r.x1, r.y0, colour);
  DrawFrameLine(r.x1, r.y0, r.x1, r.y1, colour);
  DrawFrameLine(r.x1, r.y1, r.x0, r.y1, colour);
  DrawFrameLine(r.x0, r.y1, r.x0, r.y0, colour);
}

void OpenDialog(Rect& rect, bool inner) {
  const BoxCells cells = Cells();
  Rect box = CellRect(cells.b, cells.c, cells.b + kBoxColumns, cells.c + kBoxRows);
  // An open drawing's read buffers are given up while the dialog stands; the flag tells
  // CloseDialog to set them up again.
  if (CurrentViewport().file_type == FileKind::kDrawing && DrawingIsOpen() && Buffers.allocated) {
    FreeReadBuffers();
    Viewer.dialog_freed_buffers = true;
  }
  // Must come before FillBox, which paints over what is to be saved.
  SaveArea(box.x0, box.y0, box.x1, box.y1);
  FillBox(box.x0, box.y0, box.x1, box.y1, kDialogBackground);
  box.x0 = int16_t(box.x0 + 2);
  box.y0 = int16_t(box.y0 + 2);
  box.x1 = int16_t(box.x1 - 2);
  box.y1 = int16_t(box.y1 - 2);
  DrawFrame(box, kFrameColour);
  // The list area is 31 cells wide and 12 rows high; kRowsPerPage in lists.cpp depends on that
  // height.
  rect = inner ? CellRect(cells.b + 1, cells.c + 1, cells.b + 32, cells.c + 13) : box;
}

void CloseDialog() {
  RestoreArea();
  if (Viewer.dialog_freed_buffers) {
    SetupReadBuffers();
    Viewer.dialog_freed_buffers = false;
  }
}

void ListDialogFrame(Rect& list, Rect& pgUp, Rect& pgDn, Rect& exit) {
  OpenDialog(list, true);
  const BoxCells cells = Cells();
  const int16_t y = int16_t((cells.c + 14) * Display.kinit.pnuybpc);
  DrawFrameLine(list.x0, y, list.x1, y, kFrameColour);
  pgUp = CellRect(cells.b + 5, cells.c + 15, cells.b + 14, cells.c + 16);
  pgDn = CellRect(cells.b + 19, cells.c + 15, cells.b + 28, cells.c + 16);
  exit = CellRect(cells.b + 10, cells.c + 17, cells.b + 23, cells.c + 18);
  DrawButton(pgUp, "PG UP");
  DrawButton(pgDn, "PG DN");
  DrawButton(exit, "EXIT");
}

void DrawButton(const Rect& rect, const char* label) {
  const int cw = Display.kinit.pnuxbpc, ch = Display.kinit.pnuybpc;
  int width = (rect.x1 - rect.x0) / cw;
  if (width > 20) width = 20;
  if (width < 0) width = 0;
  char text[21];
  std::memset(text, ' ', size_t(width));
  text[width] = '\0';
  const int length = int(std::strlen(label));
  // Centres the label: "PG UP" in 9 cells starts at (9 - 5) / 2 = 2. A label longer than the
  // button starts at 0 and is cut by the loop.
  const int start = width > length ? (width - length) / 2 : 0;
  for (int i = 0; i < length && start + i < width; ++i) text[start + i] = label[i];
  DrawText(text, rect.x0 / cw, rect.y0 / ch + ((rect.y1 - rect.y0) / ch) / 2, kDialogText,
           kDialogBackground, 0);
  DrawFrame(rect, kFrameColour);
}

int TrackButton(Rect& rect, PointerEvent& e) {
  const int ch = Display.kinit.pnuybpc;
  // The light is a second frame 3 dots outside the button's own, so erasing it leaves the button
  // intact. The rectangle gets its size back before the return.
  rect.x0 = int16_t(rect.x0 - 3);
  rect.y0 = int16_t(rect.y0 - 3);
  rect.x1 = int16_t(rect.x1 + 3);
  rect.y1 = int16_t(rect.y1 + 3);
  HideArrow();
  DrawFrame(rect, kFrameColour);
  ShowArrow();
  int result = kButtonNothing;
  for (;;) {
    ReadPointer(e, true, false);
    MoveArrow(e.x, e.y);
    result = e.button;
    if (e.cancel != 0 || e.code != kCodeNone) {
      result = -1;
      break;
    }
    Point p;
    // The pointer's y counts up and the rectangle's y down, so it is turned over before the test.
    SetPoint(&p, e.x, Viewports.graphics_height + ch - e.y);
    if (!PointInRect(p, rect)) break;
    if (e.button == kButtonPick) break;
  }
  HideArrow();
  DrawFrame(rect, kDialogBackground);
  ShowArrow();
  rect.x0 = int16_t(rect.x0 + 3);
  rect.y0 = int16_t(rect.y0 + 3);
  rect.x1 = int16_t(rect.x1 - 3);
  rect.y1 = int16_t(rect.y1 - 3);
  return result;
}

void HighlightRow(int row, const Rect& list, int16_t colour) {
  const int ch = Display.kinit.pnuybpc;
  DrawFrame(Rect{list.x0, int16_t(list.y0 + row * ch), list.x1, int16_t(list.y0 + (row + 1) * ch)},
            colour);
}

}  // namespace vexloadi
