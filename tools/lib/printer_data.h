// A decoder of the printer data the plot program sends: HP LaserJet raster
// graphics and Epson dot-matrix graphics, exactly the sequences it uses,
// turned into a page of dots so that a plot can be looked at and compared.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vexlo_tools {

struct PrintedPage {
  enum class Printer { kLaserJet, kEpson } printer = Printer::kLaserJet;
  int width = 0;   // dots across
  int height = 0;  // dots down
  int dpi_x = 0;
  int dpi_y = 0;
  int copies = 1;
  bool legal_paper = false;
  int rows_sent = 0;          // LaserJet rows, Epson groups
  int pages = 0;              // form feeds
  std::vector<uint8_t> dots;  // width * height, 1 = black, rows from the top
  std::string error;          // empty when every byte was understood

  bool Dot(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height && dots[size_t(y) * width + x] != 0;
  }
  int CountDots() const;
};

// Decodes a whole output file. Data starting with ESC E are LaserJet data,
// anything else Epson data. Bytes outside the known sequences stop the
// decoding with an error naming their offset.
PrintedPage DecodePrinterData(const std::vector<uint8_t>& bytes);

}  // namespace vexlo_tools
