// How fast the plot program turns a plot vector file into printer data: a
// generated plot of 100,000 vectors on letter paper (8 x 10 inches), all
// phases, for the LaserJet at 300 dpi and the Epson at 120 x 72, into an
// output file. Reports the bytes of printer data.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "pc/core/testing.h"
#include "pc/dos/drives.h"
#include "pc/dos/files.h"
#include "vexlo2/vexlo2.h"

namespace {

constexpr int kVectors = 100000;

// Drive C on a scratch folder holding $PF.TMP: segments of up to 300 dots
// (a drawing's lines, arcs in pieces, text strokes) all over the page.
void Prepare(int feed_extent, int cross_extent) {
  static std::string folder;
  if (folder.empty()) {
    char pattern[] = "/tmp/vexlo-plot-bench-XXXXXX";
    folder = mkdtemp(pattern);
  }
  pc::Settings settings;
  settings.start_dir = folder;
  settings.program_dir = folder;
  settings.mouse = "none";
  pc::testing::BootTestMachine(settings);
  pc::dos::InitDrives(settings);
  std::mt19937 random(7);
  std::uniform_int_distribution<int> along(0, feed_extent - 1), across(0, cross_extent - 1),
      step(-300, 300);
  std::vector<PlotRecord> records(kVectors);
  for (PlotRecord& r : records) {
    r.x1 = int16_t(across(random));
    r.y1 = int16_t(along(random));
    r.x2 = int16_t(std::clamp(r.x1 + step(random), 0, cross_extent - 1));
    r.y2 = int16_t(std::clamp(r.y1 + step(random), 0, feed_extent - 1));
  }
  uint16_t handle = 0;
  pc::dos::Create("$PF.TMP", 0, &handle);
  PlotFileHeader header{int16_t(feed_extent), int16_t(cross_extent)};
  uint16_t done = 0;
  pc::dos::Write(handle, &header, sizeof header, &done);
  const auto* bytes = reinterpret_cast<const uint8_t*>(records.data());
  for (size_t at = 0; at < records.size() * sizeof(PlotRecord); at += 32768)
    pc::dos::Write(handle, bytes + at, 32768, &done);
  pc::dos::Close(handle);
}

// The PLOT run without its questions: settings in memory, output into a file.
uint32_t PlotOnce(const PlotSettings& settings) {
  vexlo2::ResetPlotState();
  vexlo2::Plot.settings = settings;
  vexlo2::Plot.plot_running = true;
  pc::dos::Create("PLOT.LST", 0, &vexlo2::Plot.output);
  vexlo2::Plot.output_open = true;
  if (settings.printer == kPlotLaserJet) vexlo2::SendLaserStart();
  vexlo2::Rasterise("$PF.TMP");
  vexlo2::SendEnd();
  uint32_t size = 0;
  vexlo2::CloseOutput();
  pc::dos::Free(vexlo2::Plot.BandBuffer);
  vexlo2::Plot.BandBuffer = nullptr;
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
  Prepare(3000, 2400);
  uint32_t bytes = 0;
  for (auto _ : state) bytes = PlotOnce(Letter(kPlotLaserJet));
  state.counters["printer_bytes"] = bytes;
  state.counters["phases"] = vexlo2::Plot.phase_count + 1;
  state.counters["vectors"] = kVectors;
}
BENCHMARK(BM_PlotLaserJet300)->Unit(benchmark::kMillisecond);

void BM_PlotEpson(benchmark::State& state) {
  // The Epson's feed extent counts dots of the horizontal pitch.
  Prepare(1200, 960);
  uint32_t bytes = 0;
  for (auto _ : state) bytes = PlotOnce(Letter(kPlotEpson));
  state.counters["printer_bytes"] = bytes;
  state.counters["phases"] = vexlo2::Plot.phase_count + 1;
  state.counters["vectors"] = kVectors;
}
BENCHMARK(BM_PlotEpson)->Unit(benchmark::kMillisecond);

}  // namespace
