// How fast the file manager scans a drive into its tree and file lists: a
// generated tree of 1,111 directories and 10,000 files (a few hundred of
// them drawings and slides), and the same ten times larger, beside `find`
// over the same folders in the same run.
//
// ScanTree is the shell's scan in one running program: the first scan of
// the three names every folder, the others are the scans the shell makes
// again each time it comes back to the tree (after a drawing was viewed,
// a drive changed). FirstScanTree is the first scan alone, of a program
// just started: every iteration on a machine booted afresh.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "pc/core/testing.h"
#include "pc/dos/drives.h"
#include "vexloadi/shell/file_list.h"
#include "vexloadi/shell/tree.h"
#include "vexloadi/startup/program_state.h"

using namespace vexloadi;

namespace {

namespace fs = std::filesystem;

// Directories three levels deep (10 x 10 x 10 for the small tree), ten
// files in each, one in thirty a drawing or a slide.
std::string GeneratedTree(int scale) {
  std::string root = fs::temp_directory_path().string() + "/vexlo-scan-" + std::to_string(scale);
  if (fs::exists(root + "/.complete")) return root;
  fs::remove_all(root);
  int count = 0;
  int top = 10 * scale;
  for (int a = 0; a < top; ++a) {
    for (int b = 0; b < 10; ++b) {
      for (int c = 0; c < 10; ++c) {
        std::string dir =
            root + "/D" + std::to_string(a) + "/E" + std::to_string(b) + "/F" + std::to_string(c);
        fs::create_directories(dir);
        for (int f = 0; f < 10; ++f, ++count) {
          const char* extension = count % 30 == 0 ? ".DWG" : count % 30 == 15 ? ".SLD" : ".TXT";
          std::ofstream(dir + "/N" + std::to_string(f) + extension) << "x";
        }
      }
    }
  }
  std::ofstream(root + "/.complete") << count;
  // An archive is a tree nobody writes to: its folders' time stamps are
  // seconds old (a folder changed within the stamps' grain is read again
  // at every search), whether the tree was made a moment ago or not.
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  return root;
}

void BootOnTree(const std::string& root) {
  pc::Settings settings;
  settings.start_dir = root;
  settings.program_dir = root;
  settings.drives = "C=" + root;
  // The large tree needs more than the 450 KB a DOS program would have.
  settings.free_memory = 64u << 20;
  pc::testing::BootTestMachine(settings);
  pc::dos::InitDrives(settings);
  ResetProgramState();
  FileList.FileSpec = FileFilter::kBoth;
}

// The shell's scan as a shell cycle starts it; the directories in the tree.
int Scan() {
  NewTreeRoot();
  ScanDirectory("C:", false);
  DrawTreeConnectors();
  int nodes = 0;
  for (DirNode* n = Tree.root; n != nullptr; n = n->next) ++nodes;
  FreeTree();
  return nodes;
}

void ScanTree(benchmark::State& state) {
  std::string root = GeneratedTree(int(state.range(0)));
  BootOnTree(root);
  int nodes = 0;
  for (auto _ : state) nodes = Scan();
  state.counters["directories"] = nodes;
  pc::dos::ResetDrives();
}
BENCHMARK(ScanTree)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(3);

void FirstScanTree(benchmark::State& state) {
  std::string root = GeneratedTree(int(state.range(0)));
  int nodes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    BootOnTree(root);
    state.ResumeTiming();
    nodes = Scan();
    state.PauseTiming();
    pc::dos::ResetDrives();
    state.ResumeTiming();
  }
  state.counters["directories"] = nodes;
}
BENCHMARK(FirstScanTree)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(3);

// The processor time of the children waited for so far.
double ChildrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// Timed as processor time, as the scan is: find's own (the shell that
// starts it costs a little more).
void FindTree(benchmark::State& state) {
  std::string root = GeneratedTree(int(state.range(0)));
  std::string command = "find '" + root + "' > /dev/null";
  for (auto _ : state) {
    const double before = ChildrenCpuSeconds();
    if (std::system(command.c_str()) != 0) state.SkipWithError("find failed");
    state.SetIterationTime(ChildrenCpuSeconds() - before);
  }
}
BENCHMARK(FindTree)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace
