/*
 * Blanks one viewport's box by subtracting its device y values from a layout height computed
 * afresh on each call.
 */
#include "vexloadi/devices/screen_layout.h"

#include "pc/pc.h"
#include "vexloadi/devices/display.h"
#include "vexloadi/geometry/viewports.h"

namespace vexloadi {

int LayoutHeight() {
  const Kinit& k = Display.kinit;
  return Viewports.graphics_height + k.pnuybpc + Display.AcadTopRows * k.pnuybpc;
}

void ClearViewport(int index) {
  if (Viewports.count <= 1) {
    ClearGraphics();
    return;
  }
  const Viewport& v = Viewports.list[index];
  const int ht = LayoutHeight();
  // Subtracting swaps the edges, so y1 comes first: with ht 400, y 0 to 150 becomes 250 to 400.
  FillBox(v.x0, ht - v.y1, v.x1, ht - v.y0, 0);
}

}  // namespace vexloadi
