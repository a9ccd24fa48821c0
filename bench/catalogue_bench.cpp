// The catalogue: indexing every real drawing and slide with a worker for
// each processor, then again unchanged; a search over a generated archive
// of 100,000 drawings beside grep -rli for the same word over the same
// files; the catalogue's bytes per drawing.
//
//   build/bench/vexlo_bench --benchmark_filter=Catalogue
//
// The archive is written once into the temporary folder and kept there for
// the next run (VEXLO_BENCH_ARCHIVE=N for another size).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/quiet_run.h"
#include "tools/lib/archive_drawing.h"
#include "vexlo/catalogue.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kVexlo = std::string(VEXLO_BIN_DIR) + "/vexlo";

// Runs a command with its output thrown away; the seconds it took, or a
// negative number when it failed (exit codes above `worst_exit`).
double Run(const std::vector<std::string>& args, int worst_exit = 1) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  const vexlo_bench::QuietRun run = vexlo_bench::RunQuietly(args, env);
  if (run.exit_code < 0 || run.exit_code > worst_exit) return -1.0;
  return run.seconds;
}

std::string Jobs() {
  const long n = sysconf(_SC_NPROCESSORS_ONLN);
  return std::to_string(n > 0 ? n : 1);
}

std::string Scratch(const std::string& name) {
  return (fs::temp_directory_path() / (name + "_" + std::to_string(getpid()))).string();
}

int64_t CatalogueFiles(const std::string& folder) {
  int64_t n = 0;
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(folder, ec)) {
    std::string ext = e.path().extension().string();
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (e.is_regular_file() && (ext == ".dwg" || ext == ".sld")) ++n;
  }
  return n;
}

// Bytes of the catalogue with its write-ahead log.
double CatalogueBytes(const std::string& db) {
  double bytes = 0;
  for (const char* suffix : {"", "-wal"}) {
    std::error_code ec;
    const auto size = fs::file_size(db + suffix, ec);
    if (!ec) bytes += double(size);
  }
  return bytes;
}

void CatalogueIndexRealFiles(benchmark::State& state) {
  const std::string testdata = std::string(VEXLO_SHARED_DIR) + "/testdata";
  if (!fs::exists(testdata)) {
    state.SkipWithError("the real drawings of ../shared/testdata are not there");
    return;
  }
  const int64_t files = CatalogueFiles(testdata);
  double first = 0.0, again = 0.0, bytes = 0.0;
  for (auto _ : state) {
    const std::string db = Scratch("vexlo_catalogue_bench") + ".sqlite";
    const double f = Run({kVexlo, "index", "--db", db, "-j", Jobs(), testdata});
    const double a = Run({kVexlo, "index", "--db", db, "-j", Jobs(), testdata});
    bytes = CatalogueBytes(db);
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(db + suffix);
    if (f < 0 || a < 0) {
      state.SkipWithError("vexlo index failed");
      return;
    }
    first += f;
    again += a;
    state.SetIterationTime(f);
  }
  const double n = double(state.iterations());
  state.counters["files"] = double(files);
  state.counters["files_per_s"] = double(files) * n / first;
  state.counters["unchanged_ms"] = 1000.0 * again / n;
  state.counters["unchanged_over_first"] = again / first;
  state.counters["bytes_per_file"] = bytes / double(files);
}
BENCHMARK(CatalogueIndexRealFiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The generated archive and its catalogue, made once and kept.
struct GeneratedArchive {
  std::string folder, db;
  uint64_t count = 0;
  double index_seconds = 0.0;  // the first index, when this run made it (else 0)
  double unchanged_seconds = 0.0;
  bool ok = false;
};

const GeneratedArchive& Archive() {
  static GeneratedArchive a = [] {
    GeneratedArchive g;
    const char* size = std::getenv("VEXLO_BENCH_ARCHIVE");
    g.count = size != nullptr ? std::strtoull(size, nullptr, 10) : 100000;
    g.folder = (fs::temp_directory_path() / ("vexlo_archive_" + std::to_string(g.count))).string();
    g.db = g.folder + ".sqlite";
    const std::string done = g.folder + "/.complete";
    if (!fs::exists(done)) {
      for (uint64_t n = 0; n < g.count; ++n) {
        const fs::path path = fs::path(g.folder) / vexlo_tools::ArchivePath(n);
        fs::create_directories(path.parent_path());
        const std::vector<uint8_t> bytes = vexlo_tools::BuildArchiveDrawing(n);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
      }
      std::ofstream(done).put('\n');
      for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(g.db + suffix);
    }
    if (!fs::exists(g.db)) {
      g.index_seconds = Run({kVexlo, "index", "--db", g.db, "-j", Jobs(), g.folder});
      if (g.index_seconds < 0) return g;
    }
    g.unchanged_seconds = Run({kVexlo, "index", "--db", g.db, "-j", Jobs(), g.folder});
    g.ok = g.unchanged_seconds >= 0;
    return g;
  }();
  return a;
}

// A word of one drawing (its job number) and a word of many (a room name).
void CatalogueSearchBesideGrep(benchmark::State& state, bool rare) {
  const GeneratedArchive& a = Archive();
  if (!a.ok) {
    state.SkipWithError("indexing the generated archive failed");
    return;
  }
  const std::string word = rare ? vexlo_tools::ArchiveJobNumber(a.count / 2) : "KITCHEN";
  double search = 0.0;
  for (auto _ : state) {
    const double s = Run({kVexlo, "search", "--db", a.db, "--limit", "20", word});
    if (s < 0) {
      state.SkipWithError("vexlo search failed");
      return;
    }
    search += s;
    state.SetIterationTime(s);
  }
  // The query alone, inside this process: what a search costs besides
  // starting the command.
  vexlo::Catalogue catalogue;
  std::string error;
  double query = 0.0;
  constexpr int kQueries = 50;
  if (catalogue.Open(a.db, false, &error)) {
    const auto start = Clock::now();
    for (int i = 0; i < kQueries; ++i) {
      std::vector<vexlo::SearchHit> hits;
      bool bad_words = false;
      catalogue.Search(word, {}, 21, &hits, &error, &bad_words);
      benchmark::DoNotOptimize(hits);
    }
    query = std::chrono::duration<double>(Clock::now() - start).count() / kQueries;
  }
  // grep once: it reads every file each time.
  const double grep = Run({"/bin/grep", "-rli", word, a.folder});
  const double n = double(state.iterations());
  state.counters["drawings"] = double(a.count);
  state.counters["search_ms"] = 1000.0 * search / n;
  state.counters["grep_ms"] = 1000.0 * grep;
  state.counters["search_over_grep"] = search / n / grep;
  state.counters["query_ms"] = 1000.0 * query;
  state.counters["bytes_per_drawing"] = CatalogueBytes(a.db) / double(a.count);
  if (a.index_seconds > 0) state.counters["index_files_per_s"] = double(a.count) / a.index_seconds;
  state.counters["unchanged_s"] = a.unchanged_seconds;
}
BENCHMARK_CAPTURE(CatalogueSearchBesideGrep, OneDrawingsWord, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(CatalogueSearchBesideGrep, ManyDrawingsWord, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace
