// A message the viewer gives while a drawing's screen is up is on that
// screen: a capture taken during its key wait shows it.
#if __has_include(<png.h>)
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "pc/adi/font8x16.h"
#include "tests/support/test_support.h"
#include "tools/lib/dwg_writer.h"

namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  bool White(int x, int y) const {
    const uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
    return p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF;
  }
};

bool ReadPng(const std::string& path, Picture* picture) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  png.format = PNG_FORMAT_RGB;
  picture->width = int(png.width);
  picture->height = int(png.height);
  picture->rgb.resize(PNG_IMAGE_SIZE(png));
  return png_image_finish_read(&png, nullptr, picture->rgb.data(), 0, nullptr) != 0;
}

// A row of 8 x 16 cells read back as the characters whose glyphs they show
// in white; '?' for a cell that shows none.
std::string RowText(const Picture& p, int row) {
  std::string text;
  for (int column = 0; column < p.width / 8; ++column) {
    char found = '?';
    for (int code = 0x20; code < 0x7F && found == '?'; ++code) {
      const uint8_t* glyph = pc::Cp437Glyph8x16(uint8_t(code));
      bool same = true;
      for (int y = 0; y < 16 && same; ++y) {
        for (int x = 0; x < 8 && same; ++x)
          same = p.White(column * 8 + x, row * 16 + y) == ((glyph[y] & (0x80 >> x)) != 0);
      }
      if (same) found = char(code);
    }
    text += found;
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

TEST(GraphicsMessage, AnUnsupportedDrawingSaysSoOnTheGraphicsScreen) {
  vexlo_test::TempDir dir;
  dir.Write("OLD.DWG", vexlo_tools::DwgWriter("AC1001").Build());
  vexlo_test::RunOptions options;
  options.cwd = dir.path();
  options.keys = "{shot wait}{Esc}";
  options.env["VEXLO_SCREEN_DIR"] = dir.path();
  auto r = vexlo_test::RunProgram("vexloadi", {"OLD.DWG"}, options);
  // The file was not shown: a script can tell.
  EXPECT_EQ(r.exit_code, 2) << r.err;
  Picture shot;
  ASSERT_TRUE(ReadPng(dir.File("wait.png"), &shot)) << "the wait was not in graphics mode";
  EXPECT_EQ(RowText(shot, 1), " Unsupported drawing version");
  EXPECT_EQ(RowText(shot, 2), " press a key");
}

}  // namespace

#else

#include <gtest/gtest.h>

TEST(GraphicsMessage, NeedsPng) {
  GTEST_SKIP() << "built without libpng";
}

#endif
