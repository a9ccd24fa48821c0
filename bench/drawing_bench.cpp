// How fast a drawing is walked and drawn: into a counting line output (the
// reader and the point chain alone) and into the display driver's
// framebuffer, for the largest real drawing and a generated one of more than
// 100,000 entities with nested blocks and text.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "pc/core/testing.h"
#include "tools/lib/dwg_writer.h"
#include "vexloadi/devices/display.h"
#include "vexloadi/drawing/drawing.h"
#include "vexloadi/drawing/entity_walk.h"
#include "vexloadi/startup/program_state.h"
#include "vexloadi/startup/settings.h"
#include "vexloadi/viewer/viewer.h"
#include "vexloadi/viewer/viewer_state.h"
#include "vexloadi/viewer/zoom.h"

using namespace vexloadi;

namespace {

using vexlo_tools::DwgPoint;
using vexlo_tools::DwgWriter;

uint64_t vectors = 0;
void CountVector(int32_t, int32_t, int32_t, int32_t, int16_t) {
  ++vectors;
}
void CountAndDraw(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t c) {
  ++vectors;
  DrawLine(x1, y1, x2, y2, c);
}

std::vector<uint8_t> LargestRealDrawing() {
  std::string path =
      std::string(VEXLO_SHARED_DIR) + "/testdata/dwg/AC1009/cnc-autolisp__COVRPAGE.DWG";
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  std::string b = s.str();
  return {b.begin(), b.end()};
}

std::vector<uint8_t> GeneratedDrawing() {
  DwgWriter w("AC1009");
  int walls = w.AddLayer("WALLS", 1);
  int text = w.AddLayer("TEXT", 3);
  int pane = w.BeginBlock("PANE", {0, 0});
  w.Line({0, 0}, {1, 0});
  w.Line({1, 0}, {1, 1});
  w.Arc({0.5, 0.5}, 0.4, 0.0, 3.0);
  w.EndBlock();
  int window = w.BeginBlock("WINDOW", {0, 0});
  w.Insert(pane, {0, 0});
  w.Insert(pane, {1, 0}, {}, {.rotation = 0.5});
  w.Text({0, -0.5}, 0.2, "W-12 %%c30", {.layer = text});
  w.EndBlock();
  for (int i = 0; i < 30000; ++i) {
    double x = (i % 250) * 4.0, y = (i / 250) * 4.0;
    w.Line({x, y}, {x + 3, y}, {.layer = walls});
    w.Circle({x + 1, y + 1}, 0.5 + (i % 7) * 0.1);
    w.Arc({x + 2, y + 2}, 1.0, 0.0, 2.0);
    if (i % 2 == 0) w.Text({x, y + 3}, 0.3, "ROOM 101", {.layer = text});
    if (i % 4 == 0) w.Insert(window, {x + 0.5, y + 0.5}, {}, {.x_scale = 0.8, .y_scale = 0.8});
  }
  w.SetExtents({0, 0, 0}, {1000, 480, 0});
  w.SetView(500, 200, 400, 2.5);
  return w.Build();
}

// One viewport on a 1024 x 768 driver; drawn either into the counter or
// through the driver.
void Prepare(bool framebuffer) {
  static bool booted = false;
  if (!booted) {
    pc::Settings settings;
    settings.mouse = "none";
    pc::testing::BootTestMachine(settings);
    ResetProgramState();
    InitDisplay(0x7A, 0x8077);
    ShowMenuBar();
    booted = true;
  }
  Viewer.viewport_count = 1;
  Viewer.current_index = 0;
  Viewer.viewports[0] = Viewport{};
  Viewer.viewports[0].x1 = int16_t(Viewer.graphics_width);
  Viewer.viewports[0].y1 = int16_t(Viewer.graphics_height);
  Display.LineOutput = framebuffer ? CountAndDraw : CountVector;
}

void Draw(benchmark::State& state, const std::vector<uint8_t>& bytes, bool framebuffer) {
  if (bytes.empty()) {
    state.SkipWithError("the drawing is not there");
    return;
  }
  Prepare(framebuffer);
  if (!OpenDrawingFromMemory(bytes.data(), uint32_t(bytes.size()), 1)) {
    state.SkipWithError("the drawing does not open");
    return;
  }
  ZoomStoredView();
  uint64_t records_before = Walk.records_walked;
  vectors = 0;
  for (auto _ : state) DrawDrawing();
  double records = double(Walk.records_walked - records_before);
  state.counters["entities/s"] = benchmark::Counter(records, benchmark::Counter::kIsRate);
  state.counters["vectors/s"] = benchmark::Counter(double(vectors), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
  CloseDrawing();
}

void BM_RealDrawingToCounter(benchmark::State& state) {
  static const auto bytes = LargestRealDrawing();
  Draw(state, bytes, false);
}
void BM_RealDrawingToFramebuffer(benchmark::State& state) {
  static const auto bytes = LargestRealDrawing();
  Draw(state, bytes, true);
}
void BM_GeneratedDrawingToCounter(benchmark::State& state) {
  static const auto bytes = GeneratedDrawing();
  Draw(state, bytes, false);
}
void BM_GeneratedDrawingToFramebuffer(benchmark::State& state) {
  static const auto bytes = GeneratedDrawing();
  Draw(state, bytes, true);
}

BENCHMARK(BM_RealDrawingToCounter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealDrawingToFramebuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeneratedDrawingToCounter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeneratedDrawingToFramebuffer)->Unit(benchmark::kMillisecond);

}  // namespace
