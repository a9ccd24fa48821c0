/*
 * Puts the global records of the program back to their default values by calling Reset on one
 * after the other, so that code run afterwards finds no settings, tree or lists of an earlier run.
 */
#include "vexloadi/startup/program_state.h"

#include "vexloadi/devices/display.h"
#include "vexloadi/devices/pointer.h"
#include "vexloadi/drawing/drawing.h"
#include "vexloadi/drawing/entity_walk.h"
#include "vexloadi/drawing/frames.h"
#include "vexloadi/drawing/read_buffers.h"
#include "vexloadi/geometry/angles.h"
#include "vexloadi/geometry/view.h"
#include "vexloadi/geometry/viewports.h"
#include "vexloadi/plot/plot_writer.h"
#include "vexloadi/shell/file_list.h"
#include "vexloadi/shell/shell.h"
#include "vexloadi/shell/tree.h"
#include "vexloadi/startup/settings.h"
#include "vexloadi/viewer/lists.h"
#include "vexloadi/viewer/slide.h"
#include "vexloadi/viewer/viewer_state.h"

namespace vexloadi {

void ResetProgramState() {
  // For Startup and Tree, Reset assigns a default record over the old one: StartDirectory and the
  // node pointers simply become null, so in a live session their memory would be lost.
  Startup.Reset();
  Shell.Reset();
  Tree.Reset();
  FileList.Reset();
  Pointer.Reset();
  Display.Reset();
  Drawing.Reset();
  Buffers.Reset();
  Entity.Reset();
  Walk.Reset();
  Frames.Reset();
  CurrentView.Reset();
  Angles.Reset();
  Viewports.Reset();
  Viewer.Reset();
  Lists.Reset();
  Slide.Reset();
  Plot.Reset();
}

}  // namespace vexloadi
