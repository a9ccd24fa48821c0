// How fast the largest real slide (about 490 KB) is opened from its file and
// drawn into the display driver's framebuffer, headless, beside netpbm's
// sldtoppm on the same file in the same run. The slide row reports its time
// as a share of sldtoppm's (ratio_to_sldtoppm); sldtoppm runs first.
//
//   build/bench/vexlo_bench --benchmark_filter=Slide
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "pc/core/testing.h"
#include "pc/dos/drives.h"
#include "vexloadi/devices/display.h"
#include "vexloadi/geometry/viewports.h"
#include "vexloadi/startup/program_state.h"
#include "vexloadi/viewer/slide.h"
#include "vexloadi/viewer/viewer.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace vexloadi;

std::string LargestRealSlide() {
  return std::string(VEXLO_SHARED_DIR) +
         "/testdata/sld/civil3d__2021_Block_G-General_G-Stamps_ANNO_STCK.sld";
}

double sldtoppm_seconds = 0.0;

// One run of sldtoppm on the slide, its picture thrown away; false when it
// cannot be run.
bool RunSldtoppm(const std::string& slide) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string program = "sldtoppm";
  char* argv[] = {program.data(), const_cast<char*>(slide.c_str()), nullptr};
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, "sldtoppm", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_SlideBySldtoppm(benchmark::State& state) {
  const std::string slide = LargestRealSlide();
  if (!fs::exists(slide) || !RunSldtoppm(slide)) {
    state.SkipWithError("sldtoppm or the slide is not there");
    return;
  }
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) RunSldtoppm(slide);
  std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  sldtoppm_seconds = spent.count() / double(state.iterations());
}

// The slide as STCK.SLD on drive C of a 1024 x 768 machine, one viewport
// filling the graphics area, the screen driver as the line output.
void BM_SlideOpenAndDraw(benchmark::State& state) {
  const std::string slide = LargestRealSlide();
  if (!fs::exists(slide)) {
    state.SkipWithError("the slide is not there");
    return;
  }
  fs::path folder = fs::temp_directory_path() / ("vexlo_slide_bench_" + std::to_string(getpid()));
  fs::create_directories(folder);
  fs::copy_file(slide, folder / "STCK.SLD", fs::copy_options::overwrite_existing);
  pc::Settings settings;
  settings.mouse = "none";
  settings.start_dir = folder.string();
  pc::testing::BootTestMachine(settings);
  pc::dos::InitDrives(settings);
  ResetProgramState();
  InitDisplay(0x7A, 0x8077);
  GoGraphics();
  ShowMenuBar();
  Viewports.count = 1;
  Viewports.current_index = 0;
  Viewports.list[0] = Viewport{};
  Viewports.list[0].x1 = int16_t(Viewports.graphics_width);
  Viewports.list[0].y1 = int16_t(Viewports.graphics_height);

  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (!OpenSlide("C:\\STCK.SLD", 1)) {
      state.SkipWithError("the slide does not open");
      break;
    }
    DrawSlideViewport();
    CloseSlide();
  }
  std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  double seconds =
      spent.count() / double(std::max<benchmark::IterationCount>(1, state.iterations()));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(slide)));
  if (sldtoppm_seconds > 0.0) state.counters["ratio_to_sldtoppm"] = seconds / sldtoppm_seconds;
  pc::dos::ResetDrives();
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

BENCHMARK(BM_SlideBySldtoppm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SlideOpenAndDraw)->Unit(benchmark::kMillisecond);

}  // namespace
