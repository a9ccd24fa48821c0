// The whole process as a user runs it headless: start, open, draw, leave.
// Each run is timed from its start to its exit by a small launcher, which
// also reports the program's peak resident memory.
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
#include <string>
#include <vector>

#include "tools/lib/generated_drawing.h"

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

struct Run {
  std::string program;  // a path
  std::vector<std::string> args;
  std::string keys;  // VEXLO_KEYS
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
  return env;
}

// One run through the measuring launcher, the program's output thrown
// away; false with the reason when it does not end with exit code 0.
bool RunOnce(const Run& run, const std::vector<std::string>& env, double* seconds, long* peak_kb,
             std::string* error) {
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
  long long ns = 0;
  long kb = 0;
  int code = -1;
  if (std::sscanf(line.c_str(), "%lld %ld %d", &ns, &kb, &code) != 3) {
    *error = run.program + " could not be run and measured";
    return false;
  }
  if (code != 0) {
    *error = run.program + " ended with exit code " + std::to_string(code);
    return false;
  }
  *seconds = double(ns) * 1e-9;
  *peak_kb = std::max(*peak_kb, kb);
  return true;
}

void Measure(benchmark::State& state, const Run& run) {
  const std::vector<std::string> env = Environment(run);
  long peak_kb = 0;
  std::string error;
  for (auto _ : state) {
    double seconds = 0.0;
    if (!RunOnce(run, env, &seconds, &peak_kb, &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    state.SetIterationTime(seconds);
  }
  state.counters["peak KB"] = double(peak_kb);
}

void Register(const std::string& suffix, const std::string& bin) {
  const std::string vexloadi = bin + "/vexloadi";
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
