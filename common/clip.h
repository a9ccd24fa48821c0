// Clipping of vectors to a rectangle in integer device dots. The display, the
// plot file writer and the plot program's rasteriser all clip this way.
//
// Callers compute RegionCode of both ends, drop the line when the two codes
// share a bit, and otherwise draw it only if ClipLine returns 1.
#pragma once

#include "pc/pc.h"

// The rectangle lines are clipped to; the bounds are inclusive. Each caller
// hands its own to every call: the viewer its current viewport as it is at
// that line, the plot program its band.
struct ClipRectangle {
  int16_t xmin = 0;
  int16_t ymin = 0;
  int16_t xmax = 0;
  int16_t ymax = 0;
};

// Outcode bits of a point against a clip rectangle.
constexpr uint16_t kClipLeft = 1;   // x < xmin
constexpr uint16_t kClipRight = 2;  // x > xmax
constexpr uint16_t kClipBelow = 4;  // y < ymin
constexpr uint16_t kClipAbove = 8;  // y > ymax

inline uint16_t RegionCode(const ClipRectangle& clip, int32_t x, int32_t y) {
  uint16_t code = 0;
  if (x < clip.xmin) {
    code |= kClipLeft;
  } else if (x > clip.xmax) {
    code |= kClipRight;
  }
  if (y < clip.ymin) {
    code |= kClipBelow;
  } else if (y > clip.ymax) {
    code |= kClipAbove;
  }
  return code;
}

// Cuts the line to the rectangle in place and returns 1 when some of it is
// inside, 0 when none is (the ends may have been changed then). The ends
// come back ordered so that x1 <= x2.
int ClipLine(const ClipRectangle& clip, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2);
