// Pictures the tests read back: PNG files (captures, exports) and the PGM
// pages that poppler's pdftoppm makes of a PDF, as RGB or grey dots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vexlo_test {

struct Picture {
  int width = 0;
  int height = 0;
  int channels = 3;  // 3: RGB, 1: grey
  std::vector<uint8_t> dots;
  bool indexed = false;  // the file keeps its colours in a palette

  // The colour at a dot of an RGB picture as 0x00RRGGBB.
  uint32_t Rgb(int x, int y) const {
    const uint8_t* p = At(x, y);
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
  }

  const uint8_t* At(int x, int y) const {
    return &dots[(size_t(y) * size_t(width) + size_t(x)) * size_t(channels)];
  }
  bool Same(const Picture& other, int x, int y, int other_x, int other_y) const;
};

// A PNG as RGB; false when it cannot be read (or libpng is missing).
bool ReadPng(const std::string& path, Picture* picture);
// A binary PGM (P5, 8 bits) as grey.
bool ReadPgm(const std::string& path, Picture* picture);

}  // namespace vexlo_test
