// The whole process as a user runs it headless: start, open, draw, leave;
// and the plot program printing a plot of 100,000 vectors into a file. Each
// run is measured by a small launcher: the time is the processor time of
// the process (user and system, its children included), which a busy
// machine disturbs far less than the wall clock; the wall clock and the
// peak resident memory are counters beside it.
//
//   build/bench/vexlo_bench --benchmark_filter=Process
//
// VEXLO_BENCH_BEFORE=FOLDER runs the same programs from another build's
// bin folder beside these (names ending in "/before"), so that two builds
// are compared in one run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/plot_file.h"
#include "tools/lib/generated_drawing.h"
#include "vexlo2/vexlo2.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int64_t kLargeDrawingEntities = 1000000;

std::string RealDrawingPath() {
  return std::string(VEXLO_SHARED_DIR) + "/testdata/dwg/AC1009/cnc-autolisp__COVRPAGE.DWG";
}

// The generated drawing, written once per run into a folder of its own and
// removed at the end.
class LargeDrawing {
 public:
  ~LargeDrawing() {
    std::error_code ignored;
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
  }
  const std::string& Path() {
    if (!path_.empty()) return path_;
    folder_ = fs::temp_directory_path() / ("vexlo_bench_" + std::to_string(getpid()));
    fs::create_directories(folder_);
    std::string path = (folder_ / "LARGE.DWG").string();
    const std::vector<uint8_t> bytes = vexlo_tools::BuildGeneratedDrawing(kLargeDrawingEntities);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (file.flush()) path_ = path;
    return path_;
  }

 private:
  fs::path folder_;
  std::string path_;
};

LargeDrawing& TheLargeDrawing() {
  static LargeDrawing drawing;
  return drawing;
}

// A program folder for the plot program of one build: a copy of it, its
// settings (an HP LaserJet at 300 dpi on letter paper, into a file) and the
// plot vector file; drive C is the same folder. Removed at the end.
class PlotFolder {
 public:
  explicit PlotFolder(std::string bin) : bin_(std::move(bin)) {}
  ~PlotFolder() {
    std::error_code ignored;
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
  }
  // The folder, or empty when it cannot be laid out.
  const std::string& Folder() {
    if (!folder_.empty() || failed_) return folder_;
    failed_ = true;
    char pattern[] = "/tmp/vexlo-plot-process-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return folder_;
    const fs::path folder = pattern;
    std::error_code error;
    fs::copy_file(bin_ + "/vexlo2", folder / "vexlo2", error);
    PlotSettings s = vexlo2::InitialSettings();
    s.printer = kPlotLaserJet;
    s.width = 8.0;
    s.height = 10.0;
    s.resolution_x = s.resolution_y = 300;
    s.to_file = 1;
    vexlo2::ComputeDerivedFields(s);
    std::ofstream(folder / "VEXLO.CFG", std::ios::binary)
        .write(reinterpret_cast<const char*>(&s), sizeof s);
    const std::vector<uint8_t> plot = vexlo_bench::GeneratedPlotFile(3000, 2400);
    std::ofstream file(folder / "$PF.TMP", std::ios::binary);
    file.write(reinterpret_cast<const char*>(plot.data()), std::streamsize(plot.size()));
    if (!error && file.flush()) {
      folder_ = folder.string();
      failed_ = false;
    } else {
      fs::remove_all(folder, error);
    }
    return folder_;
  }

 private:
  std::string bin_;
  std::string folder_;
  bool failed_ = false;
};

struct Run {
  std::string program;  // a path
  std::vector<std::string> args;
  std::string keys;                        // VEXLO_KEYS
  std::vector<std::string> settings = {};  // further VEXLO_ settings
};

// The host environment without the VEXLO_ settings, then the headless
// front end and the key script.
std::vector<std::string> Environment(const Run& run) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "VEXLO_", 6) != 0) env.emplace_back(*e);
  }
  env.emplace_back("VEXLO_HOST=headless");
  env.emplace_back("VEXLO_KEYS=" + run.keys);
  for (const std::string& setting : run.settings) env.push_back(setting);
  return env;
}

// One run through the measuring launcher, the program's output thrown
// away; false with the reason when it does not end with exit code 0.
bool RunOnce(const Run& run, const std::vector<std::string>& env, double* cpu_seconds,
             double* wall_seconds, long* peak_kb, std::string* error) {
  const std::string launcher = VEXLO_RUN_MEASURED;
  std::vector<char*> argv{const_cast<char*>(launcher.c_str()),
                          const_cast<char*>(run.program.c_str())};
  for (const std::string& a : run.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    *error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, report[1], 3);
  pid_t pid = 0;
  int failed = posix_spawn(&pid, launcher.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(report[1]);
  if (failed != 0) {
    close(report[0]);
    *error = "cannot start " + launcher + ": " + std::strerror(failed);
    return false;
  }
  std::string line;
  char buffer[128];
  ssize_t got = 0;
  while ((got = read(report[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
    if (got > 0) line.append(buffer, size_t(got));
  }
  close(report[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  long long ns = 0, cpu_ns = 0;
  long kb = 0;
  int code = -1;
  if (std::sscanf(line.c_str(), "%lld %ld %d %lld", &ns, &kb, &code, &cpu_ns) != 4) {
    *error = run.program + " could not be run and measured";
    return false;
  }
  if (code != 0) {
    *error = run.program + " ended with exit code " + std::to_string(code);
    return false;
  }
  *wall_seconds = double(ns) * 1e-9;
  *cpu_seconds = double(cpu_ns) * 1e-9;
  *peak_kb = std::max(*peak_kb, kb);
  return true;
}

void Measure(benchmark::State& state, const Run& run) {
  const std::vector<std::string> env = Environment(run);
  long peak_kb = 0;
  double wall_seconds = 0.0;
  std::string error;
  for (auto _ : state) {
    double cpu = 0.0, wall = 0.0;
    if (!RunOnce(run, env, &cpu, &wall, &peak_kb, &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    state.SetIterationTime(cpu);
    wall_seconds += wall;
  }
  state.counters["peak KB"] = double(peak_kb);
  state.counters["wall ms"] = benchmark::Counter(wall_seconds * 1e3 / double(state.iterations()));
}

void Register(const std::string& suffix, const std::string& bin) {
  const std::string vexloadi = bin + "/vexloadi";
  auto plot_folder = std::make_shared<PlotFolder>(bin);
  benchmark::RegisterBenchmark(("Process/SwitchHelp" + suffix).c_str(),
                               [vexloadi](benchmark::State& state) {
                                 Measure(state, Run{vexloadi, {"/?"}, " "});
                               })
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime();
  benchmark::RegisterBenchmark(
      ("Process/RealDrawing" + suffix).c_str(),
      [vexloadi](benchmark::State& state) {
        if (!fs::exists(RealDrawingPath())) {
          state.SkipWithError(("the drawing is not there: " + RealDrawingPath()).c_str());
          return;
        }
        Measure(state, Run{vexloadi, {RealDrawingPath()}, "{Esc}"});
      })
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime();
  benchmark::RegisterBenchmark(("Process/MillionEntities" + suffix).c_str(),
                               [vexloadi](benchmark::State& state) {
                                 const std::string& path = TheLargeDrawing().Path();
                                 if (path.empty()) {
                                   state.SkipWithError("the generated drawing cannot be written");
                                   return;
                                 }
                                 Measure(state, Run{vexloadi, {path}, "{Esc}"});
                               })
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime();
  // Enter at the output file question takes PLOT.LST.
  benchmark::RegisterBenchmark(
      ("Process/PlotLaserJet" + suffix).c_str(),
      [plot_folder](benchmark::State& state) {
        const std::string& folder = plot_folder->Folder();
        if (folder.empty()) {
          state.SkipWithError("the plot program's folder cannot be laid out");
          return;
        }
        Measure(
            state,
            Run{folder + "/vexlo2", {"PLOT", "PLOT.DWG"}, "{Enter}", {"VEXLO_DRIVES=C=" + folder}});
      })
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime();
}

// What starting any program costs on this host, for comparison.
void BM_ProcessEmptyProgram(benchmark::State& state) {
  Measure(state, Run{"/bin/true", {}, ""});
}
BENCHMARK(BM_ProcessEmptyProgram)
    ->Name("Process/EmptyProgram")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

const bool registered = [] {
  Register("", VEXLO_BIN_DIR);
  if (const char* before = std::getenv("VEXLO_BENCH_BEFORE")) {
    if (*before != '\0') Register("/before", before);
  }
  return true;
}();

}  // namespace
