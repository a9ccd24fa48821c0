/*
 * Fits a picture into the window at one scale for both axes and maps positions between the two.
 * SetWindow and SetPicture store the sizes, and every query works the rectangle out afresh from
 * them, so a query is only as current as the last two calls. Pointer positions go from points to
 * output pixels to the screen; PictureToOutput runs from the picture to output pixels.
 */
#include "pc/window/letterbox.h"

#include <algorithm>
#include <cmath>

namespace pc::window {
namespace {

// Sizes serve as divisors and as clamp bounds, so zero or less becomes 1.
int AtLeastOne(int v) {
  return v < 1 ? 1 : v;
}

}  // namespace

void Letterbox::SetWindow(int points_w, int points_h, int pixels_w, int pixels_h) {
  points_w_ = AtLeastOne(points_w);
  points_h_ = AtLeastOne(points_h);
  pixels_w_ = AtLeastOne(pixels_w);
  pixels_h_ = AtLeastOne(pixels_h);
}

void Letterbox::SetPicture(int picture_w, int picture_h, int screen_w, int screen_h) {
  picture_w_ = AtLeastOne(picture_w);
  picture_h_ = AtLeastOne(picture_h);
  screen_w_ = AtLeastOne(screen_w);
  screen_h_ = AtLeastOne(screen_h);
}

double Letterbox::Scale() const {
  return std::min(double(pixels_w_) / picture_w_, double(pixels_h_) / picture_h_);
}

Rect Letterbox::Picture() const {
  double scale = Scale();
  Rect r;
  // A 1000 x 500 output and a 640 x 400 picture give scale 1.25: 800 x 500 at x 100, y 0.
  r.w = AtLeastOne(int(std::lround(picture_w_ * scale)));
  r.h = AtLeastOne(int(std::lround(picture_h_ * scale)));
  r.x = (pixels_w_ - r.w) / 2;
  r.y = (pixels_h_ - r.h) / 2;
  return r;
}

bool Letterbox::WholeScale() const {
  Rect r = Picture();
  // A shrunken picture leaves a remainder, so it never counts as whole.
  return r.w % picture_w_ == 0 && r.h % picture_h_ == 0 && r.w / picture_w_ == r.h / picture_h_;
}

void Letterbox::WindowToScreen(int x, int y, int* screen_x, int* screen_y) const {
  Rect r = Picture();
  // Points to output pixels, then into the picture, then to the mode's
  // screen; the centre of a point is what the user aims at.
  double px = (x + 0.5) * pixels_w_ / points_w_;
  double py = (y + 0.5) * pixels_h_ / points_h_;
  int sx = int(std::floor((px - r.x) * screen_w_ / r.w));
  int sy = int(std::floor((py - r.y) * screen_h_ / r.h));
  *screen_x = std::clamp(sx, 0, screen_w_ - 1);
  *screen_y = std::clamp(sy, 0, screen_h_ - 1);
}

bool Letterbox::InPicture(int x, int y) const {
  Rect r = Picture();
  double px = (x + 0.5) * pixels_w_ / points_w_;
  double py = (y + 0.5) * pixels_h_ / points_h_;
  return px >= r.x && px < r.x + r.w && py >= r.y && py < r.y + r.h;
}

void Letterbox::PictureToOutput(int picture_x, int picture_y, int* x, int* y) const {
  Rect r = Picture();
  *x = r.x + int(std::floor((picture_x + 0.5) * r.w / picture_w_));
  *y = r.y + int(std::floor((picture_y + 0.5) * r.h / picture_h_));
}

}  // namespace pc::window
