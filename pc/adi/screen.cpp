// The driver's 8-bit framebuffer and the few ways of drawing into it.
#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "pc/adi/adi.h"
#include "pc/adi/font8x16.h"

namespace pc::adi {
namespace {

// Cuts the line down to the rectangle (Liang-Barsky); false when it misses.
bool ClipToRect(const Rect& r, int* x1, int* y1, int* x2, int* y2) {
  double t0 = 0.0, t1 = 1.0;
  double dx = *x2 - *x1, dy = *y2 - *y1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {double(*x1 - r.x1), double(r.x2 - *x1), double(*y1 - r.y1),
                       double(r.y2 - *y1)};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    double t = q[i] / p[i];
    if (p[i] < 0.0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  double ox = *x1, oy = *y1;
  auto at = [&](double t, int* x, int* y) {
    *x = std::clamp(int(std::lround(ox + t * dx)), r.x1, r.x2);
    *y = std::clamp(int(std::lround(oy + t * dy)), r.y1, r.y2);
  };
  at(t1, x2, y2);
  at(t0, x1, y1);
  return true;
}

}  // namespace

Rect Intersect(const Rect& a, const Rect& b) {
  if (a.Empty() || b.Empty()) return Rect{};
  Rect r{std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
  return r.Empty() ? Rect{} : r;
}

namespace {

// The size of a huge page on the hosts that have them.
constexpr size_t kHugePage = size_t(2) << 20;

}  // namespace

void Screen::Unmap::operator()(uint8_t* p) const {
  if (p != nullptr) munmap(p, length);
}

// The crosshair's upright line puts a dot in every 4 KB page of a screen
// 1,024 dots wide, so nearly every view touches the whole framebuffer. It is
// mapped on a huge-page boundary and offered to the host as huge pages: a
// fault or two where there would be hundreds. A host without them gives
// small pages, zeroed as they are first touched, as before.
void Screen::Reset(int width, int height) {
  pixels_.reset();
  width_ = width;
  height_ = height;
  const size_t bytes = size_t(width) * size_t(height);
  const size_t length = std::max(kHugePage, (bytes + kHugePage - 1) / kHugePage * kHugePage);
  void* mapped =
      mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  // Only the aligned stretch is kept.
  auto* const start = static_cast<uint8_t*>(mapped);
  auto* const aligned = reinterpret_cast<uint8_t*>(
      (reinterpret_cast<uintptr_t>(start) + kHugePage - 1) & ~uintptr_t(kHugePage - 1));
  if (aligned != start) munmap(start, size_t(aligned - start));
  const size_t tail = size_t(start + length + kHugePage - (aligned + length));
  if (tail != 0) munmap(aligned + length, tail);
  madvise(aligned, length, MADV_HUGEPAGE);
  pixels_ = std::unique_ptr<uint8_t[], Unmap>(aligned, Unmap{length});
  lines_ = false;
  drawn_ = Rect{};
}

void Screen::LineOfDots(int x1, int y1, int x2, int y2, Ink ink) {
  lines_ = true;
  // Lines within the screen are drawn exactly as given. Compared unsigned,
  // a coordinate left of or above the screen is as far off as one beyond
  // its right or bottom edge.
  const unsigned width = unsigned(width_), height = unsigned(height_);
  if ((unsigned(x1) >= width) | (unsigned(x2) >= width) | (unsigned(y1) >= height) |
      (unsigned(y2) >= height)) {
    LineOntoScreen(x1, y1, x2, y2, ink);
    return;
  }
  // Both ends are on the screen now, and so is every dot between them: the
  // dots are written straight into the rows.
  if (ink.invert) {
    DrawLine(x1, y1, x2, y2, [](uint8_t& dot) { dot ^= kInvertMask; });
  } else {
    const uint8_t index = ink.index;
    DrawLine(x1, y1, x2, y2, [index](uint8_t& dot) { dot = index; });
  }
}

void Screen::LineOntoScreen(int x1, int y1, int x2, int y2, Ink ink) {
  // Ends far off the screen are brought onto it first, so that a wild
  // coordinate costs no more than a line across the screen.
  if (!ClipToRect(Bounds(), &x1, &y1, &x2, &y2)) return;
  LineOfDots(x1, y1, x2, y2, ink);
}

template <typename Put>
void Screen::DrawLine(int x1, int y1, int x2, int y2, Put put) {
  const ptrdiff_t width = ptrdiff_t(width_);
  uint8_t* dot = pixels_.get() + ptrdiff_t(y1) * width + x1;
  // Bresenham, one error term for both axes. Along the longer axis every
  // step moves by one dot; along the other the error decides, without a
  // branch.
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const ptrdiff_t step_x = x1 < x2 ? 1 : -1;
  const ptrdiff_t step_y = y1 < y2 ? width : -width;
  int error = dx + dy;
  put(*dot);
  if (dx >= -dy) {
    for (int i = 0; i < dx; ++i) {
      const int twice = 2 * error;
      const int minor = -int(twice <= dx);  // all ones when y moves
      error += dy + (dx & minor);
      dot += step_x + (step_y & ptrdiff_t(minor));
      put(*dot);
    }
  } else {
    for (int i = 0; i < -dy; ++i) {
      const int twice = 2 * error;
      const int minor = -int(twice >= dy);  // all ones when x moves
      error += dx + (dy & minor);
      dot += step_y + (step_x & ptrdiff_t(minor));
      put(*dot);
    }
  }
}

void Screen::Fill(const Rect& r, Ink ink) {
  Rect c = Intersect(r, Bounds());
  if (c.Empty()) return;
  if (!ink.invert && ink.index == 0) {
    if (!lines_) {
      // Beyond what was drawn the dots are 0 already; when the clear covers
      // all of it, the screen is black again.
      const Rect under = Intersect(c, drawn_);
      if (under.Empty()) return;
      if (under.x1 == drawn_.x1 && under.y1 == drawn_.y1 && under.x2 == drawn_.x2 &&
          under.y2 == drawn_.y2) {
        drawn_ = Rect{};
      }
      c = under;
    } else if (c.x1 == 0 && c.y1 == 0 && c.x2 == width_ - 1 && c.y2 == height_ - 1) {
      lines_ = false;
      drawn_ = Rect{};
    }
  } else {
    Touch(c);
  }
  const size_t count = size_t(c.Width());
  for (int y = c.y1; y <= c.y2; ++y) {
    uint8_t* row = &pixels_[size_t(y) * size_t(width_) + size_t(c.x1)];
    if (ink.invert) {
      for (size_t x = 0; x < count; ++x) row[x] ^= kInvertMask;
    } else {
      std::memset(row, ink.index, count);
    }
  }
}

void Screen::Character(int x, int y, uint8_t code, int cell_width, int cell_height, Ink fg,
                       Ink bg) {
  // Cells of another size than the font's take the nearest font dot.
  const uint8_t* glyph = Cp437Glyph8x16(code);
  const Rect cell = Intersect(Rect{x, y, x + cell_width - 1, y + cell_height - 1}, Bounds());
  if (cell.Empty()) return;
  Touch(cell);
  for (int row = 0; row < cell_height; ++row) {
    uint8_t bits = glyph[row * kFontCellHeight / cell_height];
    for (int column = 0; column < cell_width; ++column) {
      bool on = (bits & (0x80 >> (column * kFontCellWidth / cell_width))) != 0;
      SetDot(x + column, y + row, on ? fg : bg);
    }
  }
}

void Screen::CopyOut(const Rect& r, uint8_t* area) const {
  for (int y = r.y1; y <= r.y2 && !r.Empty(); ++y) {
    std::memcpy(area, &pixels_[size_t(y) * size_t(width_) + size_t(r.x1)], size_t(r.Width()));
    area += r.Width();
  }
}

void Screen::CopyIn(const Rect& r, const uint8_t* area) {
  if (r.Empty()) return;
  Touch(r);
  for (int y = r.y1; y <= r.y2 && !r.Empty(); ++y) {
    std::memcpy(&pixels_[size_t(y) * size_t(width_) + size_t(r.x1)], area, size_t(r.Width()));
    area += r.Width();
  }
}

void Screen::ScrollUp(int dots, Ink fill) {
  dots = std::clamp(dots, 0, height_);
  // What was drawn moves up with the rows; a screen all 0 stays so.
  if (lines_ || !drawn_.Empty()) {
    size_t kept = size_t(height_ - dots) * size_t(width_);
    std::memmove(pixels_.get(), pixels_.get() + size_t(dots) * size_t(width_), kept);
    // The rows freed below keep their dots until the fill.
    if (!lines_) drawn_.y1 = std::max(0, drawn_.y1 - dots);
  }
  Fill(Rect{0, height_ - dots, width_ - 1, height_ - 1}, fill);
}

}  // namespace pc::adi
