// The viewpoint dialog (CAMERA): the view direction by longitude and
// latitude, typed or chosen with nine preset buttons.
#pragma once

#include "vexloadi/devices/rect.h"

namespace vexloadi {

// True when the direction changed (the viewport is then fitted afresh).
bool CameraDialog();
// Reads a number of degrees typed into the box; value is the angle in
// radians, and what comes back, in degrees, is that angle when nothing
// usable was typed.
double EnterNumber(const Rect& box, double value);
// The angle (radians) in degrees in the box.
void ShowAngle(const Rect& box, double value);

}  // namespace vexloadi
