/*
 * Saves what the machine is showing to a host file. CaptureScreen picks the format from the
 * machine's state: a graphics surface with pixels goes to WritePng, anything else becomes UTF-8
 * text. Both return false with a message in `error`, which is written only on failure and must not
 * be null then.
 */
#include "pc/core/screenshot.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "pc/core/text_screen.h"

#ifdef VEXLO_HAVE_PNG
#include <png.h>
#include <zlib.h>
#endif

namespace pc {

bool CaptureScreen(const std::string& path_without_extension, std::string* error) {
  Machine& m = TheMachine();
  if (m.graphics_mode && m.graphics.pixels != nullptr) {
    return WritePng(path_without_extension + ".png", m.graphics, error);
  }
  std::string path = path_without_extension + ".txt";
  std::ofstream out(path, std::ios::binary);
  out << ScreenText(m.screen);
  // Closing flushes the buffered text, so the test after it also catches a write that fails only
  // now, such as on a full disk.
  out.close();
  if (!out) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool WritePng(const std::string& path, const GraphicsSurface& surface, std::string* error) {
#ifdef VEXLO_HAVE_PNG
  if (surface.width <= 0 || surface.height <= 0 || surface.pixels == nullptr ||
      surface.palette == nullptr) {
    *error = "there is no picture to write to " + path;
    return false;
  }
  const size_t width = size_t(surface.width);
  const size_t dots = width * size_t(surface.height);
  // The palette is cut after the highest entry the picture uses.
  const uint8_t* pixels = surface.pixels;
  // The size check above keeps this range from being empty, as max_element's result is
  // dereferenced. Dots are one byte, so a highest index of 15 gives 16 entries and 255 gives 256,
  // just filling `palette`.
  int entries = int(*std::max_element(pixels, pixels + dots)) + 1;
  png_color palette[256];
  for (int i = 0; i < entries; ++i) {
    uint32_t rgb = surface.palette[i];
    palette[i] = png_color{png_byte(rgb >> 16), png_byte(rgb >> 8), png_byte(rgb)};
  }
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    *error = "cannot write " + path;
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports errors by jumping back here, where setjmp then returns non-zero; the png_ calls
  // below rely on this block to release the structs and the file.
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    *error = "cannot write the PNG image " + path;
    return false;
  }
  png_init_io(png, file);
  // Screens are large areas of one colour: rows unfiltered and a fast
  // compression level give a small file at a fraction of the default cost.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, Z_BEST_SPEED);
  png_set_IHDR(png, info, png_uint_32(surface.width), png_uint_32(surface.height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, entries);
  png_write_info(png, info);
  for (int y = 0; y < surface.height; ++y) {
    png_write_row(png, pixels + size_t(y) * width);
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
