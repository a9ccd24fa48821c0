// Fitting a drawing to a viewport, zooming and panning.
#pragma once

#include <cstdint>

namespace vexloadi {

// Sets the current viewport's view direction and fits the drawing's
// extents into it.
void FitView(double dx, double dy, double dz);
// Fits the view-plane box (min x, min y) to (max x, max y) into the current
// viewport.
void FitExtents(double min_x, double min_y, double max_x, double max_y);
// Magnifies the window between two device points to the viewport; false
// when the window has no area or would magnify too far.
bool ZoomWindow(int32_t xa, int32_t ya, int32_t xb, int32_t yb);
// Shows the drawing's stored view in the current viewport.
void ZoomStoredView();
// Clears the current viewport's rectangle on the screen.
void ClearViewport(int index);

}  // namespace vexloadi
