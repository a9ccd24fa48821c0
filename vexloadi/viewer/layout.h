// The eight viewport layouts, the layout dialog, and the frames that mark
// the viewports on the screen.
#pragma once

#include "pc/pc.h"

namespace vexloadi {

// Each layout: four rectangles a, b, c, d in halves of the graphics area,
// lower-left (a, b) to upper-right (c, d); four zeros: no viewport.
extern const uint8_t ViewLayout[8][4][4];

// The number of viewports of layout 1 to 8.
int LayoutViewportCount(int layout);

void SetLayout(int layout);
// The dialog behind VPORTS; firstEntry when the viewer starts with several
// files.
void SelectLayout(int firstEntry);
void ApplyLayout();
void FrameAll();
// The colours of the current viewport's frame: drawn, and taken away.
constexpr int16_t kFrameOn = 7;
constexpr int16_t kFrameOff = 0;
void FrameViewport(int16_t colour);

}  // namespace vexloadi
