// The plot vector file "$PF.TMP" as the viewer writes it: during a plot the
// LineOutput hook is PlotWriter, which clips each vector to the current
// viewport, turns it into printer dots and buffers it for the file.
#pragma once

#include "common/plot_records.h"
#include "pc/pc.h"
#include "vexloadi/devices/display.h"

namespace vexloadi {

constexpr int kPlotDiskFullExitCode = 255;
// At most one block of 8 KB goes to the file at a time.
constexpr uint32_t kPlotBufferBytes = 8192;

struct PlotState {
  // The settings as the plot run has prepared them: in landscape the pairs
  // swapped, the scales corrected (only scale x and y and the origin in
  // dots are the writer's).
  PlotSettings settings;
  // The vectors not yet written, and the open plot file.
  PlotRecord* PlotBuffer = nullptr;
  int buffer_capacity = 0;  // records
  int buffer_count = 0;
  uint16_t file = 0;
  bool file_open = false;
  // What the run puts back afterwards: the current viewport's rectangle,
  // scales and offsets, and the line output.
  int16_t saved_rect[4] = {0, 0, 0, 0};
  double saved_scale_x = 1.0, saved_scale_y = 1.0;
  int32_t saved_offset_x = 0, saved_offset_y = 0;
  LineOutputRoutine saved_line_output = nullptr;
  // A slide's correction for a display with pixels that are not square,
  // remembered from the fit for the scales (1 for a drawing).
  struct SlideAspect {
    double qx = 1.0, qy = 1.0;
    bool slide = false;
  } slide_aspect;

  // Back to the state before the first plot (tests).
  void Reset() { *this = PlotState{}; }
};

extern PlotState Plot;

// Allocates the zero-filled buffer: the free memory, at most 8 KB, in whole
// records; less than one record is the fatal out-of-memory stop.
void AllocatePlotBuffer();
void FreePlotBuffer();

// The LineOutput routine of a plot: device dots in, the colour ignored.
void PlotWriter(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t colour);
// Writes the buffered records with one write and empties the buffer. A short
// write is a full disk: "Fatal Error: Disk full", exit code 255.
void FlushPlotBuffer();

}  // namespace vexloadi
