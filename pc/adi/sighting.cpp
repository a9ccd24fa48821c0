// Where the program's pointer is, from the inverted lines it is drawn with.
#include <cstdlib>

#include "pc/adi/adi.h"
#include "pc/core/pointer.h"

namespace pc::adi {
namespace {

// Shorter lines are a cursor's arms cut at an edge, or a frame's ticks.
constexpr int kLongLine = 24;
// The software arrow's three lines.
constexpr int kArrowLines = 3;

}  // namespace

void PointerSighting::InvertedLine(int x1, int y1, int x2, int y2) {
  if (x1 == from_x_ && y1 == from_y_) {
    if (++lines_from_ == kArrowLines) ProgramPointerSeen(x1, y1);
  } else {
    from_x_ = x1;
    from_y_ = y1;
    lines_from_ = 1;
  }

  const int left = x1 < x2 ? x1 : x2, right = x1 < x2 ? x2 : x1;
  const int top = y1 < y2 ? y1 : y2, bottom = y1 < y2 ? y2 : y1;
  if (y1 == y2 && right - left >= kLongLine) {
    have_horizontal_ = true;
    h_x1_ = left;
    h_x2_ = right;
    h_y_ = y1;
    return;
  }
  if (x1 == x2 && bottom - top >= kLongLine && have_horizontal_ && left >= h_x1_ && left <= h_x2_ &&
      h_y_ >= top && h_y_ <= bottom) {
    // Lines that meet at their ends are a box (a window being dragged), not
    // a crosshair.
    const bool corner = (left == h_x1_ || left == h_x2_) && (h_y_ == top || h_y_ == bottom);
    if (!corner) ProgramPointerSeen(left, h_y_);
  }
  have_horizontal_ = false;
}

}  // namespace pc::adi
