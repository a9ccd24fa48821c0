// The text of a graphics screen over its picture in cells.
#include "pc/terminal/text_overlay.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using pc::GraphicsTextCell;
using pc::terminal::CellGrid;

// A screen of 16 x 8 cells of 8 x 8 dots, shown in a grid of 8 x 4.
struct Screen {
  std::vector<GraphicsTextCell> text = std::vector<GraphicsTextCell>(16 * 8);
  std::array<uint32_t, 256> palette{};
  pc::GraphicsSurface surface;
  Screen() {
    palette[1] = 0xFFFFFF;
    palette[2] = 0x0000EE;
    surface.width = 128;
    surface.height = 64;
    surface.palette = palette.data();
    surface.text_columns = 16;
    surface.text_rows = 8;
    surface.cell_width = 8;
    surface.cell_height = 8;
    surface.text = text.data();
  }
  void Write(int column, int row, const std::string& s) {
    for (size_t i = 0; i < s.size(); ++i)
      text[size_t(row) * 16 + size_t(column) + i] = GraphicsTextCell{uint8_t(s[i]), 1, 2};
  }
};

std::string Row(const CellGrid& grid, int row) {
  std::string s;
  for (int c = 0; c < grid.width; ++c) s += char(grid.At(c, row).character);
  return s;
}

TEST(OverlayText, RunsKeepTogetherAndLinesKeepTheirOwnRows) {
  Screen screen;
  screen.Write(0, 0, "AB");
  screen.Write(2, 0, "CD");  // right after: one run
  screen.Write(6, 0, "EF");  // would start inside the run before: after it
  screen.Write(2, 2, "ONE");
  screen.Write(2, 3, "TWO");  // the same grid row as ONE: the next one
  screen.Write(2, 4, "SIX");  // and so on down
  CellGrid grid(8, 4);
  pc::terminal::OverlayText(screen.surface, 256, &grid);
  EXPECT_EQ(Row(grid, 0), "ABCD EF ");
  EXPECT_EQ(Row(grid, 1), " ONE    ");
  EXPECT_EQ(Row(grid, 2), " TWO    ");
  EXPECT_EQ(Row(grid, 3), " SIX    ");
  EXPECT_EQ(grid.At(0, 0).foreground, 15);
  EXPECT_EQ(grid.At(0, 0).background, 4);
  // Cells without text keep the picture.
  EXPECT_EQ(grid.At(7, 3).character, U' ');
}

TEST(OverlayText, NearestColoursOfTheTerminal) {
  EXPECT_EQ(pc::terminal::NearestTerminalColour(0x000000, 8), 0);
  EXPECT_EQ(pc::terminal::NearestTerminalColour(0xFF0000, 16), 9);
  EXPECT_EQ(pc::terminal::NearestTerminalColour(0xAAAAAA, 8), 7);
  EXPECT_EQ(pc::terminal::NearestTerminalColour(0x5F87AF, 256), 67);
}

}  // namespace
