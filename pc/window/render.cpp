/*
 * Turns the PC screen into opaque 32-bit pixels and packs such pixels into a palette image for a
 * PNG. DrawTextScreen expands character cells through the font and TextColour, while
 * DrawFramebuffer looks bytes up in a palette. WritePixelsPng goes the other way, from pixels back
 * to palette indices. The functions keep no state between calls, and the caller provides buffers
 * large enough for the picture.
 */
#include "pc/window/render.h"

#include <algorithm>
#include <unordered_map>

#include "pc/adi/font8x16.h"
#include "pc/core/screenshot.h"
#include "pc/core/text_screen.h"

namespace pc::window {
namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

}  // namespace

uint32_t TextColour(int index) {
  // The CGA rule: bits 0-2 are blue, green and red at two thirds, bit 3
  // adds a third to all three; brown (6) has its green halved.
  index &= 15;
  uint32_t bright = (index & 8) ? 0x55 : 0x00;
  uint32_t r = ((index & 4) ? 0xAA : 0) + bright;
  uint32_t g = ((index & 2) ? 0xAA : 0) + bright;
  uint32_t b = ((index & 1) ? 0xAA : 0) + bright;
  if (index == 6) g = 0x55;
  return (r << 16) | (g << 8) | b;
}

void DrawTextScreen(const TextScreen& screen, bool cursor_phase, bool blink_phase, uint32_t* pixels,
                    int pitch) {
  // The starting range is empty, so no line matches until CursorLines sets one.
  int cursor_first = 0, cursor_last = -1;
  bool cursor = cursor_phase && CursorLines(screen.cursor_shape, &cursor_first, &cursor_last);
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col) {
      uint16_t cell = screen.cells[row][col];
      uint8_t attribute = uint8_t(cell >> 8);
      uint32_t fg = kOpaque | TextColour(attribute & 15);
      // Bit 7 makes the character blink, as the BIOS leaves the VGA.
      uint32_t bg = kOpaque | TextColour((attribute >> 4) & 7);
      bool shown = !(attribute & 0x80) || blink_phase;
      bool cursor_here = cursor && row == screen.cursor_y && col == screen.cursor_x;
      const uint8_t* glyph = Cp437Glyph8x16(uint8_t(cell));
      for (int line = 0; line < 16; ++line) {
        // A hidden blinking character leaves only its background; the cursor is applied afterwards
        // and so still shows over it.
        uint8_t bits = shown ? glyph[line] : 0;
        if (cursor_here && line >= cursor_first && line <= cursor_last) bits = 0xFF;
        // The pitch counts pixels, not bytes, and may exceed 640.
        uint32_t* out = pixels + size_t(row * 16 + line) * size_t(pitch) + size_t(col) * 8;
        for (int x = 0; x < 8; ++x) out[x] = (bits & (0x80 >> x)) ? fg : bg;
      }
    }
  }
}

void DrawFramebuffer(const GraphicsSurface& surface, uint32_t* pixels, int pitch) {
  uint32_t palette[256];
  // Copying all 256 entries makes every byte a valid index below and sets the alpha once per
  // colour.
  for (int i = 0; i < 256; ++i) palette[i] = kOpaque | surface.palette[i];
  for (int y = 0; y < surface.height; ++y) {
    const uint8_t* in = surface.pixels + size_t(y) * size_t(surface.width);
    uint32_t* out = pixels + size_t(y) * size_t(pitch);
    for (int x = 0; x < surface.width; ++x) out[x] = palette[in[x]];
  }
}

bool WritePixelsPng(const std::string& path, int width, int height,
                    const std::vector<uint32_t>& pixels, std::string* error) {
  std::vector<uint32_t> palette;
  std::unordered_map<uint32_t, uint8_t> index_of;
  std::vector<uint8_t> indices(pixels.size());
  bool exact = true;
  for (size_t i = 0; i < pixels.size() && exact; ++i) {
    // Alpha is dropped, so pixels that differ only in alpha share an entry.
    uint32_t rgb = pixels[i] & 0x00FFFFFFu;
    auto found = index_of.find(rgb);
    if (found == index_of.end()) {
      if (palette.size() == 256) {
        exact = false;
        break;
      }
      // The size is read before the push, so the index is the new colour's position, at most 255.
      found = index_of.emplace(rgb, uint8_t(palette.size())).first;
      palette.push_back(rgb);
    }
    indices[i] = found->second;
  }
  if (!exact) {
    // A filtered picture (a window of no whole scale) has more colours than
    // an indexed image holds: round them to a 6 x 6 x 6 cube.
    palette.clear();
    for (uint32_t r = 0; r < 6; ++r) {
      for (uint32_t g = 0; g < 6; ++g) {
        for (uint32_t b = 0; b < 6; ++b) palette.push_back((r * 51 << 16) | (g * 51 << 8) | b * 51);
      }
    }
    for (size_t i = 0; i < pixels.size(); ++i) {
      uint32_t p = pixels[i];
      // Adding 25 rounds to the nearest step of 51: 127 gives 2 (102), 128 gives 3 (153), and 255
      // stays at 5.
      uint32_t r = (((p >> 16) & 0xFF) + 25) / 51, g = (((p >> 8) & 0xFF) + 25) / 51,
               b = ((p & 0xFF) + 25) / 51;
      // The weights follow the nesting of the loops that filled the cube, with blue fastest;
      // changing one order without the other gives wrong colours.
      indices[i] = uint8_t(r * 36 + g * 6 + b);
    }
  }
  // Black fills the unused entries up to 256, the count DrawFramebuffer also reads from a surface.
  palette.resize(256, 0);
  GraphicsSurface surface;
  surface.width = width;
  surface.height = height;
  // The surface only borrows these local vectors, so they must outlive the WritePng call.
  surface.pixels = indices.data();
  surface.palette = palette.data();
  return WritePng(path, surface, error);
}

}  // namespace pc::window
