// The framebuffer reduced to the dots of the cells, and the picture fitted
// to the terminal.
#if __has_include(<chafa/chafa.h>) && __has_include(<term.h>)

#include "pc/terminal/picture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Surface {
  std::vector<uint8_t> pixels;
  std::vector<uint32_t> palette = std::vector<uint32_t>(256, 0);
  pc::GraphicsSurface surface;
  Surface(int w, int h, uint8_t ground) : pixels(size_t(w) * size_t(h), ground) {
    palette[7] = 0xFFFFFF;
    palette[8] = 0x555555;
    surface.width = w;
    surface.height = h;
    surface.pixels = pixels.data();
    surface.palette = palette.data();
  }
  void Set(int x, int y, uint8_t v) { pixels[size_t(y) * size_t(surface.width) + size_t(x)] = v; }
};

TEST(ReduceKeepingLines, AThinLineOrMarkOutlivesItsGround) {
  Surface s(1024, 768, 0);
  for (int y = 0; y < 768; ++y) s.Set(500, y, 7);  // a line one pixel wide
  s.Set(10, 10, 2);                                // a single dot
  std::vector<uint8_t> out;
  pc::terminal::ReduceKeepingLines(s.surface, 160, 100, &out);
  ASSERT_EQ(out.size(), 160u * 100u);
  for (int y = 0; y < 100; ++y) {
    EXPECT_EQ(out[size_t(y) * 160 + 78], 7) << y;  // 500 * 160 / 1024
    EXPECT_EQ(out[size_t(y) * 160 + 77], 0) << y;
  }
  EXPECT_EQ(out[1 * 160 + 1], 2);
  // On a grey ground the black text is the mark; a plain block keeps its
  // ground.
  Surface bar(64, 16, 8);
  bar.Set(3, 3, 0);
  pc::terminal::ReduceKeepingLines(bar.surface, 8, 2, &out);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 8);
  EXPECT_EQ(out[15], 8);
}

TEST(Picture, FitsTheTerminalKeepingTheAspectAndMapsCellsToPixels) {
  pc::terminal::Picture cells(pc::terminal::PictureMode::kCells, 256);
  // Cells twice as high as wide: a 4:3 picture in 200 x 60 is as high as
  // the terminal and centred across.
  pc::terminal::Placement p = cells.Fit(1024, 768, 200, 60, 10, 20);
  EXPECT_EQ(p.rows, 60);
  EXPECT_NEAR(p.columns, 160, 1);
  EXPECT_EQ(p.top, 0);
  EXPECT_EQ(p.left, (200 - p.columns) / 2);
  int x = 0, y = 0;
  ASSERT_TRUE(cells.CellToPixel(p.left, 0, 1024, 768, &x, &y));
  EXPECT_LT(x, 8);
  EXPECT_LT(y, 13);
  ASSERT_TRUE(cells.CellToPixel(p.left + p.columns - 1, 59, 1024, 768, &x, &y));
  EXPECT_GT(x, 1015);
  EXPECT_GT(y, 755);
  EXPECT_FALSE(cells.CellToPixel(p.left - 1, 10, 1024, 768, &x, &y));
  // An image keeps the bottom row free, so that it never scrolls.
  pc::terminal::Picture sixels(pc::terminal::PictureMode::kSixels, 256);
  EXPECT_EQ(sixels.Fit(1024, 768, 200, 60, 10, 20).rows, 59);
  // The cells drawn are the placement's.
  Surface s(1024, 768, 0);
  pc::terminal::CellGrid grid;
  cells.DrawCells(s.surface, &grid);
  EXPECT_EQ(grid.width, p.columns);
  EXPECT_EQ(grid.height, p.rows);
  EXPECT_EQ(grid.At(3, 3).character, U' ');
}

}  // namespace

#endif
