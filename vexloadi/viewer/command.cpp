// One command cycle of the viewer: the crosshair in the current viewport,
// the window of two picks with its rubber band, zoom, pan, the function
// keys, the menu bar, and picks that make another viewport current.
#include "pc/pc.h"
#include "vexloadi/devices/cursor.h"
#include "vexloadi/devices/display.h"
#include "vexloadi/devices/pointer.h"
#include "vexloadi/drawing/drawing.h"
#include "vexloadi/geometry/view.h"
#include "vexloadi/geometry/viewports.h"
#include "vexloadi/shell/file_list.h"
#include "vexloadi/shell/paths.h"
#include "vexloadi/shell/shell.h"
#include "vexloadi/viewer/input.h"
#include "vexloadi/viewer/layers.h"
#include "vexloadi/viewer/layout.h"
#include "vexloadi/viewer/lists.h"
#include "vexloadi/viewer/menu.h"
#include "vexloadi/viewer/screen_ui.h"
#include "vexloadi/viewer/slide.h"
#include "vexloadi/viewer/viewer.h"
#include "vexloadi/viewer/viewer_state.h"
#include "vexloadi/viewer/zoom.h"

namespace vexloadi {

namespace {

// The edges belong to the viewport, so a point on an edge shared by two viewports is inside both.
bool Inside(const Viewport& v, int x, int y) {
  return v.x0 <= x && x <= v.x1 && v.y0 <= y && y <= v.y1;
}

void Middle(const Viewport& v, PointerEvent& e) {
  e.x = int16_t(v.x0 + (v.x1 - v.x0) / 2);
  e.y = int16_t(v.y0 + (v.y1 - v.y0) / 2);
}

// The rubber band between the first corner of a window and the pointer,
// and the two cursors, whose shown flags the cursor code keeps.
struct Cursors {
  // True while the band is on the screen. fx, fy is the fixed corner and bx, by the opposite one
  // as last drawn; these must not change while band is true, or HideBand would invert the wrong
  // lines.
  bool band = false;
  int32_t fx = 0, fy = 0, bx = 0, by = 0;

  // Inverting the same lines a second time brings the picture back, so this both draws and erases.
  void DrawBand() const {
    DrawLine(fx, fy, bx, fy, kInvertColour);
    DrawLine(bx, fy, bx, by, kInvertColour);
    DrawLine(bx, by, fx, by, kInvertColour);
    DrawLine(fx, by, fx, fy, kInvertColour);
  }
  void ShowBand(int x, int y) {
    HideBand();
    // One pixel past the pointer, the same corner ViewerCommand takes for the window at the second
    // pick.
    bx = x + 1;
    by = y + 1;
    DrawBand();
    band = true;
  }
  void HideBand() {
    if (band) DrawBand();
    band = false;
  }
  static bool crosshair() { return Pointer.cursor.crosshair_shown != 0; }
  static bool arrow() { return Pointer.cursor.arrow_shown != 0; }
  static void Cross(bool on) {
    if (on && !crosshair()) ShowCrosshair();
    if (!on) HideCrosshair();
  }
  static void Arrow(bool on) {
    if (on && !arrow()) ShowArrow();
    if (!on) HideArrow();
  }
};

// Makes viewport i current: the file it shows is opened (without drawing)
// when it is not the one open now.
void SwitchViewport(int i, ViewerMode& mode) {
  const int old = Viewports.current_index;
  Viewport& from = Viewports.list[old];
  Viewport& to = Viewports.list[i];
  // The index changes first because SetupView and ViewportPath are not told which viewport is
  // meant. The old one stays within reach through old and from.
  Viewports.current_index = i;
  SetupView();
  if (from.file_type == FileKind::kDrawing) SaveLayers(old);
  // Two viewports that show the same file share the open one, so nothing is closed or read again.
  // The layers were saved above, before CloseDrawing can run.
  if (std::strcmp(from.file_name, to.file_name) != 0) {
    if (from.file_type == FileKind::kDrawing) CloseDrawing();
    if (from.file_type == FileKind::kSlide) CloseSlide();
    // A name that begins with an asterisk is not opened as a file.
    if (to.file_name[0] != '*') {
      char* path = static_cast<char*>(pc::dos::Alloc(kPathBytes));
      if (path == nullptr) FatalOutOfMemory();
      ViewportPath(path);
      if (to.file_type == FileKind::kDrawing) OpenDrawing(path, 0);
      if (to.file_type == FileKind::kSlide) OpenSlide(path, 0);
      pc::dos::Free(path);
    }
  }
  mode = ModeOf(to.file_type);
  ShowStatus(0);
  if (to.file_type == FileKind::kDrawing) RestoreLayers(i);
}

// F7 and F8: the file before or after the current one in the directory.
void StepFile(int direction, ViewerMode& mode, Cursors& cursors) {
  Viewport& v = CurrentViewport();
  FreeLayers(Viewports.current_index);
  char name[13];
  // Works on a copy, 8 characters, a dot, 3 more and the terminator, so the viewport keeps its
  // name if there is no neighbour.
  std::snprintf(name, sizeof name, "%s", v.file_name);
  if (NeighbourFile(name, direction)) {
    cursors.Cross(false);
    cursors.Arrow(false);
    if (v.file_type == FileKind::kDrawing) CloseDrawing();
    if (v.file_type == FileKind::kSlide) CloseSlide();
    LoadViewport(Viewports.current_index, name);
  } else {
    Beep();
  }
  mode = v.file_type == FileKind::kDrawing ? ViewerMode::kDrawing : ViewerMode::kSlide;
}

}  // namespace

// Loops until something ends the cycle, then returns redraw, which the zooms, pans and maximizing
// done here set to 1. Within a pass the order matters: the menu bar comes first, then key codes,
// the wheel, the buttons, and last the cursor for where the pointer ended up.
int ViewerCommand(ViewerMode mode) {
  const int cw = Display.kinit.pnuxbpc;
  PointerEvent& e = Viewer.pointer;
  Cursors cursors;
  bool window = false;
  int redraw = 0;
  Middle(CurrentViewport(), e);
  MoveCrosshair(e.x, e.y);
  cursors.Cross(true);

  for (;;) {
    ReadPointer(e, false, false);
    int code = e.code;
    int16_t button = e.button;
    const int H = Viewports.graphics_height;
    // Codes from 101 stand for a menu title, the last digit being its index: 101 and 111 both give
    // 1. The pointer is put on that title, above H, so the bar branch below takes over.
    if (code >= 101) {
      e.y = int16_t(H + 2);
      e.x = int16_t((Viewer.title_columns[(code % 100) % 10] + 1) * cw);
    }
    if (e.y > H) {
      e.y = int16_t(H + 2);
      // Remembered because both cursors are taken off around the menu, and the same one should
      // come back.
      const bool arrow_before = cursors.arrow();
      cursors.HideBand();
      cursors.Arrow(false);
      MenuBar(e, redraw, code, mode);
      // What the bar and its dialogs left on the screen goes.
      cursors.Cross(false);
      cursors.Arrow(false);
      e.y = int16_t(H);
      if (window) {
        if (!Inside(CurrentViewport(), e.x, e.y)) cursors.Arrow(true);
        cursors.ShowBand(e.x, e.y);
      } else if (code == 0 || redraw != 0) {
        if (arrow_before)
          cursors.Arrow(true);
        else
          cursors.Cross(true);
      }
      if (code != 0) break;
      // The pick was meant for the bar. With e.y now back at H the pointer may be inside a
      // viewport, where the same pick would start a window.
      button = kButtonNothing;
    }
    Viewport& v = CurrentViewport();
    bool inside = Inside(v, e.x, e.y);

    switch (code) {
      case kCodeMaximize:
        // Needs at least two viewports, the pointer inside the current one, and a file in it
        // unless it is being restored from full size. Otherwise the code is cleared and the cycle
        // goes on.
        if (Viewports.count >= 2 && inside && mode != ViewerMode::kBlockView &&
            (Viewer.maximized != 0 || v.file_type != FileKind::kNone)) {
          cursors.HideBand();
          cursors.Cross(false);
          cursors.Arrow(false);
          ToggleMaximize();
          redraw = 1;
        } else {
          Beep();
          code = 0;
        }
        break;
      case kCodePreviousFile:
      case kCodeNextFile:
        if (v.file_type == FileKind::kNone) {
          Beep();
        } else if (mode == ViewerMode::kBlockView) {
          cursors.Cross(false);
          cursors.Arrow(false);
          StepBlock(code == kCodeNextFile ? 1 : 0);
          Middle(CurrentViewport(), e);
          MoveCrosshair(e.x, e.y);
          cursors.Cross(true);
        } else {
          StepFile(code == kCodeNextFile ? 1 : 0, mode, cursors);
          Middle(CurrentViewport(), e);
          MoveCrosshair(e.x, e.y);
          cursors.Cross(true);
          window = false;
          cursors.band = false;
        }
        code = 0;
        break;
      case kCodeViewport1:
      case kCodeViewport1 + 1:
      case kCodeViewport1 + 2:
      case kCodeViewport1 + 3: {
        const int n = code - kCodeViewport1;
        // Acts as a pick in the middle of the chosen viewport, so the pick branch further down
        // does the switch. For the current viewport or one that does not exist, the pointer only
        // goes to the middle of the current one.
        if (n < Viewports.count && n != Viewports.current_index && mode != ViewerMode::kBlockView) {
          Middle(Viewports.list[n], e);
          button = kButtonPick;
        } else {
          Middle(v, e);
        }
        // The pointer has just been moved, so the earlier answer no longer holds.
        inside = Inside(v, e.x, e.y);
        code = 0;
        break;
      }
      default:
        break;
    }
    // Still set after a successful maximize and for codes the switch has no case for; these end
    // the cycle.
    if (code != 0) break;

    // The wheel: a notch up zooms in by two around the pointer, as a window
    // of half the viewport centred there would; a notch down zooms out as
    // the second button does at the fitted view.
    const int wheel = TakeWheelSteps();
    if (wheel != 0 && inside && !window) {
      cursors.HideBand();
      if (wheel < 0) {
        ZoomOut();
        redraw = 1;
        break;
      }
      // A quarter of the size to each side makes a window of half the viewport: 400 pixels wide
      // with the pointer at 200 gives 100 to 300.
      const int32_t half_w = (v.x1 - v.x0) / 4, half_h = (v.y1 - v.y0) / 4;
      if (ZoomWindow(e.x - half_w, e.y - half_h, e.x + half_w, e.y + half_h)) {
        redraw = 1;
        break;
      }
    }

    if (window) {
      // The band is erased on each pass and drawn again only with the pointer inside. Outside, the
      // window stays open without a band, and a cancel there does not drop it.
      cursors.HideBand();
      if (inside && e.cancel != 0) {
        window = false;
      } else if (inside && button != kButtonPick) {
        cursors.ShowBand(e.x, e.y);
      }
    }
    if (button == kButtonSecond && inside) {
      cursors.HideBand();
      // The first press returns a zoomed view to its initial scale, and a press at that scale
      // zooms out further.
      if (v.scale_x == v.initial_scale_x)
        ZoomOut();
      else
        ZoomInitial();
      redraw = 1;
      break;
    }
    if (button == kButtonPick && inside) {
      if (!window) {
        window = true;
        // Both corners start at the pointer, so the window is empty until it moves.
        cursors.fx = cursors.bx = e.x;
        cursors.fy = cursors.by = e.y;
        cursors.Cross(false);
      } else {
        window = false;
        const int32_t sx = e.x + 1, sy = e.y + 1;
        // Two picks at nearly the same place mean a pan. The added pixel shifts the limits: with
        // the first at 100, a second at 94 to 104 pans, and 93 or 105 makes a window.
        if (std::abs(sx - cursors.fx) <= 5 && std::abs(sy - cursors.fy) <= 5) {
          PanTo(cursors.fx, cursors.fy);
          redraw = 1;
          break;
        }
        if (ZoomWindow(cursors.fx, cursors.fy, sx, sy)) {
          redraw = 1;
          break;
        }
        cursors.Cross(true);
      }
    } else if (button == kButtonPick && !inside) {
      if (window || mode == ViewerMode::kBlockView) {
        Beep();
      } else {
        cursors.Cross(false);
        // The frame must come off before SwitchViewport changes the current viewport, and goes on
        // again around whichever is current afterwards, even if the pick hit none.
        FrameViewport(kFrameOff);
        for (int i = 0; i < kViewportCount; ++i) {
          if (i != Viewports.current_index && Inside(Viewports.list[i], e.x, e.y)) {
            SwitchViewport(i, mode);
            break;
          }
        }
        FrameViewport(kFrameOn);
        cursors.Arrow(true);
        inside = Inside(CurrentViewport(), e.x, e.y);
      }
    }

    // The crosshair inside the viewport (the band while a window is drawn),
    // the arrow outside.
    if (inside) {
      // The arrow goes before the crosshair comes, and the other way round below, so the two are
      // not on the screen together.
      cursors.Arrow(false);
      MoveCrosshair(e.x, e.y);
      cursors.Cross(!window);
    } else {
      cursors.Cross(false);
      MoveCrosshair(e.x, e.y);
      cursors.Arrow(true);
      MoveArrow(e.x, e.y);
    }
  }
  // The band is inverted away here, while the picture under it is still the one it was drawn on;
  // after a redraw the same lines would leave marks.
  cursors.HideBand();
  cursors.Cross(false);
  cursors.Arrow(false);
  return redraw;
}

}  // namespace vexloadi
