// The host pointer as it reaches the machine: motion, position and buttons,
// passed on to the resident DOS mouse driver.
#pragma once

namespace pc {

// Relative motion in host pixels.
void PointerMove(int dx, int dy);
// Absolute position in screen pixels of the current mode, from the top left.
void PointerMoveTo(int x, int y);
// button: 0 left, 1 right, 2 middle.
void PointerButton(int button, bool down);

// The screen size in pixels of the current mode (text mode: 640 x 200, the
// DOS mouse driver's virtual screen).
void ScreenPixels(int* width, int* height);

}  // namespace pc
