// Where the graphics area lies on the screen: device y (up from the bottom
// of the graphics area) against screen layout y (down from the top, below
// the menu bar row and the rows left to AutoCAD), and a viewport's
// rectangle cleared on the screen.
#pragma once

#include "pc/pc.h"

namespace vexloadi {

// Height of the screen layout above device y 0: a device y becomes the
// layout y LayoutHeight() - y.
int LayoutHeight();

// Clears viewport index's rectangle on the screen; with one viewport in use
// the whole graphics area.
void ClearViewport(int index);

}  // namespace vexloadi
