// The viewer's two cursors, drawn with inverting vectors so that drawing
// one twice leaves the screen as it was: the crosshair across the current
// viewport, and the arrow (the display driver's own pointer when it has
// one, else three lines). Both stand at Pointer.cursor.CursorPosition.
#pragma once

#include "vexloadi/devices/pointer.h"

namespace vexloadi {

// A vector in colour -1 (inverting), not clipped.
void InvertLine(int x1, int y1, int x2, int y2);

// ShowCrosshair and ShowArrow do not look at their flag: called a second
// time they erase what the first call drew.
void ShowCrosshair();
void MoveCrosshair(int x, int y);
void HideCrosshair();

void ShowArrow();
void MoveArrow(int x, int y);
void HideArrow();

}  // namespace vexloadi
