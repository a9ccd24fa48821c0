#include "common/clip.h"

namespace {

// The point on the line where one coordinate reaches a bound:
// along * delta / span + base, the quotient truncated toward zero.
// |along| <= |span| wherever the clipper calls this, so the result lies
// between the two ends and fits in 32 bits. The product of two 33-bit
// differences can exceed 63 bits, so it is formed from the magnitudes.
int32_t Interpolate(int64_t along, int64_t delta, int64_t span, int32_t base) {
  const bool negative = ((along < 0) != (delta < 0)) != (span < 0);
  const uint64_t magnitude_along = along < 0 ? uint64_t(-along) : uint64_t(along);
  const uint64_t magnitude_delta = delta < 0 ? uint64_t(-delta) : uint64_t(delta);
  const uint64_t magnitude_span = span < 0 ? uint64_t(-span) : uint64_t(span);
  const uint64_t quotient = magnitude_along * magnitude_delta / magnitude_span;
  const int64_t offset = negative ? -int64_t(quotient) : int64_t(quotient);
  return int32_t(offset + base);
}

}  // namespace

int ClipLine(const ClipRectangle& clip, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) {
  const int32_t xmin = clip.xmin;
  const int32_t ymin = clip.ymin;
  const int32_t xmax = clip.xmax;
  const int32_t ymax = clip.ymax;
  // An unused viewport has an inverted rectangle. Nothing is inside it, and
  // cutting at both of its edges would divide by zero.
  if (xmin > xmax || ymin > ymax) return 0;

  if (x1 > x2) {
    const int32_t tx = x1;
    x1 = x2;
    x2 = tx;
    const int32_t ty = y1;
    y1 = y2;
    y2 = ty;
  }
  if (x1 > xmax) return 0;
  if (x2 < xmin) return 0;

  // Differences are taken in 64 bits: ends far apart overflow 32.
  if (x1 < xmin) {
    y1 = Interpolate(int64_t(xmin) - x2, int64_t(y1) - y2, int64_t(x1) - x2, y2);
    x1 = xmin;
  }
  if (x2 > xmax) {
    y2 = Interpolate(int64_t(xmax) - x2, int64_t(y1) - y2, int64_t(x1) - x2, y2);
    x2 = xmax;
  }

  if (y1 < ymin) {
    if (y2 < ymin) return 0;
    x1 = Interpolate(int64_t(ymin) - y2, int64_t(x1) - x2, int64_t(y1) - y2, x2);
    y1 = ymin;
  } else if (y1 > ymax) {
    if (y2 > ymax) return 0;
    x1 = Interpolate(int64_t(ymax) - y2, int64_t(x1) - x2, int64_t(y1) - y2, x2);
    y1 = ymax;
  }

  if (y2 < ymin) {
    x2 = Interpolate(int64_t(ymin) - y2, int64_t(x1) - x2, int64_t(y1) - y2, x2);
    y2 = ymin;
  } else if (y2 > ymax) {
    x2 = Interpolate(int64_t(ymax) - y2, int64_t(x1) - x2, int64_t(y1) - y2, x2);
    y2 = ymax;
  }
  return 1;
}
