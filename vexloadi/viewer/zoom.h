// Zooming and panning the current viewport, and maximizing it. The fit
// itself is drawing/fit.h (FitView) and geometry/viewports.h (FitExtents).
#pragma once

#include "pc/pc.h"

namespace vexloadi {

// Magnifies the window between two device points to the viewport; false
// when the window has no area or would magnify too far.
bool ZoomWindow(int32_t xa, int32_t ya, int32_t xb, int32_t yb);
// Shows the drawing's stored view in the current viewport.
void ZoomStoredView();
// Back to the scales and offsets of the last fit.
void ZoomInitial();
// Moves the picked device point to the middle of the viewport.
void PanTo(int32_t x, int32_t y);
// Halves the scales about the middle of the viewport.
void ZoomOut();
// F5: the current viewport fills the graphics area, or goes back to its
// place; either way it is fitted afresh.
void ToggleMaximize();

}  // namespace vexloadi
