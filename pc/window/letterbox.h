// Where the PC screen sits in the window, and the one conversion between
// window positions and screen pixels.
#pragma once

#include "pc/boundary.h"

namespace pc::window {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// The picture (the text screen's 640 x 400 pixels, or the framebuffer) is
// scaled to the window with its aspect kept and centred, with bars where
// the shapes differ. The pointer's screen may differ from the picture: in
// text mode the DOS mouse driver counts a 640 x 200 screen.
class Letterbox {
 public:
  // Window sizes in points (what mouse events use) and in output pixels
  // (what the renderer draws; larger on a high-density display).
  void SetWindow(int points_w, int points_h, int pixels_w, int pixels_h);
  void SetPicture(int picture_w, int picture_h, int screen_w, int screen_h);

  // The picture's rectangle in output pixels.
  Rect Picture() const;
  // Whole multiples stay sharp; everything else is filtered.
  bool WholeScale() const;

  // A window point as a screen pixel of the current mode, clamped to the
  // screen.
  void WindowToScreen(int x, int y, int* screen_x, int* screen_y) const;
  bool InPicture(int x, int y) const;
  // The output pixel that shows the centre of a picture pixel.
  void PictureToOutput(int picture_x, int picture_y, int* x, int* y) const;

 private:
  double Scale() const;

  int points_w_ = 1, points_h_ = 1;
  int pixels_w_ = 1, pixels_h_ = 1;
  int picture_w_ = 1, picture_h_ = 1;
  int screen_w_ = 1, screen_h_ = 1;
};

}  // namespace pc::window
