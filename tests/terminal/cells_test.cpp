// The text screen as terminal cells, code page 437 against the C library's
// own table, and the writer that sends only what changed.
#if __has_include(<chafa/chafa.h>) && __has_include(<term.h>)

#include "pc/terminal/cells.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <set>
#include <string>

#include "pc/core/text_screen.h"
#include "pc/terminal/key_decoder.h"

namespace {

using pc::terminal::Capabilities;
using pc::terminal::Cell;
using pc::terminal::CellGrid;
using pc::terminal::CellWriter;

// Readable stand-ins for the sequences.
Capabilities FakeCaps() {
  Capabilities caps;
  caps.move = [](int row, int column) {
    return "<" + std::to_string(row) + "," + std::to_string(column) + ">";
  };
  caps.foreground = [](int c) { return "<f" + std::to_string(c) + ">"; };
  caps.background = [](int c) { return "<b" + std::to_string(c) + ">"; };
  caps.reset = "<0>";
  caps.bold = "<B>";
  caps.blink = "<K>";
  caps.colours = 256;
  return caps;
}

// The C library's code page 437 (iconv), byte by byte.
char32_t IconvCp437(uint8_t code) {
  iconv_t cd = iconv_open("UTF-32LE", "CP437");
  EXPECT_NE(cd, iconv_t(-1));
  char in[1] = {char(code)};
  char out[8] = {};
  char* in_p = in;
  char* out_p = out;
  size_t in_left = 1, out_left = sizeof out;
  size_t result = iconv(cd, &in_p, &in_left, &out_p, &out_left);
  iconv_close(cd);
  if (result == size_t(-1)) return 0;
  return char32_t(uint8_t(out[0])) | (char32_t(uint8_t(out[1])) << 8) |
         (char32_t(uint8_t(out[2])) << 16);
}

TEST(CodePage437, MatchesTheCLibraryWhereItHasGlyphsAndGoesBackFromUnicode) {
  std::set<char32_t> seen;
  for (int code = 0; code < 256; ++code) {
    char32_t c = pc::Cp437ToUnicode(uint8_t(code));
    // The C library gives the control characters at 00h-1Fh and 7Fh; the
    // PC's screen shows glyphs there.
    if (code >= 0x20 && code != 0x7F) {
      EXPECT_EQ(uint32_t(c), uint32_t(IconvCp437(uint8_t(code)))) << "code " << code;
    }
    if (code != 0) {
      EXPECT_GE(uint32_t(c), 0x20u) << "code " << code;
      EXPECT_TRUE(seen.insert(c).second)
          << "code " << code << " repeats U+" << std::hex << uint32_t(c);
    }
    if (code >= 0x20 && code != 0x7F) {
      EXPECT_EQ(pc::terminal::UnicodeToCp437(c), code) << "code " << code;
    }
  }
}

TEST(TextScreenCells, AttributesBecomeTerminalColours) {
  pc::TextScreen screen;
  for (auto& row : screen.cells) {
    for (auto& cell : row) cell = 0x0720;
  }
  screen.cells[0][0] = 0x1E41;  // yellow on blue
  screen.cells[0][1] = 0xC4DB;  // red on red, blinking, a full block
  screen.cells[0][2] = 0x0001;  // the smiling face, black on black
  CellGrid grid;
  pc::terminal::TextScreenCells(screen, 256, &grid);
  ASSERT_EQ(grid.width, 80);
  ASSERT_EQ(grid.height, 25);
  EXPECT_EQ(grid.At(0, 0), (Cell{U'A', 11, 4, false, false}));
  EXPECT_EQ(grid.At(1, 0), (Cell{U'\u2588', 1, 1, false, true}));
  EXPECT_EQ(grid.At(2, 0), (Cell{U'\u263A', 0, 0, false, false}));
  EXPECT_EQ(grid.At(79, 24), (Cell{U' ', 7, 0, false, false}));
  // Eight colours: the bright ones as bold.
  pc::terminal::TextScreenCells(screen, 8, &grid);
  EXPECT_EQ(grid.At(0, 0), (Cell{U'A', 3, 4, true, false}));
  // Brown and cyan change places in the terminal's numbering, grey stays.
  EXPECT_EQ(pc::terminal::PcToTerminalColour(6), 3);
  EXPECT_EQ(pc::terminal::PcToTerminalColour(3), 6);
  EXPECT_EQ(pc::terminal::PcToTerminalColour(7), 7);
  EXPECT_EQ(pc::terminal::PcToTerminalColour(9), 12);
}

CellGrid Blank(int w, int h) {
  return CellGrid(w, h);
}

TEST(CellWriter, WritesEverythingOnceThenOnlyWhatChanged) {
  CellWriter writer(FakeCaps());
  CellGrid shown;
  CellGrid wanted = Blank(80, 25);
  std::string first = writer.Update(shown, wanted);
  // One move per row, one style, 2000 blanks.
  EXPECT_EQ(first.substr(0, 16), "<0,0><0><f7><b0>");
  size_t blanks = 0;
  for (char c : first) blanks += c == ' ';
  EXPECT_EQ(blanks, 2000u);
  EXPECT_EQ(writer.Update(shown, wanted), "");

  wanted.At(5, 3).character = U'X';
  EXPECT_EQ(writer.Update(shown, wanted), "<3,5>X");
  // Two changes a few cells apart: the cells between are written again
  // rather than jumped over; far apart: two moves. A character outside
  // ASCII goes as UTF-8.
  wanted.At(10, 4).character = U'a';
  wanted.At(12, 4).character = U'b';
  wanted.At(70, 4).character = U'\u2592';
  EXPECT_EQ(writer.Update(shown, wanted), "<4,10>a b<4,70>\xE2\x96\x92");
  // The same cell again right after: the cursor is known to be past it.
  wanted.At(71, 4).character = U'c';
  EXPECT_EQ(writer.Update(shown, wanted), "c");
}

TEST(CellWriter, ChangesOnlyTheAttributesThatDiffer) {
  CellWriter writer(FakeCaps());
  CellGrid shown;
  CellGrid wanted = Blank(4, 1);
  writer.Update(shown, wanted);
  wanted.At(0, 0) = Cell{U'a', 2, 0, false, false};
  wanted.At(1, 0) = Cell{U'b', 2, 5, false, false};
  wanted.At(2, 0) = Cell{U'c', 2, 5, true, true};
  wanted.At(3, 0) = Cell{U'd', 2, 5, false, false};
  // Bold and blink go only with a reset of everything.
  EXPECT_EQ(writer.Update(shown, wanted), "<0,0><f2>a<b5>b<B><K>c<0><f2><b5>d");
}

TEST(CellWriter, NeverWritesTheBottomRightCellWhereItWouldScroll) {
  Capabilities caps = FakeCaps();
  caps.auto_margin = true;
  caps.eat_newline = false;
  CellWriter writer(caps);
  CellGrid shown;
  CellGrid wanted = Blank(3, 2);
  for (Cell& c : wanted.cells) c.character = U'x';
  std::string out = writer.Update(shown, wanted, 1, 2);
  EXPECT_EQ(out, "<1,2><0><f7><b0>xxx<2,2>xx");
}

}  // namespace

#endif
