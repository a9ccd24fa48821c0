// vexlo beside the viewer, in the same run: every real drawing and slide
// exported to SVG and to PDF (one file after another, and with a worker for
// each processor), against opening and drawing each one headless in the
// viewer; and a thumbnail of the largest real drawing against the viewer
// opening it.
//
//   build/bench/vexlo_bench --benchmark_filter=Export
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/quiet_run.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kBin = VEXLO_BIN_DIR;

std::string TestData() {
  return std::string(VEXLO_SHARED_DIR) + "/testdata";
}

// Runs a program with its output thrown away, headless; the seconds it
// took, or a negative number when it could not run or crashed.
double Run(const std::vector<std::string>& args, const std::string& keys = "") {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, "VEXLO_", 6) != 0) env.emplace_back(*e);
  env.emplace_back("VEXLO_HOST=headless");
  if (!keys.empty()) env.emplace_back("VEXLO_KEYS=" + keys);
  const vexlo_bench::QuietRun run = vexlo_bench::RunQuietly(args, env);
  // Exit codes are the programs' word on the files (the real files hold
  // some that both refuse); only a crash or a failed start is a failure.
  if (run.exit_code < 0 || run.exit_code == 127) return -1.0;
  return run.seconds;
}

std::vector<std::string> RealFiles() {
  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(TestData(), ec)) {
    std::string ext = e.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
    if (e.is_regular_file() && (ext == ".dwg" || ext == ".sld")) files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

int Processors() {
  const long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? int(n) : 1;
}

// One iteration: the viewer over every file, then the export one file
// after another and with all processors. The time of the row is the
// export's with all processors.
void ExportBesideViewer(benchmark::State& state, const char* format) {
  const std::vector<std::string> files = RealFiles();
  if (files.empty()) {
    state.SkipWithError("the real drawings of ../shared/testdata are not there");
    return;
  }
  const fs::path out =
      fs::temp_directory_path() / ("vexlo_export_bench_" + std::to_string(getpid()));
  const std::string jobs = std::to_string(Processors());
  double viewer = 0.0, one = 0.0, all = 0.0;
  for (auto _ : state) {
    double v = 0.0;
    for (const std::string& f : files) {
      const double s = Run({kBin + "/vexloadi", f}, "{Esc}");
      if (s < 0) {
        state.SkipWithError(("the viewer failed on " + f).c_str());
        return;
      }
      v += s;
    }
    const double o = Run({kBin + "/vexlo", "export", "-f", format, "--force", "-j", "1", "-d",
                          out.string(), TestData()});
    const double a = Run({kBin + "/vexlo", "export", "-f", format, "--force", "-j", jobs, "-d",
                          out.string(), TestData()});
    if (o < 0 || a < 0) {
      state.SkipWithError("vexlo export failed");
      return;
    }
    viewer += v;
    one += o;
    all += a;
    state.SetIterationTime(a);
  }
  std::error_code ignored;
  fs::remove_all(out, ignored);
  const double n = double(files.size()) * double(state.iterations());
  state.counters["files"] = double(files.size());
  state.counters["viewer files/s"] = n / viewer;
  state.counters["export -j1 files/s"] = n / one;
  state.counters["export -jN files/s"] = n / all;
  // The aim: an export costs at most 1.5 times the viewer's open and draw.
  state.counters["export/viewer per file"] = one / viewer;
}

void BM_ExportSvgBesideViewer(benchmark::State& state) {
  ExportBesideViewer(state, "svg");
}
void BM_ExportPdfBesideViewer(benchmark::State& state) {
  ExportBesideViewer(state, "pdf");
}
BENCHMARK(BM_ExportSvgBesideViewer)
    ->Name("Export/SvgBesideViewer")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(2);
BENCHMARK(BM_ExportPdfBesideViewer)
    ->Name("Export/PdfBesideViewer")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(2);

// The aim: the thumbnail takes at most what the viewer takes to open the
// drawing and leave.
void BM_ThumbnailBesideViewer(benchmark::State& state) {
  const std::string drawing = TestData() + "/dwg/AC1009/cnc-autolisp__COVRPAGE.DWG";
  if (!fs::exists(drawing)) {
    state.SkipWithError("the drawing is not there");
    return;
  }
  const std::string png =
      (fs::temp_directory_path() / ("vexlo_thumb_bench_" + std::to_string(getpid()) + ".png"))
          .string();
  double viewer = 0.0, thumbnail = 0.0;
  for (auto _ : state) {
    const double v = Run({kBin + "/vexloadi", drawing}, "{Esc}");
    const double t = Run({kBin + "/vexlo", "thumbnail", "-s", "256", drawing, png});
    if (v < 0 || t < 0) {
      state.SkipWithError("a run failed");
      return;
    }
    viewer += v;
    thumbnail += t;
    state.SetIterationTime(t);
  }
  std::remove(png.c_str());
  state.counters["viewer ms"] = viewer * 1000.0 / double(state.iterations());
  state.counters["thumbnail/viewer"] = thumbnail / viewer;
}
BENCHMARK(BM_ThumbnailBesideViewer)
    ->Name("Export/ThumbnailBesideViewer")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace
