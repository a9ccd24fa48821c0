// Points and rectangles of the menus, dialogs and cursors, in device dots or
// screen layout dots as the caller uses them.
#pragma once

#include "pc/pc.h"

namespace vexloadi {

struct Point {
  int16_t x = 0, y = 0;
};

// After SetRect, x0 <= x1 and y0 <= y1.
struct Rect {
  int16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

void SetPoint(Point* p, int x, int y);
// r = (min(x1, x2), min(y1, y2), max(x1, x2), max(y1, y2)).
void SetRect(Rect* r, int x1, int y1, int x2, int y2);
// 1 when p lies inside r, its edges included, else 0.
int PointInRect(const Point& p, const Rect& r);

}  // namespace vexloadi
