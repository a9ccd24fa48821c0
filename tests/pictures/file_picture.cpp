#include "tests/pictures/file_picture.h"

#include <algorithm>
#include <cstring>

#if __has_include(<png.h>)
#include <png.h>
#define VEXLO_PICTURES_PNG 1
#endif

#include "pc/core/machine.h"
#include "pc/core/screenshot.h"
#include "pc/core/text_screen.h"
#include "tests/support/picture.h"
#include "vexloadi/devices/display.h"
#include "vexloadi/drawing/drawing.h"
#include "vexloadi/drawing/entity_walk.h"
#include "vexloadi/drawing/fit.h"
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

// The screen the viewer shows before it loads a file into its one viewport,
// as at the start of a run: the driver's initialisation clears the whole
// screen and puts its text cursor home, so that no message of an earlier
// file stays in the rows below the graphics area.
void StartScreen() {
  pc::TheMachine().keys.clear();
  pc::TheMachine().screen = pc::TextScreen{};
  InitDisplay(0x7A, 0x8077);
  GoGraphics();
  ShowMenuBar();
  Display.LineOutput = HashAndDraw;
  Viewports.count = 1;
  Viewports.current_index = 0;
  for (Viewport& v : Viewports.list) v = Viewport{};
  Viewports.list[0].x1 = int16_t(Viewports.graphics_width);
  Viewports.list[0].y1 = int16_t(Viewports.graphics_height);
  CurrentView.View3DActive = false;
  Entity.has_extrusion = false;
  current = FilePicture{};
  current.vector_hash = kFnvStart;
}

}  // namespace

void BootPictureMachine(vexlo_test::TestMachine& machine) {
  pc::Settings settings;
  settings.mouse = "none";  // no pointer drawn into the pictures
  machine.Boot({.settings = settings});
  ResetProgramState();
}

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

bool WritePictureBeside(const std::string& path, const std::vector<std::string>& others,
                        std::string* error) {
  const pc::GraphicsSurface& screen = pc::TheMachine().graphics;
  std::vector<vexlo_test::Picture> pictures;
  for (const std::string& other : others) {
    vexlo_test::Picture p;
    if (vexlo_test::ReadPng(other, &p)) pictures.push_back(std::move(p));
  }
  if (pictures.empty()) return pc::WritePng(path, screen, error);
#ifdef VEXLO_PICTURES_PNG
  // Side by side on black, top-aligned, a gap of grey between them.
  constexpr int kGap = 8;
  int width = screen.width, height = screen.height;
  for (const vexlo_test::Picture& p : pictures) {
    width += kGap + p.width;
    height = std::max(height, p.height);
  }
  std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3, 0);
  auto put = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    uint8_t* at = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
    at[0] = r;
    at[1] = g;
    at[2] = b;
  };
  for (int y = 0; y < screen.height; ++y)
    for (int x = 0; x < screen.width; ++x) {
      const uint32_t c =
          screen.palette[screen.pixels[size_t(y) * size_t(screen.width) + size_t(x)]];
      put(x, y, uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c));
    }
  int left = screen.width;
  for (const vexlo_test::Picture& p : pictures) {
    for (int y = 0; y < height; ++y)
      for (int x = left; x < left + kGap; ++x) put(x, y, 128, 128, 128);
    left += kGap;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        const uint8_t* c = p.At(x, y);
        put(left + x, y, c[0], c[1], c[2]);
      }
    left += p.width;
  }
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = uint32_t(width);
  png.height = uint32_t(height);
  png.format = PNG_FORMAT_RGB;
  if (png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), 0, nullptr)) return true;
  *error = png.message;
  return false;
#else
  return pc::WritePng(path, screen, error);
#endif
}

}  // namespace pictures_test
