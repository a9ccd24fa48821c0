// The viewer run: entering it, the loop of command cycles, loading a file
// into a viewport and redrawing the others.
#include "vexloadi/viewer/viewer.h"

#include "pc/pc.h"
#include "vexloadi/devices/cursor.h"
#include "vexloadi/devices/display.h"
#include "vexloadi/devices/pointer.h"
#include "vexloadi/drawing/drawing.h"
#include "vexloadi/drawing/entity_walk.h"
#include "vexloadi/drawing/fit.h"
#include "vexloadi/geometry/view.h"
#include "vexloadi/geometry/viewports.h"
#include "vexloadi/shell/paths.h"
#include "vexloadi/shell/shell.h"
#include "vexloadi/startup/settings.h"
#include "vexloadi/viewer/input.h"
#include "vexloadi/viewer/layers.h"
#include "vexloadi/viewer/layout.h"
#include "vexloadi/viewer/menu.h"
#include "vexloadi/viewer/screen_ui.h"
#include "vexloadi/viewer/slide.h"
#include "vexloadi/viewer/viewer_state.h"
#include "vexloadi/viewer/zoom.h"

namespace vexloadi {

namespace {

char* NewPathBuffer() {
  char* path = static_cast<char*>(pc::dos::Alloc(kPathBytes));
  if (path == nullptr) FatalOutOfMemory();
  return path;
}

// Goes by the current viewport's file type, so it must run before current_index or that viewport's
// name changes.
void CloseCurrentFile() {
  const Viewport& v = CurrentViewport();
  if (v.file_type == FileKind::kDrawing) CloseDrawing();
  if (v.file_type == FileKind::kSlide) CloseSlide();
}

}  // namespace

void SetViewportFile(const char* name) {
  Viewport& v = CurrentViewport();
  // file_name takes 12 characters and the NUL, just enough for an 8.3 name. A longer name is cut,
  // and the type below is judged from what remains.
  std::snprintf(v.file_name, sizeof v.file_name, "%s", name);
  // Names are upper-case DOS names, "*NONE*" for an empty viewport: the
  // last letter tells a slide (.SLD) from a drawing (.DWG).
  const size_t length = std::strlen(v.file_name);
  if (v.file_name[0] == '*')
    v.file_type = FileKind::kNone;
  else if (length > 0 && v.file_name[length - 1] == 'D')
    v.file_type = FileKind::kSlide;
  else
    v.file_type = FileKind::kDrawing;
}

void ViewportPath(char* buffer) {
  BuildDirPath(buffer, CurrentViewport().file_name, 1);
}

bool LoadViewport(int index, const char* name) {
  char* path = NewPathBuffer();
  Viewports.current_index = index;
  Viewer.block_view_position = 0;
  Viewer.block_list_position = 0;
  SetViewportFile(name);
  ViewportPath(path);
  FitView(0.0, 0.0, 1.0);
  Viewport& v = CurrentViewport();
  bool opened = false;
  if (v.x0 + v.x1 != 0) {
    ShowStatus(0);
    if (v.file_type == FileKind::kSlide) {
      opened = OpenSlide(path, 1);
      if (opened) DrawSlideViewport();
    } else if (v.file_type == FileKind::kDrawing) {
      opened = OpenDrawing(path, 1);
      if (opened) {
        SaveLayers(index);
        ZoomStoredView();
        DrawDrawing();
      }
    }
  }
  pc::dos::Free(path);
  return opened;
}

void RedrawAll() {
  char* path = NewPathBuffer();
  const int p = Viewports.current_index;
  if (Viewports.list[p].file_type == FileKind::kDrawing) SaveLayers(p);
  CloseCurrentFile();
  for (int i = 0; i < Viewports.count; ++i) {
    if (i == p) continue;
    Viewports.current_index = i;
    ViewportPath(path);
    SetupView();
    const Viewport& v = CurrentViewport();
    if (v.file_type == FileKind::kSlide) {
      if (OpenSlide(path, 0)) DrawSlideViewport();
      CloseSlide();
    } else if (v.file_type == FileKind::kDrawing) {
      if (OpenDrawing(path, 0)) {
        RestoreLayers(i);
        DrawDrawing();
      }
      CloseDrawing();
    }
    FlushKeys();
  }
  Viewports.current_index = p;
  SetupView();
  ViewportPath(path);
  const Viewport& v = CurrentViewport();
  if (v.file_type == FileKind::kSlide) OpenSlide(path, 0);
  if (v.file_type == FileKind::kDrawing && OpenDrawing(path, 0)) RestoreLayers(p);
  FrameViewport(kFrameOn);
  pc::dos::Free(path);
}

void ViewerLoop() {
  for (;;) {
    // The host's title names the file of the current viewport.
    char title_path[kPathBytes];
    ViewportPath(title_path);
    pc::dos::ShowHostTitle(title_path);
    const Viewport& v = CurrentViewport();
    if (ViewerCommand(ModeOf(v.file_type)) == 0) return;
    const Viewport& now = CurrentViewport();
    if (now.file_type == FileKind::kSlide) {
      DrawSlideViewport();
    } else if (now.file_type == FileKind::kDrawing) {
      DrawDrawing();
    }
    // Keys typed during a long redraw are dropped, except those that leave
    // or step to another file.
    pc::Regs r;
    r.ax = 0x0100;
    pc::Int86(0x16, r);
    const uint16_t key = r.zero() ? 0 : r.ax;
    if (key != 0x011B && key != 0x4100 && key != 0x4200) FlushKeys();
  }
}

void ViewFiles(char names[][13], int count) {
  if (count < 1) return;
  if (count > 4) count = 4;
  // A fresh run: the viewports and the run's own state start over; the
  // graphics area and aspects are set again by the menu bar.
  for (Viewport& v : Viewports.list) v = Viewport{};
  Viewer.maximized = 0;
  Pointer.list_mode = kListClosed;
  Viewer.pointer = PointerEvent{};
  TakeWheelSteps();  // notches turned in the file manager are not the viewer's
  Viewer.file_names = names;
  Viewer.file_count = count;
  Viewports.current_index = 0;
  Viewports.count = 1;
  CurrentView.View3DActive = false;
  Entity.has_extrusion = false;
  GoGraphics();
  ShowMenuBar();
  Viewer.arrow_step =
      int16_t(Viewports.graphics_width / 50 > 0 ? Viewports.graphics_width / 50 : 1);
  SetPointerBounds(Viewports.graphics_width - 2, Viewports.graphics_height - 2, true);
  if (Startup.PointingDeviceKind != PointingDevice::kMouse) {
    int s = Viewports.graphics_width > 0 ? 32766 / Viewports.graphics_width / 5 : 1;
    if (s < 1) s = 1;
    SetDigitizerStep(s, s);
  }
  // Neither cursor is on the screen.
  Pointer.cursor.crosshair_shown = 0;
  Pointer.cursor.arrow_shown = 0;

  ClearLayerSnapshots();
  Viewports.count = 1;
  for (int i = 0; i < kViewportCount; ++i) {
    Viewports.current_index = i;
    SetViewportFile(names[0]);
  }
  Viewports.current_index = 0;
  if (Startup.PointingDeviceKind != PointingDevice::kMouse) {
    int16_t buttons = kButtonNothing;
    if (Startup.PointingDeviceKind == PointingDevice::kAdiDigitizer)
      ReadDigitizer(&Viewer.pointer.x, &Viewer.pointer.y, &buttons, true);
    else
      ReadTablet(&Viewer.pointer.x, &Viewer.pointer.y, &buttons, true);
  }

  if (count >= 2) {
    Viewports.count = 0;
    SelectLayout(1);
    // Left without a choice: one viewport over the whole area.
    if (Viewports.count == 0) Viewports.count = 1;
  }
  for (int i = 1; i < Viewports.count; ++i) {
    LoadViewport(i, names[i % count]);
    CloseCurrentFile();
    FlushKeys();
  }
  Viewer.first_file_opened = LoadViewport(0, names[0]);
  FrameViewport(kFrameOn);

  ViewerLoop();

  CloseCurrentFile();
  FreeAllLayers();
  FrameViewport(kFrameOff);
  Display.AcadTopRows = 0;
  ClearGraphics();
  GoText();
}

}  // namespace vexloadi
