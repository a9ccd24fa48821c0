// The PC screen as window pixels (0xAARRGGBB, rows from the top).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/boundary.h"
#include "pc/core/machine.h"
#include "pc/core/text_screen.h"

namespace pc::window {

// The text screen: 80 x 25 cells of 8 x 16 dots.
constexpr int kTextPictureWidth = 640;
constexpr int kTextPictureHeight = 400;

// One of the 16 text colours of the PC, 0x00RRGGBB.
uint32_t TextColour(int index);

// Shared with the terminal front end.
using pc::CursorLines;
using pc::ScreenTextForHost;

// Draws the text screen into `pitch`-wide rows of pixels. The cursor and
// the blinking characters are drawn in their visible phase when the flags
// say so.
void DrawTextScreen(const TextScreen& screen, bool cursor_phase, bool blink_phase, uint32_t* pixels,
                    int pitch);
void DrawFramebuffer(const GraphicsSurface& surface, uint32_t* pixels, int pitch);

// Writes pixels as a PNG, exactly when they hold at most 256 colours;
// false with a message when the file cannot be written.
bool WritePixelsPng(const std::string& path, int width, int height,
                    const std::vector<uint32_t>& pixels, std::string* error);

}  // namespace pc::window
