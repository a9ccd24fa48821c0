// PLOT in the viewer: the plot program reviews the settings, the current
// viewport is drawn once more into the plot vector file with a transform
// fitted to the plot area, the plot program prints it, and the viewer's
// screen comes back as it was.
#pragma once

#include "pc/pc.h"
#include "vexloadi/viewer/mode.h"

namespace vexloadi {

// The plot program's exit code for "no plot": the user left its settings,
// or it stopped with its own message.
constexpr int kPlotProgramTerminated = 251;

// Plots what the viewer shows in mode: a slide, a drawing, or in block view
// the block whose entities start at file offset block_start.
void PlotRun(ViewerMode mode, int32_t block_start);
// Runs VEXLO2.OVL from the program's directory with "INIT" or "PLOT" and
// the path of the current viewport's file; false when no plot is to be made.
bool StartPlotProgram(const char* argument);
// Reads VEXLO-A.CFG from beside the program; in landscape the pairs are
// swapped so that "x" is the printer's rows from here on.
bool ReadPlotSettings();
// Fits the current viewport to the plot area, writes the plot file header,
// installs the plot writer and corrects the settings' scales.
void PlotTransform();

}  // namespace vexloadi
