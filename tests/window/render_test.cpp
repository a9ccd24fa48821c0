// The text screen as the window draws it, and as it is left on the host's
// standard output.
#if __has_include(<SDL2/SDL.h>)

#include "pc/window/render.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "pc/adi/font8x16.h"

namespace {

using pc::TextScreen;

TextScreen BlankScreen() {
  TextScreen s;
  for (auto& row : s.cells) {
    for (auto& cell : row) cell = 0x0720;
  }
  return s;
}

void Put(TextScreen& s, int row, int col, const char* text, uint8_t attribute = 0x07) {
  for (size_t i = 0; i < std::strlen(text); ++i) {
    s.cells[row][col + int(i)] = uint16_t((attribute << 8) | uint8_t(text[i]));
  }
}

TEST(WindowRender, TextColoursAreThoseOfTheIbmColourDisplay) {
  const uint32_t kExpected[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                  0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                  0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(pc::window::TextColour(i), kExpected[i]) << i;
}

TEST(WindowRender, CursorShapes) {
  struct Shape {
    uint16_t shape;
    bool shown;
    int first, last;
  };
  const Shape kShapes[] = {
      {0x0607, true, 13, 14},                         // the DOS underline, as the VGA shows it
      {0x0007, true, 0, 15},                          // a full block
      {0x0407, true, 8, 15},                          // the lower half
      {0x0D0E, true, 13, 14},                         // counted in 16-line cells already
      {0x000F, true, 0, 15},  {0x2000, false, 0, 0},  // hidden
      {0x2607, false, 0, 0},  {0x0706, false, 0, 0},  // start below the end
  };
  for (const Shape& s : kShapes) {
    int first = -1, last = -1;
    EXPECT_EQ(pc::window::CursorLines(s.shape, &first, &last), s.shown) << std::hex << s.shape;
    if (s.shown) {
      EXPECT_EQ(first, s.first) << std::hex << s.shape;
      EXPECT_EQ(last, s.last) << std::hex << s.shape;
    }
  }
}

TEST(WindowRender, CellsTakeGlyphColoursCursorAndBlink) {
  TextScreen s = BlankScreen();
  Put(s, 2, 5, "A", 0x1E);  // yellow on blue
  Put(s, 2, 6, "A", 0x9E);  // the same, blinking
  s.cursor_x = 5;
  s.cursor_y = 2;
  s.cursor_shape = 0x0607;
  std::vector<uint32_t> pixels(640 * 400);
  const uint32_t yellow = 0xFFFFFF55, blue = 0xFF0000AA;
  const uint8_t* glyph = pc::Cp437Glyph8x16('A');

  auto at = [&](int col, int line, int x) {
    return pixels[size_t(2 * 16 + line) * 640 + col * 8 + x];
  };
  for (bool phase : {true, false}) {
    pc::window::DrawTextScreen(s, phase, phase, pixels.data(), 640);
    for (int line = 0; line < 16; ++line) {
      for (int x = 0; x < 8; ++x) {
        bool set = (glyph[line] & (0x80 >> x)) != 0;
        bool cursor = phase && (line == 13 || line == 14);
        EXPECT_EQ(at(5, line, x), set || cursor ? yellow : blue) << line << "," << x;
        // Blink keeps the background and hides the character.
        EXPECT_EQ(at(6, line, x), set && phase ? yellow : blue) << line << "," << x;
      }
    }
  }
  EXPECT_EQ(pixels[0], 0xFF000000u);  // a blank in attribute 7
}

TEST(WindowRender, HostOutputDropsTrailingBlanksAndLines) {
  TextScreen s = BlankScreen();
  EXPECT_EQ(pc::window::ScreenTextForHost(s), "");
  Put(s, 1, 0, "Usage:  PRMSET   ");
  Put(s, 3, 3, "\xBA x");   // a box line in code page 437
  s.cells[5][10] = 0x0700;  // a NUL cell shows as a blank
  EXPECT_EQ(pc::window::ScreenTextForHost(s), "\nUsage:  PRMSET\n\n   \xE2\x95\x91 x\n");
  TextScreen full = BlankScreen();
  for (int col = 0; col < 80; ++col) full.cells[24][col] = uint16_t(0x0700 | ('0' + col % 10));
  std::string text = pc::window::ScreenTextForHost(full);
  EXPECT_EQ(text.size(), 24u + 81u);
}

}  // namespace

#endif
