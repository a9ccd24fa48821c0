/*
 * Writes the text of a graphics screen as real characters over a cell picture of that screen. The
 * front end draws the picture into the grid first and sends the grid to the terminal afterwards,
 * so cells without text keep their picture. Each text row is split into runs of adjacent
 * characters; a run's start is scaled to the grid, but its characters then take one cell each.
 * Colours become the nearest entry of the terminal's palette.
 */
#include "pc/terminal/text_overlay.h"

#include <algorithm>
#include <vector>

#include "pc/core/text_screen.h"

namespace pc::terminal {
namespace {

// xterm's sixteen colours.
constexpr uint32_t kBasic[16] = {0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD,
                                 0x00CDCD, 0xE5E5E5, 0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00,
                                 0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

int Distance(uint32_t a, uint32_t b) {
  const int dr = int((a >> 16) & 0xFF) - int((b >> 16) & 0xFF);
  const int dg = int((a >> 8) & 0xFF) - int((b >> 8) & 0xFF);
  const int db = int(a & 0xFF) - int(b & 0xFF);
  return dr * dr + dg * dg + db * db;
}

// Indexes 16 to 231 are a 6 x 6 x 6 cube, the rest a grey ramp from 8 to 238. Index 196 gives i =
// 180, so red is level 5 (255) and green and blue are 0.
uint32_t Xterm256(int index) {
  if (index < 16) return kBasic[index];
  if (index < 232) {
    const int i = index - 16;
    auto level = [](int v) { return uint32_t(v == 0 ? 0 : 55 + 40 * v); };
    return (level(i / 36) << 16) | (level((i / 6) % 6) << 8) | level(i % 6);
  }
  const uint32_t grey = uint32_t(8 + 10 * (index - 232));
  return (grey << 16) | (grey << 8) | grey;
}

struct Run {
  int column = 0;  // of the screen
  int length = 0;
};

}  // namespace

int NearestTerminalColour(uint32_t rgb, int colours) {
  const int count = colours >= 256 ? 256 : colours >= 16 ? 16 : 8;
  int best = 0, best_distance = Distance(rgb, Xterm256(0));
  for (int i = 1; i < count; ++i) {
    const int d = Distance(rgb, Xterm256(i));
    // On a tie the lower index stays: pure red gives 9, not 196.
    if (d < best_distance) best = i, best_distance = d;
  }
  return best;
}

void OverlayText(const GraphicsSurface& surface, int colours, CellGrid* grid) {
  if (surface.text == nullptr || surface.width <= 0 || surface.height <= 0 || grid->width <= 0 ||
      grid->height <= 0)
    return;
  const bool monochrome = colours < 8;
  // A screen row goes below the terminal row of the one before wherever
  // their columns overlap.
  int lowest = -1;      // the terminal row the previous screen row ended on
  int lowest_left = 0;  // and the columns it covered there
  int lowest_right = -1;
  for (int r = 0; r < surface.text_rows; ++r) {
    const GraphicsTextCell* cells = surface.text + size_t(r) * size_t(surface.text_columns);
    std::vector<Run> runs;
    for (int c = 0; c < surface.text_columns; ++c) {
      if (cells[c].code == 0) continue;
      if (runs.empty() || runs.back().column + runs.back().length != c) runs.push_back({c, 0});
      ++runs.back().length;
    }
    if (runs.empty()) continue;
    // The middle of the text row picks the grid row: with 16-pixel cells, a height of 480 and 24
    // grid rows, rows 2 and 3 (middles 40 and 56) both give 2, so the second may have to move
    // down.
    const int middle_y = r * surface.cell_height + surface.cell_height / 2;
    int row = std::min(middle_y * grid->height / surface.height, grid->height - 1);
    auto at = [&](const Run& run) {
      return std::min(run.column * surface.cell_width * grid->width / surface.width,
                      grid->width - 1);
    };
    const int left = at(runs.front());
    const int right = at(runs.back()) + runs.back().length - 1;
    if (row <= lowest && left <= lowest_right && right >= lowest_left) row = lowest + 1;
    // A row pushed past the bottom is dropped.
    if (row >= grid->height) continue;
    int next_free = 0;
    for (const Run& run : runs) {
      int column = std::max(at(run), next_free);
      for (int i = 0; i < run.length && column < grid->width; ++i, ++column) {
        const GraphicsTextCell& t = cells[run.column + i];
        Cell& cell = grid->At(column, row);
        cell.character = Cp437ToUnicode(t.code);
        if (cell.character < U' ') cell.character = U' ';
        cell.foreground =
            monochrome ? 7 : uint8_t(NearestTerminalColour(surface.palette[t.foreground], colours));
        cell.background =
            monochrome ? 0 : uint8_t(NearestTerminalColour(surface.palette[t.background], colours));
        cell.bold = false;
        cell.blink = false;
      }
      // Leaves one cell free, so that runs squeezed together by the scaling don't join into one
      // word.
      next_free = column + 1;
    }
    lowest = row;
    lowest_left = left;
    // next_free - 2 is the last cell written, which lies beyond `right` when runs were shifted.
    lowest_right = std::max(right, next_free - 2);
  }
}

}  // namespace pc::terminal
