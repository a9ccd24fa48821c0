// A small scene drawn through the packets and compared with the recorded
// picture in tests/golden/. After a deliberate change of the picture, run
// with VEXLO_UPDATE_GOLDEN=1 to record it again, and look at the PNG before
// committing it.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "pc/core/screenshot.h"
#include "tests/adi/adi_fixture.h"
#include "tests/support/golden.h"
#include "tests/support/test_support.h"

namespace adi_test {
namespace {

const std::string kGoldenDir = std::string(VEXLO_SOURCE_DIR) + "/tests/golden/";

// FNV-1a over the size and the colours of the dots as they are shown.
std::string PictureHash(const pc::GraphicsSurface& g) {
  uint64_t h = 1469598103934665603ull;
  auto add = [&](uint8_t byte) {
    h ^= byte;
    h *= 1099511628211ull;
  };
  for (int v : {g.width, g.height})
    for (int i = 0; i < 4; ++i) add(uint8_t(v >> (8 * i)));
  for (size_t i = 0; i < size_t(g.width) * size_t(g.height); ++i) {
    uint32_t rgb = g.palette[g.pixels[i]];
    add(uint8_t(rgb >> 16));
    add(uint8_t(rgb >> 8));
    add(uint8_t(rgb));
  }
  char text[64];
  std::snprintf(text, sizeof text, "fnv1a64 %016llx %dx%d\n", static_cast<unsigned long long>(h),
                g.width, g.height);
  return text;
}

using AdiGolden = AdiTest;

TEST_F(AdiGolden, SceneMatchesTheRecordedPicture) {
  Boot("320x200");
  Initialise(0x8077);
  // The menu bar with one title highlighted.
  Fill(0, 0, 319, 15, -12);
  Text(" ESC ", 0, 0, -12, -13);
  Text(" FILES ", 5, 0, -12, -13, 1);
  Text(" OPTIONS ", 12, 0, -12, -13);
  // A fan of vectors in the colours of the index.
  const int colours[] = {1,  2,  3,   4,   5,   6,   7,   8,   9,   10,  30, 50,
                         70, 90, 110, 130, 150, 170, 190, 210, 230, 251, 253};
  for (int i = 0; i < int(std::size(colours)); ++i) {
    Vector(0, 0, 255, i * 127 / int(std::size(colours) - 1), colours[i]);
  }
  Vector(0, 127, 255, 127, 7);
  // An inverted vector twice leaves nothing; once, it crosses everything.
  Vector(20, 120, 240, 10, -1);
  Vector(20, 120, 240, 10, -1);
  Vector(0, 100, 255, 20, -1);
  // A filled box with a frame and text inside.
  Fill(150, 40, 250, 100, -15);
  for (Words line :
       {Words{32, 152, 42, 248, 42, -18, 2, 0}, Words{32, 248, 42, 248, 98, -18, 2, 0},
        Words{32, 248, 98, 152, 98, -18, 2, 0}, Words{32, 152, 98, 152, 42, -18, 2, 0}}) {
    Send(line);
  }
  Text("LAYERS", 20, 3, -15, -16);
  Text("\x10 0 \xdb\xb1", 20, 4, -15, 1);
  // The pointer shown and hidden, then shown where it stays.
  ShowPointer(60, 60);
  HidePointer();
  ShowPointer(200, 70);

  const pc::GraphicsSurface& g = pc::TheMachine().graphics;
  std::string hash = PictureHash(g);
  if (vexlo_test::RecordingGoldens()) {
    std::string error;
    ASSERT_TRUE(pc::WritePng(kGoldenDir + "adi_scene.png", g, &error)) << error;
    std::ofstream(kGoldenDir + "adi_scene.hash") << hash;
    GTEST_SKIP() << "recorded " << kGoldenDir << "adi_scene.png: look at it before committing";
  }
  std::string golden = vexlo_test::ReadFile(kGoldenDir + "adi_scene.hash");
  if (golden != hash) {
    std::string actual = testing::TempDir() + "adi_scene.actual.png";
    std::string error;
    pc::WritePng(actual, g, &error);
    FAIL() << "the scene differs from " << kGoldenDir << "adi_scene.png; it is drawn now as "
           << actual << " (" << hash << " instead of " << golden
           << "). After a deliberate change run with VEXLO_UPDATE_GOLDEN=1.";
  }
}

}  // namespace
}  // namespace adi_test
