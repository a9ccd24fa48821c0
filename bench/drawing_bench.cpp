// How fast a drawing is walked and drawn: into a counting line output (the
// reader and the point chain alone), into the display driver's framebuffer,
// and for the generated drawing also through the same display path (the
// viewport's clipper, the packets, the far call) to a driver that only counts
// the vectors it receives, which leaves the driver's own drawing as the
// difference to the framebuffer. The drawings are the largest real one and a
// generated one of 142,500 entities with nested blocks and text (also zoomed
// in, where the clipper rejects most vectors); and a capture of the frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "pc/core/screenshot.h"
#include "pc/core/testing.h"
#include "tools/lib/generated_drawing.h"
#include "vexloadi/devices/display.h"
#include "vexloadi/drawing/drawing.h"
#include "vexloadi/drawing/entity_walk.h"
#include "vexloadi/geometry/viewports.h"
#include "vexloadi/startup/program_state.h"
#include "vexloadi/startup/settings.h"
#include "vexloadi/viewer/viewer.h"
#include "vexloadi/viewer/zoom.h"

using namespace vexloadi;

namespace {

uint64_t vectors = 0;
void CountVector(int32_t, int32_t, int32_t, int32_t, int16_t) {
  ++vectors;
}
void CountAndDraw(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t c) {
  ++vectors;
  DrawLine(x1, y1, x2, y2, c);
}

// Where the vectors go: counted as the walk hands them over, sent through
// the display path to a driver that counts the vector packets it receives,
// or sent to the display driver, which draws them into its framebuffer.
enum class Output { kCounter, kCountingDriver, kFramebuffer };

// A packet handler that reads each packet's opcode where it lies, as the
// display driver's does, and counts the vectors.
uint64_t driver_vectors = 0;
// Registered on the machine of the run that asks: a routine goes with its
// machine.
pc::FarPtr CountingDriver() {
  return pc::RegisterRoutine([](pc::Regs&, std::span<const uint16_t> stack) {
    if (stack.size() < 3) return;
    const auto* packet =
        static_cast<const uint8_t*>(pc::HostAddress(pc::MakeFar(stack[1], stack[0])));
    if (packet != nullptr && stack[2] >= 2 && (packet[0] | packet[1] << 8) == kAdiVector) {
      ++driver_vectors;
    }
  });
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

// The generated drawing of the tools at 142,500 entities, with its nested
// blocks and text.
std::vector<uint8_t> GeneratedDrawing() {
  return vexlo_tools::BuildGeneratedDrawing(142500);
}

// One viewport on a 1024 x 768 driver, the vectors going to `output`.
void Prepare(Output output) {
  // A machine of its own for every run: another bench may have booted
  // another one since.
  pc::Settings settings;
  settings.mouse = "none";
  pc::testing::BootTestMachine(settings);
  ResetProgramState();
  InitDisplay(0x7A, 0x8077);
  ShowMenuBar();
  if (output == Output::kCountingDriver) Display.handler = CountingDriver();
  Viewports.count = 1;
  Viewports.current_index = 0;
  Viewports.list[0] = Viewport{};
  Viewports.list[0].x1 = int16_t(Viewports.graphics_width);
  Viewports.list[0].y1 = int16_t(Viewports.graphics_height);
  Display.LineOutput = output == Output::kCounter ? CountVector : CountAndDraw;
}

// How the drawing is shown: its stored view, or a small window at the
// middle of it magnified to the screen, so that the clipper rejects most
// vectors.
enum class Shown { kStoredView, kZoomedIn };

void Draw(benchmark::State& state, const std::vector<uint8_t>& bytes, Output output,
          Shown shown = Shown::kStoredView) {
  if (bytes.empty()) {
    state.SkipWithError("the drawing is not there");
    return;
  }
  Prepare(output);
  if (!OpenDrawingFromMemory(bytes.data(), uint32_t(bytes.size()), 1)) {
    state.SkipWithError("the drawing does not open");
    return;
  }
  ZoomStoredView();
  if (shown == Shown::kZoomedIn) {
    const Viewport& v = CurrentViewport();
    const int32_t cx = (v.x0 + v.x1) / 2, cy = (v.y0 + v.y1) / 2;
    const int32_t half_w = (v.x1 - v.x0) / 40 + 1, half_h = (v.y1 - v.y0) / 40 + 1;
    if (!ZoomWindow(cx - half_w, cy - half_h, cx + half_w, cy + half_h)) {
      state.SkipWithError("the zoom window is refused");
      CloseDrawing();
      return;
    }
  }
  uint64_t records_before = Walk.records_walked;
  vectors = 0;
  driver_vectors = 0;
  for (auto _ : state) DrawDrawing();
  double records = double(Walk.records_walked - records_before);
  state.counters["entities/s"] = benchmark::Counter(records, benchmark::Counter::kIsRate);
  // The walk's vectors, and for the counting driver those the viewport let
  // through to it.
  state.counters["vectors/s"] = benchmark::Counter(double(vectors), benchmark::Counter::kIsRate);
  if (output == Output::kCountingDriver) {
    state.counters["driver vectors/s"] =
        benchmark::Counter(double(driver_vectors), benchmark::Counter::kIsRate);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
  CloseDrawing();
}

void BM_RealDrawingToCounter(benchmark::State& state) {
  static const auto bytes = LargestRealDrawing();
  Draw(state, bytes, Output::kCounter);
}
void BM_RealDrawingToFramebuffer(benchmark::State& state) {
  static const auto bytes = LargestRealDrawing();
  Draw(state, bytes, Output::kFramebuffer);
}
void BM_GeneratedDrawingToCounter(benchmark::State& state) {
  static const auto bytes = GeneratedDrawing();
  Draw(state, bytes, Output::kCounter);
}
void BM_GeneratedDrawingToCountingDriver(benchmark::State& state) {
  static const auto bytes = GeneratedDrawing();
  Draw(state, bytes, Output::kCountingDriver);
}
void BM_GeneratedDrawingToFramebuffer(benchmark::State& state) {
  static const auto bytes = GeneratedDrawing();
  Draw(state, bytes, Output::kFramebuffer);
}

void BM_GeneratedDrawingZoomedInToCounter(benchmark::State& state) {
  static const auto bytes = GeneratedDrawing();
  Draw(state, bytes, Output::kCounter, Shown::kZoomedIn);
}
void BM_GeneratedDrawingZoomedInToFramebuffer(benchmark::State& state) {
  static const auto bytes = GeneratedDrawing();
  Draw(state, bytes, Output::kFramebuffer, Shown::kZoomedIn);
}

// A screen capture of a 1024 x 768 frame as the viewer shows a drawing.
void Capture(benchmark::State& state, const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) {
    state.SkipWithError("the drawing is not there");
    return;
  }
  Prepare(Output::kFramebuffer);
  if (!OpenDrawingFromMemory(bytes.data(), uint32_t(bytes.size()), 1)) {
    state.SkipWithError("the drawing does not open");
    return;
  }
  ZoomStoredView();
  DrawDrawing();
  CloseDrawing();
  std::string path = (std::filesystem::temp_directory_path() / "vexlo_bench_capture.png").string();
  std::string error;
  for (auto _ : state) {
    if (!pc::WritePng(path, pc::TheMachine().graphics, &error)) {
      state.SkipWithError(error.c_str());
      break;
    }
  }
  std::error_code ignored;
  state.counters["file bytes"] = double(std::filesystem::file_size(path, ignored));
  std::filesystem::remove(path, ignored);
}

void BM_CaptureRealFrame(benchmark::State& state) {
  static const auto bytes = LargestRealDrawing();
  Capture(state, bytes);
}
void BM_CaptureGeneratedFrame(benchmark::State& state) {
  static const auto bytes = GeneratedDrawing();
  Capture(state, bytes);
}

BENCHMARK(BM_RealDrawingToCounter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealDrawingToFramebuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeneratedDrawingToCounter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeneratedDrawingToCountingDriver)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeneratedDrawingToFramebuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeneratedDrawingZoomedInToCounter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeneratedDrawingZoomedInToFramebuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaptureRealFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaptureGeneratedFrame)->Unit(benchmark::kMillisecond);

}  // namespace
