// plot_png OUTPUT.LST PICTURE.png: shows what the printer would print from
// the plot program's printer data (HP LaserJet or Epson), as a PNG of black
// dots on white paper, one pixel a dot.
#include <png.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "tools/lib/printer_data.h"

namespace {

// Returns false when the file cannot be opened, libpng reports an error or the close fails; a
// partly written file is left in place.
bool WritePng(const vexlo_tools::PrintedPage& page, const char* path) {
  std::FILE* out = std::fopen(path, "wb");
  if (out == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back to this point, where the structures and the file are
  // released.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
    return false;
  }
  png_init_io(png, out);
  // PNG does not allow a width or height of 0, so an empty page becomes a picture of at least one
  // pixel.
  int width = page.width > 0 ? page.width : 1, height = page.height > 0 ? page.height : 1;
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_GRAY,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // PNG stores dots per metre: 300 dpi is 300 / 0.0254 = 11811.02, stored as 11811. Without a
  // known resolution the chunk is left out.
  if (page.dpi_x > 0 && page.dpi_y > 0)
    png_set_pHYs(png, info, png_uint_32(page.dpi_x / 0.0254 + 0.5),
                 png_uint_32(page.dpi_y / 0.0254 + 0.5), PNG_RESOLUTION_METER);
  png_write_info(png, info);
  std::vector<uint8_t> row(size_t(width), 255);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) row[size_t(x)] = page.Dot(x, y) ? 0 : 255;
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered data may reach the disk only here, so a full disk can first show up as a failed
  // close.
  return std::fclose(out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: plot_png OUTPUT.LST PICTURE.png\n"
                 "  shows the printer data of an HP LaserJet or Epson plot as a picture\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "plot_png: cannot read " << argv[1] << "\n";
    return 1;
  }
  // The extra parentheses keep this from being read as a function declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  vexlo_tools::PrintedPage page = vexlo_tools::DecodePrinterData(bytes);
  std::cout << (page.printer == vexlo_tools::PrintedPage::Printer::kLaserJet ? "HP LaserJet"
                                                                             : "Epson")
            << ", " << page.dpi_x << " x " << page.dpi_y << " dpi, " << page.width << " x "
            << page.height << " dots, " << page.rows_sent << " rows, " << page.pages
            << " form feed(s)";
  if (page.printer == vexlo_tools::PrintedPage::Printer::kLaserJet)
    std::cout << ", " << page.copies << " copies" << (page.legal_paper ? ", legal paper" : "");
  std::cout << "\n";
  // An error in the data does not stop the picture: what was decoded is still written, and the
  // exit code is 1 at the end.
  if (!page.error.empty()) std::cerr << "plot_png: " << argv[1] << ": " << page.error << "\n";
  if (!WritePng(page, argv[2])) {
    std::cerr << "plot_png: cannot write " << argv[2] << "\n";
    return 1;
  }
  return page.error.empty() ? 0 : 1;
}
