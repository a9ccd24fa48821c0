// The code page 437 font taken from the host's console font: each character
// must be the one code page 437 has at that place.
#include <set>
#include <vector>

#include "pc/adi/font8x16.h"
#include "tests/adi/adi_fixture.h"

namespace adi_test {
namespace {

std::vector<uint8_t> Rows(uint8_t code) {
  const uint8_t* g = pc::Cp437Glyph8x16(code);
  return std::vector<uint8_t>(g, g + 16);
}

int Dots(uint8_t code) {
  int n = 0;
  for (uint8_t row : Rows(code)) n += __builtin_popcount(row);
  return n;
}

TEST(AdiFont, BlockCharactersArePlacedByCodePage437) {
  EXPECT_EQ(Rows(0xDB), std::vector<uint8_t>(16, 0xFF));  // full block
  EXPECT_EQ(Rows(0xDD), std::vector<uint8_t>(16, 0xF0));  // left half
  EXPECT_EQ(Rows(0xDE), std::vector<uint8_t>(16, 0x0F));  // right half
  std::vector<uint8_t> lower = Rows(0xDC), upper = Rows(0xDF);
  EXPECT_EQ(lower.front(), 0x00);
  EXPECT_EQ(lower.back(), 0xFF);
  EXPECT_EQ(upper.front(), 0xFF);
  EXPECT_EQ(upper.back(), 0x00);
  for (int row = 0; row < 16; ++row) EXPECT_EQ(uint8_t(lower[row] ^ upper[row]), 0xFF) << row;
  // The shades grow darker from 0xB0 to 0xB2.
  EXPECT_LT(Dots(0xB0), Dots(0xB1));
  EXPECT_LT(Dots(0xB1), Dots(0xB2));
  // Box drawing: a horizontal line (0xC4) and a vertical one (0xB3) cross in 0xC5.
  for (int row = 0; row < 16; ++row) {
    EXPECT_EQ(uint8_t(Rows(0xC4)[row] | Rows(0xB3)[row]), Rows(0xC5)[row]) << row;
  }
}

TEST(AdiFont, BlanksAndPrintableCharacters) {
  EXPECT_EQ(Dots(' '), 0);
  EXPECT_EQ(Dots(0x00), 0);
  EXPECT_EQ(Dots(0xFF), 0);  // the no-break space
  std::set<std::vector<uint8_t>> seen;
  for (int c = 0x21; c < 0x7F; ++c) {
    EXPECT_GT(Dots(uint8_t(c)), 0) << c;
    EXPECT_TRUE(seen.insert(Rows(uint8_t(c))).second) << "two characters look alike: " << c;
  }
  for (int c = 0x80; c < 0xFF; ++c) EXPECT_GT(Dots(uint8_t(c)), 0) << c;
  for (int c = 0x01; c < 0x20; ++c) EXPECT_GT(Dots(uint8_t(c)), 0) << c;
  // Upper and lower case differ; a capital has nothing below the base line.
  EXPECT_NE(Rows('A'), Rows('a'));
  EXPECT_EQ(Rows('A')[15], 0);
}

}  // namespace
}  // namespace adi_test
