// Screen captures: graphics screens as indexed-colour PNGs that decode to
// exactly the colours shown, text screens as text.
#include "pc/core/screenshot.h"

#if __has_include(<png.h>)

#include <cstring>
#include <vector>

#include "tests/support/machine.h"
#include "tests/support/picture.h"
#include "tests/support/test_support.h"

namespace {

struct Decoded {
  bool ok = false;
  bool indexed = false;
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

Decoded Decode(const std::string& path) {
  Decoded d;
  vexlo_test::Picture picture;
  d.ok = vexlo_test::ReadPng(path, &picture);
  d.indexed = picture.indexed;
  d.width = picture.width;
  d.height = picture.height;
  d.rgb = std::move(picture.dots);
  return d;
}

// The first dot whose decoded colour is not the palette's, or -1.
long FirstDifference(const Decoded& d, const pc::GraphicsSurface& s) {
  if (d.width != s.width || d.height != s.height) return 0;
  for (size_t i = 0; i < size_t(s.width) * size_t(s.height); ++i) {
    uint32_t rgb = s.palette[s.pixels[i]];
    const uint8_t* p = &d.rgb[i * 3];
    if (p[0] != uint8_t(rgb >> 16) || p[1] != uint8_t(rgb >> 8) || p[2] != uint8_t(rgb)) {
      return long(i);
    }
  }
  return -1;
}

TEST(Screenshot, IndexedPngDecodesToTheColoursShown) {
  struct Case {
    const char* name;
    int width, height;
    int colours;  // indices used, 0 .. colours - 1
  };
  // Every palette entry; one colour only (the cut palette has one entry);
  // a picture one dot wide.
  std::vector<uint32_t> palette(256);
  for (int i = 0; i < 256; ++i) palette[size_t(i)] = uint32_t(i * 0x010203u * 7) & 0xFFFFFFu;
  palette[200] = palette[3];  // two entries of the same colour stay apart
  vexlo_test::TempDir dir;
  for (const Case& c :
       {Case{"all", 1024, 768, 256}, Case{"black", 64, 32, 1}, Case{"thin", 1, 300, 17}}) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> pixels(size_t(c.width) * size_t(c.height));
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t((i * 37 + i / 91) % c.colours);
    pc::GraphicsSurface s{c.width, c.height, pixels.data(), palette.data()};
    std::string path = dir.File(std::string(c.name) + ".png");
    std::string error;
    ASSERT_TRUE(pc::WritePng(path, s, &error)) << error;
    Decoded d = Decode(path);
    ASSERT_TRUE(d.ok);
    EXPECT_TRUE(d.indexed);
    EXPECT_EQ(FirstDifference(d, s), -1);
  }
}

TEST(Screenshot, TheDriversScreenIsCapturedAsShown) {
  pc::Settings settings;
  settings.mouse = "none";
  vexlo_test::TestMachine machine({.settings = settings});
  pc::Machine& m = pc::TheMachine();
  vexlo_test::TempDir dir;
  // Text mode: the screen as text.
  std::string error;
  EXPECT_TRUE(pc::CaptureScreen(dir.File("text"), &error)) << error;
  EXPECT_TRUE(vexlo_test::FileExists(dir.File("text.txt")));
  // Graphics mode: the framebuffer with the driver's palette.
  ASSERT_NE(m.graphics.pixels, nullptr);
  auto* dots = const_cast<uint8_t*>(m.graphics.pixels);
  for (int i = 0; i < m.graphics.width * m.graphics.height; i += 7) dots[i] = uint8_t(i / 3);
  m.graphics_mode = true;
  EXPECT_TRUE(pc::CaptureScreen(dir.File("graphics"), &error)) << error;
  Decoded d = Decode(dir.File("graphics.png"));
  ASSERT_TRUE(d.ok);
  EXPECT_TRUE(d.indexed);
  EXPECT_EQ(FirstDifference(d, m.graphics), -1);
}

TEST(Screenshot, AFileThatCannotBeWrittenIsSaid) {
  std::vector<uint8_t> pixels(4);
  std::vector<uint32_t> palette(256);
  pc::GraphicsSurface s{2, 2, pixels.data(), palette.data()};
  std::string error;
  EXPECT_FALSE(pc::WritePng("/nonexistent-folder/x.png", s, &error));
  EXPECT_NE(error.find("/nonexistent-folder/x.png"), std::string::npos) << error;
}

}  // namespace

#endif
