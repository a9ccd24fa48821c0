/*
 * Turns the viewer's line output into printer dots: PlotWriter clips each vector to the current
 * viewport, scales it and stores a record in the buffer held by Plot. FlushPlotBuffer empties a
 * full buffer into the open plot file. AllocatePlotBuffer has to run before the first vector, and
 * the last records need a flush before FreePlotBuffer, which drops them.
 */
#include "vexloadi/plot/plot_writer.h"

#include "common/clip.h"
#include "pc/pc.h"
#include "vexloadi/geometry/viewports.h"
#include "vexloadi/reactions.h"

namespace vexloadi {

PlotState Plot;

void AllocatePlotBuffer() {
  uint32_t bytes = pc::dos::CoreFreeMemory();
  if (bytes > kPlotBufferBytes) bytes = kPlotBufferBytes;
  int capacity = int(bytes / sizeof(PlotRecord));
  void* buffer =
      capacity > 0 ? pc::dos::AllocZeroed(size_t(capacity), sizeof(PlotRecord)) : nullptr;
  if (buffer == nullptr) FatalOutOfMemory();
  Plot.PlotBuffer = static_cast<PlotRecord*>(buffer);
  Plot.buffer_capacity = capacity;
  Plot.buffer_count = 0;
}

void FreePlotBuffer() {
  pc::dos::Free(Plot.PlotBuffer);
  Plot.PlotBuffer = nullptr;
  Plot.buffer_capacity = 0;
  Plot.buffer_count = 0;
}

void PlotWriter(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t /*colour*/) {
  const Viewport& v = CurrentViewport();
  const ClipRectangle clip{v.x0, v.y0, v.x1, v.y1};
  if ((RegionCode(clip, x1, y1) & RegionCode(clip, x2, y2)) != 0) return;
  if (ClipLine(clip, x1, y1, x2, y2) == 0) return;
  if (Plot.buffer_count >= Plot.buffer_capacity) FlushPlotBuffer();
  // After FreePlotBuffer the capacity is 0, and a vector that still arrives is dropped.
  if (Plot.buffer_capacity == 0) return;
  const PlotSettings& s = Plot.settings;
  // Rows are counted down from the viewport's top edge.
  // A scale at the end of the 32-bit range plus the origin is held there.
  auto held = [](int32_t dots, int16_t origin) {
    return HoldToInt16(TruncToInt32(double(dots) + origin));
  };
  auto across = [&](int32_t x) {
    return held(TruncToInt32((x - v.x0) * s.scale_x), s.origin_x_dots);
  };
  auto down = [&](int32_t y) {
    // With a top edge of 199, scale 2 and origin 5, y = 189 gives 10 * 2 + 5 = row 25.
    return held(TruncToInt32((v.y1 - y) * s.scale_y), s.origin_y_dots);
  };
  Plot.PlotBuffer[Plot.buffer_count++] = PlotRecord{across(x1), down(y1), across(x2), down(y2)};
}

void FlushPlotBuffer() {
  uint32_t bytes = uint32_t(Plot.buffer_count) * sizeof(PlotRecord);
  if (bytes == 0) return;
  uint16_t done = 0;
  uint16_t error = pc::dos::Write(Plot.file, Plot.PlotBuffer, uint16_t(bytes), &done);
  // DOS reports a full disk as a short count without an error, so both are tested.
  if (error != pc::dos::kOk || done < bytes) {
    ReportError("Fatal Error: Disk full");
    pc::dos::Exit(kPlotDiskFullExitCode);
  }
  Plot.buffer_count = 0;
}

}  // namespace vexloadi
