// The viewer: the first file is shown in one viewport that fills the
// graphics area, at its stored view, until a key is pressed.
#include "vexloadi/viewer/viewer.h"

#include "pc/pc.h"
#include "vexloadi/devices/display.h"
#include "vexloadi/drawing/drawing.h"
#include "vexloadi/drawing/entity_walk.h"
#include "vexloadi/shell/shell.h"
#include "vexloadi/startup/settings.h"
#include "vexloadi/viewer/viewer_state.h"
#include "vexloadi/viewer/zoom.h"

namespace vexloadi {

namespace {

// The names handed to the viewer are upper-case DOS names of drawings and
// slides, "*NONE*" for an empty viewport: the last letter tells a slide
// (.SLD) from a drawing (.DWG).
FileKind KindOfName(const char* name) {
  size_t length = std::strlen(name);
  if (name[0] == '*') return FileKind::kNone;
  if (length > 0 && name[length - 1] == 'D') return FileKind::kSlide;
  return FileKind::kDrawing;
}

void SetViewportFile(const char* name) {
  Viewport& v = CurrentViewport();
  std::snprintf(v.file_name, sizeof v.file_name, "%s", name);
  v.file_type = KindOfName(name);
}

// Drive, colon and the file manager's directory, then the name.
void ViewportPath(char* buffer, size_t size) {
  const Viewport& v = CurrentViewport();
  char drive = char('A' + Startup.CurrentDrive - 1);
  const char* separator = std::strlen(Shell.CurrentPath) > 1 ? "\\" : "";
  std::snprintf(buffer, size, "%c:%s%s%s", drive, Shell.CurrentPath, separator, v.file_name);
}

}  // namespace

void ShowMenuBar() {
  const Kinit& k = Display.kinit;
  Viewer.graphics_width = k.pixdots;
  Viewer.graphics_height = k.piydots;
  Viewer.pixel_aspect = (k.pixwid > 0 && k.pixhgt > 0) ? double(k.pixwid) / double(k.pixhgt) : 1.0;
  Viewer.screen_aspect =
      Viewer.graphics_height > 0
          ? double(Viewer.graphics_width) / double(Viewer.graphics_height) * Viewer.pixel_aspect
          : 1.0;
  Drawing.screen_aspect = Viewer.screen_aspect;
}

void LoadViewport(int index, const char* name) {
  char* path = static_cast<char*>(pc::dos::Alloc(80));
  if (path == nullptr) FatalOutOfMemory();
  Viewer.current_index = index;
  Viewer.block_view_position = 0;
  Viewer.block_list_position = 0;
  SetViewportFile(name);
  ViewportPath(path, 80);
  FitView(0.0, 0.0, 1.0);
  Viewport& v = CurrentViewport();
  if (v.x0 + v.x1 != 0 && v.file_type == FileKind::kDrawing) {
    if (OpenDrawing(path, 1)) {
      ZoomStoredView();
      DrawDrawing();
    }
  }
  pc::dos::Free(path);
}

void ViewFiles(char names[][13], int count) {
  GoGraphics();
  ShowMenuBar();
  Viewer.viewport_count = 1;
  Viewer.current_index = 0;
  Viewport& v = Viewer.viewports[0];
  v = Viewport{};
  v.x0 = 0;
  v.y0 = 0;
  v.x1 = int16_t(Viewer.graphics_width);
  v.y1 = int16_t(Viewer.graphics_height);
  LoadViewport(0, names[0]);
  pc::bios::ReadKey();
  CloseDrawing();
  GoText();
}

}  // namespace vexloadi
