// The driver's own pointer: a 16 x 16 shape drawn into the framebuffer with
// the dots under it kept aside.
#include "pc/adi/adi.h"

namespace pc::adi {
namespace {

uint16_t WordAt(const uint8_t* block, size_t index) {
  return uint16_t(block[index * 2] | block[index * 2 + 1] << 8);
}

}  // namespace

PointerShape ReadPointerShape(const uint8_t* block) {
  PointerShape shape;
  shape.hot_x = int16_t(WordAt(block, 0));
  shape.hot_y = int16_t(WordAt(block, 1));
  for (size_t row = 0; row < kPointerSize; ++row) {
    shape.and_mask[row] = WordAt(block, 2 + row);
    shape.xor_image[row] = WordAt(block, 2 + kPointerSize + row);
  }
  return shape;
}

bool Pointer::ShownAs(int x, int y, const PointerShape& shape) const {
  return shown_ && x == x_ && y == y_ && shape == shape_;
}

void Pointer::Show(Screen& screen, int x, int y, const PointerShape& shape) {
  Hide(screen);
  x_ = x;
  y_ = y;
  shape_ = shape;
  shown_ = true;
  Put(screen);
}

void Pointer::Hide(Screen& screen) {
  Lift(screen);
  shown_ = false;
}

void Pointer::Put(Screen& screen) {
  if (!shown_ || on_screen_) return;
  int left = x_ - shape_.hot_x, top = y_ - shape_.hot_y;
  area_ =
      Intersect(Rect{left, top, left + kPointerSize - 1, top + kPointerSize - 1}, screen.Bounds());
  if (area_.Empty()) return;
  screen.CopyOut(area_, under_.data());
  // Each dot becomes (dot AND mask) XOR image, the mask and the image bit
  // standing for all eight bits of the dot: an image on an all-ones mask
  // inverts what it covers, so it shows on any picture.
  for (int y = area_.y1; y <= area_.y2; ++y) {
    uint16_t and_row = shape_.and_mask[size_t(y - top)];
    uint16_t xor_row = shape_.xor_image[size_t(y - top)];
    for (int x = area_.x1; x <= area_.x2; ++x) {
      uint16_t bit = uint16_t(0x8000 >> (x - left));
      uint8_t dot = (and_row & bit) != 0 ? screen.At(x, y) : 0;
      if ((xor_row & bit) != 0) dot ^= kInvertMask;
      screen.Plot(x, y, Ink{dot, false});
    }
  }
  on_screen_ = true;
}

void Pointer::Lift(Screen& screen) {
  if (!on_screen_) return;
  screen.CopyIn(area_, under_.data());
  on_screen_ = false;
}

void PointerAside::LiftIfUnder(const Rect& touched) {
  if (!Intersect(pointer_.Area(), touched).Empty()) {
    pointer_.Lift(screen_);
    lifted_ = true;
  }
}

}  // namespace pc::adi
