/*
 * Divides the graphics area into one to four viewports and marks them on the screen. SelectLayout
 * shows the eight layouts and takes a choice by digit or pick; it then sets Viewports.count, has
 * SetLayout compute the rectangles, and lets FrameAll clear and outline them. ApplyLayout, left
 * out on first entry, puts the current viewport's file into the other viewports and draws the
 * first. Viewport y counts up from the bottom, so the frames turn it over with LayoutHeight.
 */
#include "vexloadi/viewer/layout.h"

#include "pc/pc.h"
#include "vexloadi/devices/cursor.h"
#include "vexloadi/devices/display.h"
#include "vexloadi/devices/pointer.h"
#include "vexloadi/devices/screen_layout.h"
#include "vexloadi/drawing/drawing.h"
#include "vexloadi/drawing/entity_walk.h"
#include "vexloadi/drawing/fit.h"
#include "vexloadi/geometry/viewports.h"
#include "vexloadi/viewer/dialog.h"
#include "vexloadi/viewer/input.h"
#include "vexloadi/viewer/layers.h"
#include "vexloadi/viewer/screen_ui.h"
#include "vexloadi/viewer/slide.h"
#include "vexloadi/viewer/viewer.h"
#include "vexloadi/viewer/viewer_state.h"
#include "vexloadi/viewer/zoom.h"

namespace vexloadi {

// Used rectangles come first in a layout, and their number must agree with LayoutViewportCount.
// Layout 5 is {0, 0, 1, 2}, the left half at full height, then {1, 1, 2, 2} and {1, 0, 2, 1}, the
// upper and lower right quarters.
const uint8_t ViewLayout[8][4][4] = {
    {{0, 0, 2, 2}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    {{0, 1, 1, 2}, {1, 1, 2, 2}, {0, 0, 1, 1}, {1, 0, 2, 1}},
    {{0, 0, 1, 2}, {1, 0, 2, 2}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    {{0, 1, 2, 2}, {0, 0, 2, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    {{0, 0, 1, 2}, {1, 1, 2, 2}, {1, 0, 2, 1}, {0, 0, 0, 0}},
    {{0, 1, 2, 2}, {0, 0, 1, 1}, {1, 0, 2, 1}, {0, 0, 0, 0}},
    {{0, 1, 1, 2}, {1, 0, 2, 2}, {0, 0, 1, 1}, {0, 0, 0, 0}},
    {{0, 1, 1, 2}, {1, 1, 2, 2}, {0, 0, 2, 1}, {0, 0, 0, 0}},
};

namespace {

void Outline(int x1, int y1, int x2, int y2, int16_t colour) {
  DrawFrameLine(x1, y1, x2, y1, colour);
  DrawFrameLine(x2, y1, x2, y2, colour);
  DrawFrameLine(x2, y2, x1, y2, colour);
  DrawFrameLine(x1, y2, x1, y1, colour);
}

// The preview of layout k (1 to 8) in the dialog box, in layout dots.
Rect Preview(const Rect& box, int k) {
  const int ch = Display.kinit.pnuybpc;
  // Two columns of four previews, one quarter of the box wide, 3 text rows high and 4 apart.
  // Layout 6 gives row (6 - 1) / 2 = 2 and, 5 being odd, the right column.
  const int q = (box.x1 - box.x0) / 4;
  const int row = (k - 1) / 2;
  int left = box.x0 + q / 2;
  if ((k - 1) % 2 == 1) left += q + q;
  const int top = box.y0 + ch + row * 4 * ch;
  Rect r;
  SetRect(&r, left, top, left + q, top + 3 * ch);
  return r;
}

}  // namespace

int LayoutViewportCount(int layout) {
  if (layout == 1) return 1;
  if (layout == 2) return 4;
  if (layout == 3 || layout == 4) return 2;
  return 3;
}

void SetLayout(int layout) {
  if (layout < 1 || layout > 8) return;
  const int half_w = Viewports.graphics_width / 2, half_h = Viewports.graphics_height / 2;
  for (int i = 0; i < kViewportCount; ++i) {
    const uint8_t* r = ViewLayout[layout - 1][i];
    Viewport& v = Viewports.list[i];
    // The 2 dots at each side leave room for the frames. With a width of 640, a right half gets x
    // from 322 to 638; an unused rectangle gets 2 to -2, whose sum of 0 ApplyLayout takes as no
    // viewport.
    v.x0 = int16_t(half_w * r[0] + 2);
    v.x1 = int16_t(half_w * r[2] - 2);
    v.y0 = int16_t(half_h * r[1] + 2);
    v.y1 = int16_t(half_h * r[3] - 2);
  }
  // Viewports.count must be set before this call: a single viewport has no frame and gets the
  // whole area.
  if (Viewports.count == 1) {
    Viewports.list[0].x0 = 0;
    Viewports.list[0].y0 = 0;
    Viewports.list[0].x1 = int16_t(Viewports.graphics_width);
    Viewports.list[0].y1 = int16_t(Viewports.graphics_height);
  }
}

void FrameAll() {
  ClearGraphics();
  if (Viewports.count <= 1) return;
  const int ht = LayoutHeight();
  for (int i = 0; i < Viewports.count; ++i) {
    const Viewport& v = Viewports.list[i];
    Outline(v.x0 - 1, ht - v.y1 - 1, v.x1 + 1, ht - v.y0 + 1, 7);
  }
}

void FrameViewport(int16_t colour) {
  if (Viewports.count < 2) return;
  const int ht = LayoutHeight();
  const Viewport& v = CurrentViewport();
  // One dot outside FrameAll's outline, so that drawing it in kFrameOff leaves that outline in
  // place.
  Outline(v.x0 - 2, ht - v.y1 - 2, v.x1 + 2, ht - v.y0 + 2, colour);
}

void SelectLayout(int firstEntry) {
  const Kinit& k = Display.kinit;
  const int cw = k.pnuxbpc, ch = k.pnuybpc;
  HideArrow();
  Rect box;
  OpenDialog(box, false);
  for (int n = 1; n <= 8; ++n) {
    const Rect p = Preview(box, n);
    const int pw = p.x1 - p.x0, ph = p.y1 - p.y0;
    for (const auto& r : ViewLayout[n - 1]) {
      if (r[0] == 0 && r[1] == 0 && r[2] == 0 && r[3] == 0) continue;
      // The table's y counts up, so it is taken from the preview's lower edge.
      Outline(p.x0 + r[0] * (pw / 2), p.y1 - r[1] * (ph / 2), p.x0 + r[2] * (pw / 2),
              p.y1 - r[3] * (ph / 2), kFrameColour);
    }
    const char digit[2] = {char('0' + n), '\0'};
    DrawText(digit, (p.x0 - cw) / cw, p.y1 / ch, kDialogText, kDialogBackground, 0);
  }
  DrawText("Select Layout __", box.x0 / cw + 8, box.y1 / ch - 1, kDialogText, kDialogBackground, 0);
  PointerEvent& e = Viewer.pointer;
  e.x = int16_t(Preview(box, 1).x1 + 15);
  e.y = int16_t(Preview(box, 3).y1 + 15);
  MoveArrow(e.x, e.y);
  ShowArrow();

  int choice = 0;
  for (bool going = true; going;) {
    ReadPointer(e, true, true);
    if (e.code >= '1' && e.code <= '8') {
      choice = e.code - '0';
      break;
    }
    Point at;
    SetPoint(&at, e.x, Viewports.graphics_height + ch - e.y);
    for (int n = 1; n <= 8; ++n) {
      Rect p = Preview(box, n);
      if (!PointInRect(at, p)) continue;
      const int result = TrackButton(p, e);
      if (result == 4) choice = n;
      if (result == 4 || result == -1) going = false;
      break;
    }
    MoveArrow(e.x, e.y);
    if (e.code != 0) going = false;
  }
  HideArrow();
  CloseDialog();
  // choice stays 0 when the dialog is left without a selection; the count and the rectangles are
  // then untouched.
  if (choice != 0) {
    Viewports.count = LayoutViewportCount(choice);
    SetLayout(choice);
    FrameAll();
    if (!firstEntry) ApplyLayout();
  }
  if (Viewports.count < 2 || !firstEntry) ShowArrow();
}

void ApplyLayout() {
  const int p = Viewports.current_index;
  // A copy: the loop refits the viewports, the source among them, and later ones still need its
  // name and direction.
  const Viewport source = Viewports.list[p];
  FreeAllLayers();
  for (int i = 0; i < kViewportCount; ++i) {
    // The loading and fitting calls below take no viewport number and work on the current one.
    Viewports.current_index = i;
    Viewport& v = Viewports.list[i];
    if (i != p) SetViewportFile(source.file_name);
    if (v.file_type == FileKind::kDrawing) SaveLayers(i);
    FitView(source.view_direction.x, source.view_direction.y, source.view_direction.z);
    if (v.file_type == FileKind::kSlide) FitSlide();
    if (i != p) ZoomOut();
  }
  Viewports.current_index = 0;
  const Viewport& first = Viewports.list[0];
  if (first.x0 + first.x1 != 0) {
    if (first.file_type == FileKind::kSlide) {
      FitSlide();
      DrawSlideViewport();
    } else if (first.file_type == FileKind::kDrawing) {
      DrawDrawing();
    }
  }
  FrameViewport(kFrameOn);
}

}  // namespace vexloadi
