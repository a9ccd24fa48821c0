// Window positions to screen pixels of the current mode.
#if __has_include(<SDL2/SDL.h>)

#include "pc/window/letterbox.h"

#include <gtest/gtest.h>

namespace {

using pc::window::Letterbox;
using pc::window::Rect;

struct Case {
  const char* what;
  int points_w, points_h, pixels_w, pixels_h;  // the window
  int picture_w, picture_h, screen_w, screen_h;
  Rect picture;  // expected, in output pixels
  bool whole;    // a whole-number scale
  int x, y;      // a window point
  int screen_x, screen_y;
  bool inside;
};

// clang-format off
const Case kCases[] = {
    // Text mode: the picture is 640 x 400, the mouse driver counts 640 x 200.
    {"text at 1:1, top left", 640, 400, 640, 400, 640, 400, 640, 200, {0, 0, 640, 400}, true, 0, 0, 0, 0, true},
    {"text at 1:1, bottom right", 640, 400, 640, 400, 640, 400, 640, 200, {0, 0, 640, 400}, true, 639, 399, 639, 199, true},
    {"text at 1:1, middle", 640, 400, 640, 400, 640, 400, 640, 200, {0, 0, 640, 400}, true, 320, 201, 320, 100, true},
    {"text doubled", 1280, 800, 1280, 800, 640, 400, 640, 200, {0, 0, 1280, 800}, true, 1279, 799, 639, 199, true},
    // Bars at the sides: the picture is centred and the bars clamp.
    {"pillarbox, left bar", 1600, 800, 1600, 800, 640, 400, 640, 200, {160, 0, 1280, 800}, true, 100, 400, 0, 100, false},
    {"pillarbox, picture edge", 1600, 800, 1600, 800, 640, 400, 640, 200, {160, 0, 1280, 800}, true, 160, 0, 0, 0, true},
    {"pillarbox, right bar", 1600, 800, 1600, 800, 640, 400, 640, 200, {160, 0, 1280, 800}, true, 1500, 799, 639, 199, false},
    // A graphics mode in a window of another shape and a fractional scale.
    {"letterbox, top bar", 1000, 1000, 1000, 1000, 1024, 768, 1024, 768, {0, 125, 1000, 750}, false, 500, 100, 512, 0, false},
    {"letterbox, first row", 1000, 1000, 1000, 1000, 1024, 768, 1024, 768, {0, 125, 1000, 750}, false, 500, 125, 512, 0, true},
    {"letterbox, last pixel", 1000, 1000, 1000, 1000, 1024, 768, 1024, 768, {0, 125, 1000, 750}, false, 999, 874, 1023, 767, true},
    {"letterbox, bottom bar", 1000, 1000, 1000, 1000, 1024, 768, 1024, 768, {0, 125, 1000, 750}, false, 999, 999, 1023, 767, false},
    // A high-density display: events in points, drawing in twice the pixels.
    {"high density", 640, 400, 1280, 800, 640, 400, 640, 200, {0, 0, 1280, 800}, true, 320, 201, 320, 100, true},
    {"high density graphics", 512, 384, 1024, 768, 1024, 768, 1024, 768, {0, 0, 1024, 768}, true, 100, 50, 201, 101, true},
};
// clang-format on

TEST(WindowLetterbox, WindowPointsBecomeScreenPixels) {
  for (const Case& c : kCases) {
    Letterbox box;
    box.SetWindow(c.points_w, c.points_h, c.pixels_w, c.pixels_h);
    box.SetPicture(c.picture_w, c.picture_h, c.screen_w, c.screen_h);
    Rect r = box.Picture();
    EXPECT_EQ(r.x, c.picture.x) << c.what;
    EXPECT_EQ(r.y, c.picture.y) << c.what;
    EXPECT_EQ(r.w, c.picture.w) << c.what;
    EXPECT_EQ(r.h, c.picture.h) << c.what;
    EXPECT_EQ(box.WholeScale(), c.whole) << c.what;
    int sx = -1, sy = -1;
    box.WindowToScreen(c.x, c.y, &sx, &sy);
    EXPECT_EQ(sx, c.screen_x) << c.what;
    EXPECT_EQ(sy, c.screen_y) << c.what;
    EXPECT_EQ(box.InPicture(c.x, c.y), c.inside) << c.what;
  }
}

TEST(WindowLetterbox, EveryScreenPixelIsReachedAndStaysInOrder) {
  // A window of an odd size: each screen column must be hit by some window
  // point, and moving right never moves the pointer left.
  Letterbox box;
  box.SetWindow(997, 613, 997, 613);
  box.SetPicture(640, 400, 640, 200);
  Rect r = box.Picture();
  int previous = -1;
  int reached = 0;
  for (int x = r.x; x < r.x + r.w; ++x) {
    int sx = 0, sy = 0;
    box.WindowToScreen(x, r.y + r.h / 2, &sx, &sy);
    ASSERT_GE(sx, previous);
    if (sx != previous) ++reached;
    previous = sx;
  }
  EXPECT_EQ(reached, 640);
}

TEST(WindowLetterbox, PicturePixelCentresInTheOutput) {
  Letterbox box;
  box.SetWindow(1600, 800, 1600, 800);
  box.SetPicture(640, 400, 640, 200);
  int x = 0, y = 0;
  box.PictureToOutput(0, 0, &x, &y);
  EXPECT_EQ(x, 161);
  EXPECT_EQ(y, 1);
  box.PictureToOutput(639, 399, &x, &y);
  EXPECT_EQ(x, 160 + 1279);
  EXPECT_EQ(y, 799);
}

TEST(WindowLetterbox, DegenerateSizesDoNotDivideByZero) {
  Letterbox box;
  box.SetWindow(0, 0, 0, 0);  // a minimised window
  box.SetPicture(640, 400, 640, 200);
  int sx = -1, sy = -1;
  box.WindowToScreen(10, 10, &sx, &sy);
  EXPECT_GE(sx, 0);
  EXPECT_LT(sx, 640);
  EXPECT_GE(sy, 0);
  EXPECT_LT(sy, 200);
}

}  // namespace

#endif
