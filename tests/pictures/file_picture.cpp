#include "tests/pictures/file_picture.h"

#include "pc/core/machine.h"
#include "pc/core/screenshot.h"
#include "pc/core/testing.h"
#include "pc/core/text_screen.h"
#include "vexloadi/devices/display.h"
#include "vexloadi/drawing/drawing.h"
#include "vexloadi/drawing/entity_walk.h"
#include "vexloadi/geometry/view.h"
#include "vexloadi/startup/program_state.h"
#include "vexloadi/viewer/menu.h"
#include "vexloadi/viewer/slide.h"
#include "vexloadi/viewer/viewer_state.h"
#include "vexloadi/viewer/zoom.h"

namespace pictures_test {

namespace {

using namespace vexloadi;

// FNV-1a, 64 bits: stable across builds and hosts, which a manifest in the
// repository needs (std::hash is neither).
constexpr uint64_t kFnvStart = 0xCBF29CE484222325ull;
constexpr uint64_t kFnvPrime = 0x100000001B3ull;

void Mix(uint64_t& hash, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) hash = (hash ^ p[i]) * kFnvPrime;
}

FilePicture current;

// The screen's own line output, with every vector counted and hashed on
// its way.
void HashAndDraw(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t colour) {
  const int32_t v[5] = {x1, y1, x2, y2, colour};
  Mix(current.vector_hash, v, sizeof v);
  ++current.vectors;
  DrawLine(x1, y1, x2, y2, colour);
}

void Boot() {
  static bool booted = false;
  if (booted) return;
  booted = true;
  pc::Settings settings;
  settings.mouse = "none";  // no pointer drawn into the pictures
  pc::testing::BootTestMachine(settings);
  ResetProgramState();
}

// The screen the viewer shows before it loads a file into its one viewport,
// as at the start of a run: the driver's initialisation clears the whole
// screen and puts its text cursor home, so that no message of an earlier
// file stays in the rows below the graphics area.
void StartScreen() {
  Boot();
  pc::TheMachine().keys.clear();
  pc::TheMachine().screen = pc::TextScreen{};
  InitDisplay(0x7A, 0x8077);
  GoGraphics();
  ShowMenuBar();
  Display.LineOutput = HashAndDraw;
  Viewer.viewport_count = 1;
  Viewer.current_index = 0;
  for (Viewport& v : Viewer.viewports) v = Viewport{};
  Viewer.viewports[0].x1 = int16_t(Viewer.graphics_width);
  Viewer.viewports[0].y1 = int16_t(Viewer.graphics_height);
  CurrentView.View3DActive = false;
  Entity.has_extrusion = false;
  current = FilePicture{};
  current.vector_hash = kFnvStart;
}

}  // namespace

FilePicture DrawFile(const std::vector<uint8_t>& bytes, FileKind kind) {
  StartScreen();
  FitView(0.0, 0.0, 1.0);
  try {
    if (kind == FileKind::kDrawing) {
      current.opened = OpenDrawingFromMemory(bytes.data(), uint32_t(bytes.size()), 1);
      if (current.opened) {
        ZoomStoredView();
        DrawDrawing();
      }
    } else {
      current.opened = OpenSlideFromMemory(bytes.data(), uint32_t(bytes.size()), 1);
      if (current.opened) DrawSlideViewport();
    }
  } catch (const pc::ProgramEnd&) {
    // Out of memory ends the program; what is on the screen then is its picture.
  }
  if (kind == FileKind::kDrawing)
    CloseDrawing();
  else if (SlideIsOpen())
    CloseSlide();
  const pc::GraphicsSurface& screen = pc::TheMachine().graphics;
  current.picture_hash = kFnvStart;
  Mix(current.picture_hash, screen.pixels, size_t(screen.width) * size_t(screen.height));
  return current;
}

bool WritePicture(const std::string& path, std::string* error) {
  return pc::WritePng(path, pc::TheMachine().graphics, error);
}

}  // namespace pictures_test
