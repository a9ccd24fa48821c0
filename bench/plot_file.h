// The plot vector file of the plot rows: segments of up to 300 dots (a
// drawing's lines, arcs in pieces, text strokes) all over the page, the same
// for every row and every run.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "common/plot_records.h"

namespace vexlo_bench {

constexpr int kPlotVectors = 100000;

inline std::vector<uint8_t> GeneratedPlotFile(int feed_extent, int cross_extent) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> along(0, feed_extent - 1), across(0, cross_extent - 1),
      step(-300, 300);
  std::vector<PlotRecord> records(kPlotVectors);
  for (PlotRecord& r : records) {
    r.x1 = int16_t(across(random));
    r.y1 = int16_t(along(random));
    r.x2 = int16_t(std::clamp(r.x1 + step(random), 0, cross_extent - 1));
    r.y2 = int16_t(std::clamp(r.y1 + step(random), 0, feed_extent - 1));
  }
  const PlotFileHeader header{int16_t(feed_extent), int16_t(cross_extent)};
  std::vector<uint8_t> bytes(sizeof header + records.size() * sizeof(PlotRecord));
  std::memcpy(bytes.data(), &header, sizeof header);
  std::memcpy(bytes.data() + sizeof header, records.data(), records.size() * sizeof(PlotRecord));
  return bytes;
}

}  // namespace vexlo_bench
