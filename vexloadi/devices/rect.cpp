/*
 * Stores coordinates cut to 16 bits and puts rectangle corners in order, so that the
 * edge-inclusive point test holds for whichever two opposite corners SetRect received.
 */
#include "vexloadi/devices/rect.h"

#include "pc/pc.h"

namespace vexloadi {

void SetPoint(Point* p, int x, int y) {
  p->x = int16_t(x);
  p->y = int16_t(y);
}

void SetRect(Rect* r, int x1, int y1, int x2, int y2) {
  r->x0 = int16_t(std::min(x1, x2));
  r->y0 = int16_t(std::min(y1, y2));
  r->x1 = int16_t(std::max(x1, x2));
  r->y1 = int16_t(std::max(y1, y2));
}

int PointInRect(const Point& p, const Rect& r) {
  return r.x0 <= p.x && p.x <= r.x1 && r.y0 <= p.y && p.y <= r.y1 ? 1 : 0;
}

}  // namespace vexloadi
