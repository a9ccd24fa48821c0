#include "pc/core/screenshot.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <vector>

#include "pc/core/text_screen.h"

#ifdef VEXLO_HAVE_PNG
#include <png.h>
#endif

namespace pc {

void CaptureScreen(const std::string& path_without_extension) {
  Machine& m = TheMachine();
  if (m.graphics_mode && m.graphics.pixels != nullptr) {
    std::string error;
    if (!WritePng(path_without_extension + ".png", m.graphics, &error)) {
      std::cerr << "vexlo: " << error << "\n";
    }
    return;
  }
  std::ofstream out(path_without_extension + ".txt", std::ios::binary);
  out << ScreenText(m.screen);
  if (!out) std::cerr << "vexlo: cannot write " << path_without_extension << ".txt\n";
}

bool WritePng(const std::string& path, const GraphicsSurface& surface, std::string* error) {
#ifdef VEXLO_HAVE_PNG
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    *error = "cannot write " + path;
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    *error = "cannot write the PNG image " + path;
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, png_uint_32(surface.width), png_uint_32(surface.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(size_t(surface.width) * 3);
  for (int y = 0; y < surface.height; ++y) {
    const uint8_t* src = surface.pixels + size_t(y) * size_t(surface.width);
    for (int x = 0; x < surface.width; ++x) {
      uint32_t rgb = surface.palette[src[x]];
      row[size_t(x) * 3] = png_byte(rgb >> 16);
      row[size_t(x) * 3 + 1] = png_byte(rgb >> 8);
      row[size_t(x) * 3 + 2] = png_byte(rgb);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (std::fclose(file) != 0) {
    *error = "cannot write " + path;
    return false;
  }
  return true;
#else
  *error = "this build has no PNG support (libpng); " + path + " not written";
  return false;
#endif
}

}  // namespace pc
