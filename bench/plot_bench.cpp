// How fast the plot program turns a plot vector file into printer data: a
// generated plot of 100,000 vectors on letter paper (8 x 10 inches), all
// phases, for the LaserJet at 300 dpi and the Epson at 120 x 72, into an
// output file, and for the LaserJet on the printer (LPT1 into a host file),
// where every byte goes through DOS's printer output. Reports the bytes of
// printer data.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/plot_file.h"
#include "pc/core/testing.h"
#include "pc/dos/drives.h"
#include "pc/dos/files.h"
#include "vexlo2/vexlo2.h"

namespace {

// The scratch folder of drive C, removed when the benchmarks end.
class ScratchFolder {
 public:
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::string& Path() {
    if (path_.empty()) {
      char pattern[] = "/tmp/vexlo-plot-bench-XXXXXX";
      if (mkdtemp(pattern) != nullptr) path_ = pattern;
    }
    return path_;
  }

 private:
  std::string path_;
};

ScratchFolder& Scratch() {
  static ScratchFolder folder;
  return folder;
}

// Drive C on the scratch folder holding $PF.TMP; LPT1 into LPT1.PRN there.
bool Prepare(int feed_extent, int cross_extent) {
  const std::string& folder = Scratch().Path();
  if (folder.empty()) return false;
  pc::Settings settings;
  settings.start_dir = folder;
  settings.program_dir = folder;
  settings.mouse = "none";
  settings.lpt1 = "file:" + folder + "/LPT1.PRN";
  pc::testing::BootTestMachine(settings);
  pc::dos::InitDrives(settings);
  const std::vector<uint8_t> bytes = vexlo_bench::GeneratedPlotFile(feed_extent, cross_extent);
  uint16_t handle = 0;
  if (pc::dos::Create("$PF.TMP", 0, &handle) != pc::dos::kOk) return false;
  uint16_t done = 0;
  for (size_t at = 0; at < bytes.size(); at += 32768)
    pc::dos::Write(handle, bytes.data() + at, uint16_t(std::min<size_t>(32768, bytes.size() - at)),
                   &done);
  pc::dos::Close(handle);
  return true;
}

// The PLOT run without its questions: settings in memory, output into a
// file, or to the printer when the settings say so (the host file LPT1.PRN
// grows by a plot each run). Gives the plot's bytes.
uint32_t PlotOnce(const PlotSettings& settings) {
  vexlo2::ResetPlotState();
  vexlo2::Plot.settings = settings;
  vexlo2::Plot.plot_running = true;
  const bool to_file = settings.to_file != 0;
  if (to_file) {
    pc::dos::Create("PLOT.LST", 0, &vexlo2::Plot.output);
    vexlo2::Plot.output_open = true;
  }
  uint32_t before = 0;
  if (!to_file) {
    std::error_code ignored;
    before = uint32_t(std::filesystem::file_size(Scratch().Path() + "/LPT1.PRN", ignored));
    if (ignored) before = 0;
  }
  if (settings.printer == kPlotLaserJet) vexlo2::SendLaserStart();
  vexlo2::Rasterise("$PF.TMP");
  vexlo2::SendEnd();
  vexlo2::CloseOutput();
  pc::dos::Free(vexlo2::Plot.BandBuffer);
  vexlo2::Plot.BandBuffer = nullptr;
  if (!to_file) {
    vexlo2::WaitForPrinter();
    std::error_code ignored;
    return uint32_t(std::filesystem::file_size(Scratch().Path() + "/LPT1.PRN", ignored)) - before;
  }
  uint32_t size = 0;
  uint16_t handle = 0;
  pc::dos::Open("PLOT.LST", pc::dos::kOpenRead, &handle);
  pc::dos::Seek(handle, 0, pc::dos::kSeekEnd, &size);
  pc::dos::Close(handle);
  return size;
}

PlotSettings Letter(uint8_t printer) {
  PlotSettings s = vexlo2::InitialSettings();
  s.printer = printer;
  s.width = 8.0;
  s.height = 10.0;
  s.to_file = 1;
  if (printer == kPlotEpson) {
    s.resolution_x = 120;
    s.resolution_y = 72;
  }
  vexlo2::ComputeDerivedFields(s);
  return s;
}

void BM_PlotLaserJet300(benchmark::State& state) {
  if (!Prepare(3000, 2400)) {
    state.SkipWithError("no scratch folder for the plot file");
    return;
  }
  uint32_t bytes = 0;
  for (auto _ : state) bytes = PlotOnce(Letter(kPlotLaserJet));
  state.counters["printer_bytes"] = bytes;
  state.counters["phases"] = vexlo2::Plot.phase_count + 1;
  state.counters["vectors"] = vexlo_bench::kPlotVectors;
}
BENCHMARK(BM_PlotLaserJet300)->Unit(benchmark::kMillisecond);

void BM_PlotLaserJet300ToPrinter(benchmark::State& state) {
  if (!Prepare(3000, 2400)) {
    state.SkipWithError("no scratch folder for the plot file");
    return;
  }
  PlotSettings s = Letter(kPlotLaserJet);
  s.to_file = 0;
  uint32_t bytes = 0;
  for (auto _ : state) bytes = PlotOnce(s);
  state.counters["printer_bytes"] = bytes;
  state.counters["phases"] = vexlo2::Plot.phase_count + 1;
  state.counters["vectors"] = vexlo_bench::kPlotVectors;
}
BENCHMARK(BM_PlotLaserJet300ToPrinter)->Unit(benchmark::kMillisecond);

void BM_PlotEpson(benchmark::State& state) {
  // The Epson's feed extent counts dots of the horizontal pitch.
  if (!Prepare(1200, 960)) {
    state.SkipWithError("no scratch folder for the plot file");
    return;
  }
  uint32_t bytes = 0;
  for (auto _ : state) bytes = PlotOnce(Letter(kPlotEpson));
  state.counters["printer_bytes"] = bytes;
  state.counters["phases"] = vexlo2::Plot.phase_count + 1;
  state.counters["vectors"] = vexlo_bench::kPlotVectors;
}
BENCHMARK(BM_PlotEpson)->Unit(benchmark::kMillisecond);

}  // namespace
