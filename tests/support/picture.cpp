/*
 * Decodes PNG and P5 files into a Picture whose rows lie packed without padding, the layout At
 * relies on, and compares single dots of two pictures. The readers set size and channels before
 * the dots, so after a false return the Picture may be partly overwritten.
 */
#include "tests/support/picture.h"

#include <cstring>
#include <fstream>
#include <sstream>

#if __has_include(<png.h>)
#include <png.h>
#define VEXLO_TEST_PNG 1
#endif

namespace vexlo_test {

bool Picture::Same(const Picture& other, int x, int y, int other_x, int other_y) const {
  return channels == other.channels &&
         std::memcmp(At(x, y), other.At(other_x, other_y), size_t(channels)) == 0;
}

bool ReadPng(const std::string& path, Picture* picture) {
#ifdef VEXLO_TEST_PNG
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  // Taken before the format is replaced below, which would lose the colour-map flag.
  picture->indexed = (png.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
  png.format = PNG_FORMAT_RGB;
  picture->width = int(png.width);
  picture->height = int(png.height);
  picture->channels = 3;
  picture->dots.resize(PNG_IMAGE_SIZE(png));
  return png_image_finish_read(&png, nullptr, picture->dots.data(), 0, nullptr) != 0;
#else
  return false;
#endif
}

bool ReadPgm(const std::string& path, Picture* picture) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int max = 0;
  in >> magic >> picture->width >> picture->height >> max;
  if (!in || magic != "P5" || max != 255 || picture->width <= 0 || picture->height <= 0)
    return false;
  // Eats the one whitespace byte after 255; left in, it would shift every dot by one.
  in.get();
  picture->channels = 1;
  picture->dots.resize(size_t(picture->width) * size_t(picture->height));
  in.read(reinterpret_cast<char*>(picture->dots.data()), std::streamsize(picture->dots.size()));
  return bool(in);
}

}  // namespace vexlo_test
