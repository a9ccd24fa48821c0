// Fitting the open file's extents (a drawing's, or a slide's as its opening
// sets them) into the current viewport, seen from a view direction.
#pragma once

#include "pc/pc.h"

namespace vexloadi {

// Sets the current viewport's view direction and fits the extents into it;
// zoom and pan start afresh. A direction without length is the plan view.
void FitView(double dx, double dy, double dz);

}  // namespace vexloadi
