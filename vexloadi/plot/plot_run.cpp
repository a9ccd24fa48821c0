/*
 * Plots the current viewport by drawing it again into a temporary file and running a separate plot
 * program. PlotRun sets the order: the program runs with INIT, its settings are read,
 * PlotTransform enlarges the viewport to the paper and turns the line output to the file, the
 * picture is drawn, and the program runs again with PLOT. Plot and the current viewport are
 * changed in place, so SaveViewer comes before these steps and RestoreViewer after them.
 */
#include "vexloadi/plot/plot_run.h"

#include "common/program_file.h"
#include "pc/pc.h"
#include "vexloadi/devices/display.h"
#include "vexloadi/drawing/drawing.h"
#include "vexloadi/drawing/entity_walk.h"
#include "vexloadi/drawing/frames.h"
#include "vexloadi/drawing/read_buffers.h"
#include "vexloadi/plot/plot_writer.h"
#include "vexloadi/reactions.h"
#include "vexloadi/shell/paths.h"
#include "vexloadi/shell/shell.h"
#include "vexloadi/viewer/input.h"
#include "vexloadi/viewer/layout.h"
#include "vexloadi/viewer/menu.h"
#include "vexloadi/viewer/slide.h"
#include "vexloadi/viewer/viewer.h"
#include "vexloadi/viewer/viewer_state.h"

namespace vexloadi {
namespace {

constexpr int kProgramPathBytes = 128;
constexpr int kDrawingPathBytes = kPathBytes;
// The Epson's rows are 72 to the inch, its columns 120: the header and the
// vectors count rows in columns' dots.
constexpr double kEpsonRowFactor = 1.6666;

// The flag lets RestoreViewer call this again after PlotRun has closed the file itself, without
// closing a handle twice.
void CloseThePlotFile() {
  if (!Plot.file_open) return;
  pc::dos::Close(Plot.file);
  Plot.file_open = false;
}

// Takes what PlotTransform overwrites, so it has to run before it; the initial scales and offsets
// are not touched there.
void SaveViewer() {
  const Viewport& v = CurrentViewport();
  Plot.saved_rect[0] = v.x0;
  Plot.saved_rect[1] = v.y0;
  Plot.saved_rect[2] = v.x1;
  Plot.saved_rect[3] = v.y1;
  Plot.saved_scale_x = v.scale_x;
  Plot.saved_scale_y = v.scale_y;
  Plot.saved_offset_x = v.offset_x;
  Plot.saved_offset_y = v.offset_y;
  Plot.saved_line_output = Display.LineOutput;
}

void RestoreViewer() {
  CloseThePlotFile();
  FreePlotBuffer();
  GoGraphics();
  FreeInsertFrames();
  ResetInsertFrames();
  // Put back before RedrawAll, or the screen's lines would go on to PlotWriter, whose file is
  // closed by now.
  Display.LineOutput = Plot.saved_line_output;
  ShowMenuBar();
  SetPointerBounds(Viewer.pointer_bounds[2], Viewer.pointer_bounds[3], false);
  Viewport& v = CurrentViewport();
  v.x0 = Plot.saved_rect[0];
  v.y0 = Plot.saved_rect[1];
  v.x1 = Plot.saved_rect[2];
  v.y1 = Plot.saved_rect[3];
  v.scale_x = Plot.saved_scale_x;
  v.scale_y = Plot.saved_scale_y;
  v.offset_x = Plot.saved_offset_x;
  v.offset_y = Plot.saved_offset_y;
  FrameAll();
  RedrawAll();
}

void DrawForPlot(ViewerMode mode, int32_t block_start) {
  FreeInsertFrames();
  ResetInsertFrames();
  if (mode == ViewerMode::kSlide) {
    DrawSlide();
  } else if (mode == ViewerMode::kDrawing) {
    WalkEntities(Drawing.header.entity_start, WalkMode::kDrawing, 0, 0);
  } else {
    // The frame the block view draws the block with.
    const DrawingHeader& h = Drawing.header;
    PushInsertFrame((h.extents_min.x + h.extents_max.x) / 2,
                    (h.extents_min.y + h.extents_max.y) / 2,
                    (h.extents_min.z + h.extents_max.z) / 2, 1.0, 1.0, 1.0, 0.0);
    WalkEntities(block_start, WalkMode::kBlockDefinition, 0, 0);
  }
}

// From here on "x" is the printer's rows. The record is packed: its fields
// are swapped through copies, never through references.
void SwapLandscapePairs(PlotSettings& s) {
  const int16_t unused = s.unused_60, width = s.width_dots, origin = s.origin_x_dots;
  const double scale = s.scale_x;
  s.unused_60 = s.unused_62;
  s.unused_62 = unused;
  s.width_dots = s.height_dots;
  s.height_dots = width;
  s.scale_x = s.scale_y;
  s.scale_y = scale;
  s.origin_x_dots = s.origin_y_dots;
  s.origin_y_dots = origin;
}

}  // namespace

void PlotRun(ViewerMode mode, int32_t block_start) {
  // Created before the viewer is touched, so a failure can return without RestoreViewer.
  if (pc::dos::Create("$PF.TMP", 0, &Plot.file) != pc::dos::kOk) {
    ReportError("No more file handles available");
    return;
  }
  Plot.file_open = true;
  SaveViewer();
  GoText();
  if (StartPlotProgram("INIT") && ReadPlotSettings()) {
    PlotTransform();
    DrawForPlot(mode, block_start);
    FlushPlotBuffer();
    CloseThePlotFile();
    FreePlotBuffer();
    // Any key waiting here counts as a cancel, even one pressed as the drawing ended; the PLOT run
    // is then left out.
    if (pc::bios::KeyWaiting()) {
      // The user stopped the drawing with a key.
      FlushKeys();
      ReportError("Plot Cancelled");
    } else {
      // The read buffers are given up while the plot program runs, to leave it memory, and set up
      // again once it has ended.
      if (mode != ViewerMode::kSlide) FreeReadBuffers();
      StartPlotProgram("PLOT");
      FlushKeys();
      if (mode != ViewerMode::kSlide) SetupReadBuffers();
    }
  }
  RestoreViewer();
}

// True only when the program was found, started, ended normally and returned something other than
// kPlotProgramTerminated. PlotRun needs this for INIT and ignores it for PLOT.
bool StartPlotProgram(const char* argument) {
  char* program = static_cast<char*>(pc::dos::Alloc(kProgramPathBytes));
  char* drawing = static_cast<char*>(pc::dos::Alloc(kDrawingPathBytes));
  if (program == nullptr || drawing == nullptr) FatalOutOfMemory();
  bool result = false;
  uint16_t handle = 0;
  bool found = FileBesideProgram(pc::dos::ProgramPath(), "VEXLO2.OVL", program, kProgramPathBytes);
  BuildDirPath(drawing, CurrentViewport().file_name, 1);
  if (!found || pc::dos::Open(program, pc::dos::kOpenRead, &handle) != pc::dos::kOk) {
    ReportError("Printer plot option not installed");
  } else {
    pc::dos::Close(handle);
    const char* argv[] = {program, argument, drawing, nullptr};
    pc::dos::Termination termination = pc::dos::kTerminatedNormally;
    int code = pc::dos::SpawnWait(program, argv, nullptr, &termination);
    if (code == -1) {
      ReportError("Insufficient memory to run printer plot");
    } else if (termination != pc::dos::kTerminatedNormally) {
      // It crashed: what it left behind is no plot.
      ReportError("The printer plot program ended abnormally");
    } else {
      result = code != kPlotProgramTerminated;
    }
  }
  pc::dos::Free(drawing);
  pc::dos::Free(program);
  return result;
}

bool ReadPlotSettings() {
  char* path = static_cast<char*>(pc::dos::Alloc(kProgramPathBytes));
  if (path == nullptr) FatalOutOfMemory();
  uint16_t handle = 0;
  bool opened = FileBesideProgram(pc::dos::ProgramPath(), "VEXLO-A.CFG", path, kProgramPathBytes) &&
                pc::dos::Open(path, pc::dos::kOpenRead, &handle) == pc::dos::kOk;
  pc::dos::Free(path);
  if (!opened) {
    ReportError("Error opening config file");
    return false;
  }
  uint8_t raw[sizeof(PlotSettings)] = {};
  uint16_t done = 0;
  pc::dos::Read(handle, raw, sizeof raw, &done);
  pc::dos::Close(handle);
  PlotSettings& s = Plot.settings;
  PlotSettingsFromBytes(raw, done, &s);
  // The plot area is divided by: settings the plot program would not have
  // saved make no plot.
  if (done < kPlotSettingsNeeded || PlotSettingsProblem(s) != nullptr || s.width_dots < 3 ||
      s.height_dots < 3) {
    ReportError("Invalid config file");
    return false;
  }
  if (s.orientation == kLandscape) SwapLandscapePairs(s);
  return true;
}

void PlotTransform() {
  Viewport& v = CurrentViewport();
  PlotSettings& s = Plot.settings;
  const double w = s.width_dots, h = s.height_dots;
  // A viewport is never empty; held to a dot so that nothing divides by 0.
  const int32_t dx = v.x1 - v.x0 > 0 ? v.x1 - v.x0 : 1;
  const int32_t dy = v.y1 - v.y0 > 0 ? v.y1 - v.y0 : 1;
  const double fx = (w - 2) / dx, fy = (h - 2) / dy;
  PlotState::SlideAspect& slide_aspect = Plot.slide_aspect;
  slide_aspect = PlotState::SlideAspect{};
  if (v.file_type == FileKind::kSlide) {
    double q = v.scale_x / v.scale_y;
    slide_aspect.slide = true;
    if (q >= 1.0)
      slide_aspect.qy = q;
    else
      slide_aspect.qx = q;
  }
  double f = 0.0;
  int32_t x1 = v.x1, y1 = v.y1;
  // The smaller factor fits both ways. A viewport of 600 by 300 dots on 962 by 1202 has fx 1.6 and
  // fy 4: x1 grows by 362 and y1 by 181, which gives 962 by 481 and keeps the shape.
  if (fx < fy) {
    f = fx;
    x1 += TruncToInt32(w - dx);
    y1 += TruncToInt32((w - dx) * dy / dx);
  } else {
    f = fy;
    y1 += TruncToInt32(h - dy);
    x1 += TruncToInt32((h - dy) * dx / dy);
  }
  // Summed in 32 bits first, since a corner plus the paper's dots can pass the 16-bit fields.
  v.x1 = HoldToInt16(x1);
  v.y1 = HoldToInt16(y1);
  v.scale_x *= f;
  v.scale_y *= f;
  // Scales about the lower-left corner, which stays put. With x0 10, offset 40 and f 2 the offset
  // becomes 90: a point at dot 30, 20 from the edge, moves to 50, 40 from it.
  v.offset_x = TruncToInt32((double(v.offset_x) + v.x0) * f - v.x0);
  v.offset_y = TruncToInt32((double(v.offset_y) + v.y0) * f - v.y0);
  // Stretches the axis with the smaller scale until a unit is as long both ways: scales 2 and 1.6
  // give ay 1.25, and 480 dots of height count as 600.
  double ax = 1.0, ay = 1.0;
  if (v.scale_y < v.scale_x)
    ay = v.scale_x / v.scale_y;
  else
    ax = v.scale_y / v.scale_x;
  int16_t ny = TruncToInt16((v.y1 - v.y0) * ay), nx = TruncToInt16((v.x1 - v.x0) * ax);
  // Rows come first: x in landscape, y otherwise.
  PlotFileHeader header =
      s.orientation == kLandscape ? PlotFileHeader{nx, ny} : PlotFileHeader{ny, nx};
  uint16_t done = 0;
  // DOS reports a full disk as a successful write of fewer bytes, so the count is tested too.
  if (pc::dos::Write(Plot.file, &header, sizeof header, &done) != pc::dos::kOk ||
      done != sizeof header) {
    ReportError("Fatal Error: Disk full");
    pc::dos::Exit(kPlotDiskFullExitCode);
  }
  // Set after the header is written, so that the header stays first in the file.
  Display.LineOutput = PlotWriter;
  AllocatePlotBuffer();
  if (v.scale_y < v.scale_x)
    s.scale_y *= ay;
  else
    s.scale_x *= ax;
  if (slide_aspect.slide) {
    s.scale_x *= slide_aspect.qx;
    s.scale_y *= slide_aspect.qy;
  }
  // The row axis is x in landscape and y otherwise; a scale of 1 becomes about 0.6 there.
  if (s.printer == kPlotEpson) {
    if (s.orientation == kLandscape)
      s.scale_x /= kEpsonRowFactor;
    else
      s.scale_y /= kEpsonRowFactor;
  }
}

}  // namespace vexloadi
