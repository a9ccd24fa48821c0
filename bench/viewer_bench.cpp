// What a viewer user waits on, for the largest real drawing and a generated
// one of 100,000 entities: a redraw at the fitted view, zoomed in 10 and 100
// times (most vectors off the viewport), after a pan, and the change to four
// viewports, each drawn through the display driver into its framebuffer.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "pc/core/testing.h"
#include "tools/lib/generated_drawing.h"
#include "vexloadi/devices/display.h"
#include "vexloadi/drawing/drawing.h"
#include "vexloadi/drawing/entity_walk.h"
#include "vexloadi/drawing/fit.h"
#include "vexloadi/geometry/viewports.h"
#include "vexloadi/startup/program_state.h"
#include "vexloadi/viewer/layout.h"
#include "vexloadi/viewer/viewer.h"
#include "vexloadi/viewer/zoom.h"

using namespace vexloadi;

namespace {

std::vector<uint8_t> Covrpage() {
  std::ifstream in(
      std::string(VEXLO_SHARED_DIR) + "/testdata/dwg/AC1009/cnc-autolisp__COVRPAGE.DWG",
      std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  std::string b = s.str();
  return {b.begin(), b.end()};
}

const std::vector<uint8_t>& Drawing(int which) {
  static const std::vector<uint8_t> real = Covrpage();
  static const std::vector<uint8_t> generated = vexlo_tools::BuildGeneratedDrawing(100000);
  return which == 0 ? real : generated;
}

// The viewer as it stands after opening the drawing: one viewport over the
// graphics area of a 1024 x 768 display, the drawing fitted.
bool Open(benchmark::State& state, int which) {
  // A machine of its own for every run: another bench may have booted
  // another one since (with other drives, drivers or settings).
  pc::Settings settings;
  settings.mouse = "none";
  pc::testing::BootTestMachine(settings);
  ResetProgramState();
  InitDisplay(0x7A, 0x8077);
  GoGraphics();
  ShowMenuBar();
  const std::vector<uint8_t>& bytes = Drawing(which);
  if (bytes.empty()) {
    state.SkipWithError("the drawing is not there");
    return false;
  }
  Viewports.count = 1;
  Viewports.current_index = 0;
  for (Viewport& v : Viewports.list) v = Viewport{};
  SetLayout(1);
  SetViewportFile("BENCH.DWG");
  Display.LineOutput = &DrawLine;
  if (!OpenDrawingFromMemory(bytes.data(), uint32_t(bytes.size()), 1)) {
    state.SkipWithError("the drawing does not open");
    return false;
  }
  const Point3 d = CurrentViewport().view_direction;
  FitView(d.x, d.y, d.z);
  return true;
}

void Close(benchmark::State& state, uint64_t records_before) {
  state.counters["entities/s"] =
      benchmark::Counter(double(Walk.records_walked - records_before), benchmark::Counter::kIsRate);
  CloseDrawing();
}

// A window of 1/factor of the viewport around its middle.
void ZoomIn(int factor) {
  const Viewport& v = CurrentViewport();
  const int cx = (v.x0 + v.x1) / 2, cy = (v.y0 + v.y1) / 2;
  const int hw = (v.x1 - v.x0) / (2 * factor), hh = (v.y1 - v.y0) / (2 * factor);
  ZoomWindow(cx - hw, cy - hh, cx + hw, cy + hh);
}

void BM_ViewerRedraw(benchmark::State& state) {
  const int which = int(state.range(0)), zoom = int(state.range(1));
  if (!Open(state, which)) return;
  if (zoom > 1) ZoomIn(zoom);
  const uint64_t before = Walk.records_walked;
  for (auto _ : state) DrawDrawing();
  Close(state, before);
}

void BM_ViewerPan(benchmark::State& state) {
  if (!Open(state, int(state.range(0)))) return;
  const uint64_t before = Walk.records_walked;
  bool left = true;
  for (auto _ : state) {
    const Viewport& v = CurrentViewport();
    const int quarter = (v.x1 - v.x0) / 4;
    PanTo((left ? v.x0 + quarter : v.x1 - quarter), (v.y0 + v.y1) / 2);
    left = !left;
    DrawDrawing();
  }
  Close(state, before);
}

// VPORTS, layout 2: the frames, the fit of every viewport, and the first
// viewport drawn.
void BM_ViewerFourViewports(benchmark::State& state) {
  if (!Open(state, int(state.range(0)))) return;
  const uint64_t before = Walk.records_walked;
  for (auto _ : state) {
    Viewports.count = 4;
    SetLayout(2);
    FrameAll();
    ApplyLayout();
  }
  Close(state, before);
}

// Arguments: the drawing (0 COVRPAGE, 1 the generated one) and the zoom.
BENCHMARK(BM_ViewerRedraw)
    ->ArgNames({"drawing", "zoom"})
    ->Args({0, 1})
    ->Args({0, 10})
    ->Args({0, 100})
    ->Args({1, 1})
    ->Args({1, 10})
    ->Args({1, 100})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewerPan)->ArgName("drawing")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewerFourViewports)
    ->ArgName("drawing")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
