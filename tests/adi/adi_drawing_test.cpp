// Vectors, boxes, colours and text on the driver's framebuffer.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

#include "pc/adi/font8x16.h"
#include "tests/adi/adi_fixture.h"

namespace adi_test {
namespace {

int Luminance(uint32_t rgb) {
  return int(((rgb >> 16) & 0xFF) * 3 + ((rgb >> 8) & 0xFF) * 6 + (rgb & 0xFF)) / 10;
}

constexpr uint32_t RgbOf(int r, int g, int b) {
  return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

class AdiDrawing : public AdiTest {
 protected:
  // 320 x 200 with both areas: the graphics area is x 0..255, and device
  // y 0..127 is screen y 143..16.
  void SetUp() override {
    Boot("320x200");
    Initialise(0x8077);
    ASSERT_EQ(pixdots_, 255);
    ASSERT_EQ(piydots_, 127);
  }
  int ScreenY(int device_y) const { return ch_ + piydots_ - device_y; }

  void Picture() {
    Fill(0, 0, 319, 15, -12);
    Fill(40, 40, 120, 100, 7);
    Fill(130, 40, 200, 100, 1);
    Fill(210, 40, 250, 100, 250);
    for (int i = 0; i < 20; ++i) Vector(i * 12, 0, 255 - i * 9, 127, 1 + i * 12);
    Text("Vexlo", 1, 0, -12, -13);
  }
};

TEST_F(AdiDrawing, VectorsTakeDeviceDotsUpFromTheBottomOfTheGraphicsArea) {
  Vector(0, 0, 0, 0, 1);
  Vector(pixdots_, piydots_, pixdots_, piydots_, 2);
  EXPECT_EQ(Dot(0, 143), 1);
  EXPECT_EQ(Dot(255, 16), 2);
  // The viewer's layout arithmetic: device y = H is screen y = ch.
  EXPECT_EQ(ScreenY(piydots_), ch_);

  Vector(10, 5, 20, 5, 3);
  for (int x = 10; x <= 20; ++x) EXPECT_EQ(Dot(x, ScreenY(5)), 3) << x;
  EXPECT_EQ(Dot(9, ScreenY(5)), 0);
  EXPECT_EQ(Dot(21, ScreenY(5)), 0);

  // A Bresenham line sets one dot per step along its longer axis.
  Vector(40, 40, 52, 44, 4);
  int set = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) set += Dot(x, y) == 4;
  EXPECT_EQ(set, 13);
  EXPECT_EQ(Dot(40, ScreenY(40)), 4);
  EXPECT_EQ(Dot(52, ScreenY(44)), 4);
}

TEST_F(AdiDrawing, InterfaceLinesTakeScreenDotsFromTheTop) {
  Send({32, 5, 5, 5, 9, 6, 2, 0});
  for (int y = 5; y <= 9; ++y) EXPECT_EQ(Dot(5, y), 6);
  EXPECT_EQ(Dot(5, 4), 0);
  EXPECT_EQ(Dot(5, 10), 0);
}

// The dots of a line as Bresenham sets them with one error term for both
// axes, one dot at a time.
std::vector<std::pair<int, int>> BresenhamDots(int x1, int y1, int x2, int y2) {
  std::vector<std::pair<int, int>> dots;
  int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  int error = dx + dy;
  while (true) {
    dots.emplace_back(x1, y1);
    if (x1 == x2 && y1 == y2) break;
    int twice = 2 * error;
    if (twice >= dy) error += dy, x1 += sx;
    if (twice <= dx) error += dx, y1 += sy;
  }
  return dots;
}

TEST_F(AdiDrawing, LinesSetExactlyTheBresenhamDotsInEveryDirection) {
  // Every direction and slope around a centre, ends on the screen's edges
  // included, dots and lines of one dot.
  std::vector<std::array<int, 4>> lines = {{0, 0, 0, 0},       {319, 199, 319, 199},
                                           {0, 0, 319, 199},   {319, 0, 0, 199},
                                           {0, 100, 319, 100}, {160, 0, 160, 199}};
  for (int dx = -37; dx <= 37; dx += 3) {
    for (int dy = -29; dy <= 29; dy += 2) lines.push_back({160, 100, 160 + dx, 100 + dy});
  }
  for (const auto& l : lines) {
    SCOPED_TRACE(testing::Message() << l[0] << "," << l[1] << " to " << l[2] << "," << l[3]);
    Fill(0, 0, 319, 199, 0);
    Send({32, int16_t(l[0]), int16_t(l[1]), int16_t(l[2]), int16_t(l[3]), 5, 2, 0});
    std::vector<uint8_t> expected(320 * 200, 0);
    for (auto [x, y] : BresenhamDots(l[0], l[1], l[2], l[3])) expected[size_t(y * 320 + x)] = 5;
    ASSERT_EQ(Dots(), expected);
  }
}

TEST_F(AdiDrawing, LinesOfOneAndTwoDotsOnTheEdgesAndJustBeyond) {
  // A drawing seen whole is mostly such lines: every neighbour of a dot on
  // each corner and edge, and of one just off the screen, in a colour and
  // inverting (each dot inverted once, a single dot too).
  const int xs[] = {-1, 0, 1, 160, 318, 319, 320};
  const int ys[] = {-1, 0, 1, 100, 198, 199, 200};
  for (int x1 : xs) {
    for (int y1 : ys) {
      for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
          const int x2 = x1 + dx, y2 = y1 + dy;
          SCOPED_TRACE(testing::Message() << x1 << "," << y1 << " to " << x2 << "," << y2);
          Fill(0, 0, 319, 199, 200);
          Send({32, int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2), 5, 2, 0});
          std::vector<uint8_t> set(320 * 200, 200);
          std::vector<uint8_t> inverted(320 * 200, 200);
          for (auto [x, y] : BresenhamDots(x1, y1, x2, y2)) {
            if (x < 0 || x >= 320 || y < 0 || y >= 200) continue;
            set[size_t(y * 320 + x)] = 5;
            inverted[size_t(y * 320 + x)] = 200 ^ 0xFF;
          }
          ASSERT_EQ(Dots(), set);
          Fill(0, 0, 319, 199, 200);
          Send({32, int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2), -1, 2, 0});
          ASSERT_EQ(Dots(), inverted);
        }
      }
    }
  }
}

TEST_F(AdiDrawing, LinesAreClippedToTheScreen) {
  Vector(-30000, 60, 30000, 60, 1);
  for (int x = 0; x < 320; ++x) ASSERT_EQ(Dot(x, ScreenY(60)), 1) << x;
  Vector(-1000, -1000, 1000, 1000, 2);
  EXPECT_EQ(Dot(50, ScreenY(50)), 2);
  EXPECT_EQ(Dot(0, ScreenY(0)), 2);
  std::vector<uint8_t> before = Dots();
  Vector(400, 0, 400, 100, 3);               // right of the screen
  Vector(-32768, -32768, -32768, 32767, 3);  // left of it
  Send({32, 0, -5, 319, -5, 3, 2, 0});       // above it
  EXPECT_EQ(Dots(), before);
  Vector(-32768, -32768, 32767, 32767, 4);  // corner to corner: no hang, no crash
}

TEST_F(AdiDrawing, ClearsWriteOnlyWhereSomethingWasDrawnAndLeaveThePictureAModelHolds) {
  // A clear in black writes only where dots other than 0 may be: random
  // boxes, clears, lines and characters, each followed by the screen a
  // plain model of it holds.
  std::mt19937 random(24);
  auto between = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  std::vector<uint8_t> model(320 * 200, 0);
  auto set = [&](int x, int y, int colour) {
    if (x < 0 || x >= 320 || y < 0 || y >= 200) return;
    uint8_t& dot = model[size_t(y * 320 + x)];
    dot = colour == -1 ? uint8_t(dot ^ 0xFF) : uint8_t(colour);
  };
  auto box = [&](int x1, int y1, int x2, int y2, int colour) {
    for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
      for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) set(x, y, colour);
  };
  const int colours[] = {0, 0, 0, 5, 200, -1};
  for (int step = 0; step < 3000; ++step) {
    const int kind = between(0, 9);
    if (kind == 0) {
      Fill(0, 0, 319, 199, 0);
      box(0, 0, 319, 199, 0);
    } else if (kind <= 3) {
      const int x1 = between(-20, 340), y1 = between(-20, 220);
      const int x2 = between(-20, 340), y2 = between(-20, 220);
      const int colour = colours[between(0, 5)];
      Fill(x1, y1, x2, y2, colour);
      box(x1, y1, x2, y2, colour);
    } else if (kind == 4) {
      Send({3, 0, 0});  // the graphics area: x 0 to 255, screen y 16 to 143
      box(0, 16, 255, 143, 0);
    } else if (kind <= 6) {
      // Lines of a dot or two anywhere, even just off the screen; longer
      // ones within it (a line cut to the screen may step otherwise).
      int x1 = between(-1, 320), y1 = between(-1, 200);
      int x2 = x1 + between(-1, 1), y2 = y1 + between(-1, 1);
      if (between(0, 1) == 0) {
        x1 = between(0, 319), y1 = between(0, 199);
        x2 = between(0, 319), y2 = std::clamp(y1 + between(-40, 40), 0, 199);
      }
      const int colour = kind == 5 ? 3 : -1;
      Send({32, int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2), int16_t(colour), 2, 0});
      for (auto [x, y] : BresenhamDots(x1, y1, x2, y2)) set(x, y, colour);
    } else {
      const int column = between(0, 39), row = between(0, 12);
      const int bg = between(1, 255), fg = between(0, 255);
      const char text[2] = {char(between(1, 255)), 0};
      Text(text, column, row, bg, fg);
      const uint8_t* glyph = pc::Cp437Glyph8x16(uint8_t(text[0]));
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
          set(column * 8 + x, row * 16 + y, (glyph[y] & (0x80 >> x)) != 0 ? fg : bg);
    }
    ASSERT_EQ(Dots(), model) << "step " << step << ", kind " << kind;
  }
}

TEST_F(AdiDrawing, InvertedDrawingTwiceRestoresTheScreen) {
  Picture();
  std::vector<uint8_t> picture = Dots();
  auto invert_all = [&] {
    for (int i = 0; i < 10; ++i) Vector(i * 25, 0, 255 - i * 25, 127, -1);
    Vector(-500, 60, 900, 70, -1);
    Send({32, 0, 8, 319, 8, -1, 2, 0});
    Fill(100, 30, 140, 90, -1);
  };
  invert_all();
  EXPECT_NE(Dots(), picture);
  invert_all();
  EXPECT_EQ(Dots(), picture);
}

TEST_F(AdiDrawing, InvertedLineShowsOnBlackWhiteAndTheMenuBar) {
  Fill(0, 100, 319, 110, 7);
  Fill(0, 120, 319, 130, 255);
  Fill(0, 0, 319, 15, -12);
  Send({32, 10, 0, 10, 199, -1, 2, 0});
  EXPECT_GT(Luminance(Rgb(10, 50)), 200);  // on black
  EXPECT_LT(Luminance(Rgb(10, 105)), 60);  // on white (7)
  EXPECT_LT(Luminance(Rgb(10, 125)), 60);  // on white (255)
  EXPECT_LT(Luminance(Rgb(10, 5)), 100);   // on the light grey bar
}

TEST_F(AdiDrawing, FillBoxIncludesBothCornersInAnyOrder) {
  Fill(20, 30, 10, 25, 3);
  EXPECT_EQ(Dot(10, 25), 3);
  EXPECT_EQ(Dot(20, 30), 3);
  EXPECT_EQ(Dot(15, 28), 3);
  EXPECT_EQ(Dot(9, 25), 0);
  EXPECT_EQ(Dot(21, 30), 0);
  EXPECT_EQ(Dot(10, 24), 0);
  EXPECT_EQ(Dot(10, 31), 0);
  Fill(-5, -5, 2, 2, 4);
  Fill(310, 190, 4000, 4000, 5);
  EXPECT_EQ(Dot(0, 0), 4);
  EXPECT_EQ(Dot(2, 2), 4);
  EXPECT_EQ(Dot(319, 199), 5);
  // A clear takes the graphics area (x 0..255, screen y 16..143) only: the
  // status row above it and the areas cut off for the prompt and the screen
  // menu keep what they show.
  Send({3, 0, 0});
  EXPECT_EQ(Dot(0, 0), 4);
  EXPECT_EQ(Dot(319, 199), 5);
  int left = 0;
  for (int y = 16; y <= 143; ++y)
    for (int x = 0; x <= 255; ++x) left += Dot(x, y) != 0;
  EXPECT_EQ(left, 0);
}

TEST_F(AdiDrawing, PaletteIsTheColourIndex) {
  const uint32_t* p = pc::TheMachine().graphics.palette;
  const uint32_t first[10] = {RgbOf(0, 0, 0),      RgbOf(255, 0, 0),     RgbOf(255, 255, 0),
                              RgbOf(0, 255, 0),    RgbOf(0, 255, 255),   RgbOf(0, 0, 255),
                              RgbOf(255, 0, 255),  RgbOf(255, 255, 255), RgbOf(128, 128, 128),
                              RgbOf(192, 192, 192)};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(p[i], first[i]) << i;
  // The hue wheel in steps of 15 degrees: the primaries at their places.
  EXPECT_EQ(p[10], RgbOf(255, 0, 0));
  EXPECT_EQ(p[50], RgbOf(255, 255, 0));
  EXPECT_EQ(p[90], RgbOf(0, 255, 0));
  EXPECT_EQ(p[130], RgbOf(0, 255, 255));
  EXPECT_EQ(p[170], RgbOf(0, 0, 255));
  EXPECT_EQ(p[210], RgbOf(255, 0, 255));
  // Published values of the table.
  EXPECT_EQ(p[11], RgbOf(255, 127, 127));
  EXPECT_EQ(p[12], RgbOf(165, 0, 0));
  EXPECT_EQ(p[19], RgbOf(38, 19, 19));
  EXPECT_EQ(p[21], RgbOf(255, 159, 127));
  EXPECT_EQ(p[30], RgbOf(255, 127, 0));
  EXPECT_EQ(p[240], RgbOf(255, 0, 63));
  auto channel_max = [](uint32_t c) { return std::max({c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF}); };
  auto channel_min = [](uint32_t c) { return std::min({c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF}); };
  for (int hue = 10; hue < 250; hue += 10) {
    SCOPED_TRACE(hue);
    EXPECT_EQ(channel_max(p[hue]), 255u);
    EXPECT_EQ(channel_min(p[hue]), 0u);
    for (int shade = 0; shade < 8; shade += 2) {
      EXPECT_GT(channel_max(p[hue + shade]), channel_max(p[hue + shade + 2]));
      // The odd numbers: the same shade at half saturation.
      EXPECT_EQ(channel_max(p[hue + shade + 1]), channel_max(p[hue + shade]));
      EXPECT_NEAR(double(channel_min(p[hue + shade + 1])), channel_max(p[hue + shade]) / 2.0, 1.0);
    }
  }
  for (int i = 250; i < 256; ++i) {
    EXPECT_EQ(p[i] >> 16, p[i] & 0xFF);
    EXPECT_EQ((p[i] >> 8) & 0xFF, p[i] & 0xFF);
    if (i > 250) {
      EXPECT_GT(p[i] & 0xFF, p[i - 1] & 0xFF);
    }
  }
  EXPECT_EQ(p[250], RgbOf(51, 51, 51));
  EXPECT_EQ(p[255], RgbOf(255, 255, 255));
}

TEST_F(AdiDrawing, InterfaceColoursAreAReadableScheme) {
  Fill(0, 0, 9, 9, -12);
  Fill(10, 0, 19, 9, -13);
  Fill(20, 0, 29, 9, -15);
  Fill(30, 0, 39, 9, -16);
  Fill(40, 0, 49, 9, -18);
  Fill(50, 0, 59, 9, -5);
  Fill(60, 0, 69, 9, 300);
  int menu = Luminance(Rgb(0, 0)), menu_text = Luminance(Rgb(10, 0));
  int dialog = Luminance(Rgb(20, 0)), dialog_text = Luminance(Rgb(30, 0));
  EXPECT_GT(menu, 150);
  EXPECT_GT(menu - menu_text, 120);
  EXPECT_GT(dialog - dialog_text, 120);
  EXPECT_NE(Rgb(40, 0), Rgb(0, 0));
  EXPECT_NE(Rgb(40, 0), Rgb(20, 0));
  // Colours the driver does not know still show.
  EXPECT_NE(Dot(50, 0), 0);
  EXPECT_NE(Dot(60, 0), 0);
}

TEST_F(AdiDrawing, TextInCharacterCells) {
  Fill(300, 190, 300, 190, -13);
  Fill(301, 190, 301, 190, -12);
  uint32_t fg = Rgb(300, 190), bg = Rgb(301, 190);
  Text("Ab", 2, 3, -12, -13);
  for (int i = 0; i < 2; ++i) {
    const uint8_t* glyph = pc::Cp437Glyph8x16(uint8_t("Ab"[i]));
    for (int row = 0; row < 16; ++row) {
      for (int col = 0; col < 8; ++col) {
        bool on = (glyph[row] & (0x80 >> col)) != 0;
        ASSERT_EQ(Rgb(16 + i * 8 + col, 48 + row), on ? fg : bg) << i << " " << row << " " << col;
      }
    }
  }
  EXPECT_EQ(Dot(15, 48), 0);
  EXPECT_EQ(Dot(32, 48), 0);

  // Highlighted text swaps the two colours.
  Text("\xdb", 0, 0, 1, 2);
  Text("\xdb", 1, 0, 1, 2, 1);
  EXPECT_EQ(Dot(3, 7), 2);
  EXPECT_EQ(Dot(11, 7), 1);
}

TEST_F(AdiDrawing, TextStopsAtTheRightEdge) {
  Text("XYZ", 39, 0, 1, 2);
  EXPECT_NE(Dot(312, 0) + Dot(319, 8), 0);
  for (int y = 16; y < 32; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(Dot(x, y), 0) << "wrapped to the next row";
  // Cells left of the screen are skipped, the rest are drawn.
  Text("\xdb\xdb\xdc", -1, 5, 0, 3);
  EXPECT_EQ(Dot(0, 80), 3);
  EXPECT_EQ(Dot(8, 80), 0);  // the lower half block
  EXPECT_EQ(Dot(8, 95), 3);
  EXPECT_EQ(Dot(16, 80), 0);
}

TEST_F(AdiDrawing, OtherCellSizesScaleTheFont) {
  Boot("640x350:8x14");
  Initialise();
  Text("\xdb\xdc", 0, 1, 0, 1);
  for (int y = 14; y < 28; ++y) EXPECT_EQ(Dot(0, y), 1) << y;
  EXPECT_EQ(Dot(0, 28), 0);
  EXPECT_EQ(Dot(8, 14), 0);
  EXPECT_EQ(Dot(8, 27), 1);
}

}  // namespace
}  // namespace adi_test
