#include "tools/lib/generated_drawing.h"

#include <algorithm>
#include <cmath>

#include "tools/lib/dwg_writer.h"

namespace vexlo_tools {
namespace {

constexpr double kCellSize = 4.0;
// A cell holds 4.75 entities on average; the grid is laid out about as
// wide as the screen is against its height.
constexpr double kEntitiesPerCell = 4.75;
constexpr double kAspect = 1.5;

}  // namespace

std::vector<uint8_t> BuildGeneratedDrawing(int64_t entities) {
  DwgWriter w("AC1009");
  const int16_t walls = w.AddLayer("WALLS", 1);
  const int16_t text = w.AddLayer("TEXT", 3);
  const int pane = w.BeginBlock("PANE", {0, 0});
  w.Line({0, 0}, {1, 0});
  w.Line({1, 0}, {1, 1});
  w.Arc({0.5, 0.5}, 0.4, 0.0, 3.0);
  w.EndBlock();
  const int window = w.BeginBlock("WINDOW", {0, 0});
  w.Insert(pane, {0, 0});
  w.Insert(pane, {1, 0}, {}, {.rotation = 0.5});
  w.Text({0, -0.5}, 0.2, "W-12 %%c30", {.layer = text});
  w.EndBlock();
  const int64_t cells_per_row =
      std::max<int64_t>(1, std::llround(std::sqrt(double(entities) / kEntitiesPerCell * kAspect)));
  int64_t written = 0;
  int64_t cell = 0;
  for (; written < entities; ++cell) {
    const double x = double(cell % cells_per_row) * kCellSize;
    const double y = double(cell / cells_per_row) * kCellSize;
    // The parts of one cell in order, until the count is reached.
    for (int part = 0; part < 5 && written < entities; ++part) {
      switch (part) {
        case 0:
          w.Line({x, y}, {x + 3, y}, {.layer = walls});
          break;
        case 1:
          w.Circle({x + 1, y + 1}, 0.5 + double(cell % 7) * 0.1);
          break;
        case 2:
          w.Arc({x + 2, y + 2}, 1.0, 0.0, 2.0);
          break;
        case 3:
          if (cell % 2 != 0) continue;
          w.Text({x, y + 3}, 0.3, "ROOM 101", {.layer = text});
          break;
        default:
          if (cell % 4 != 0) continue;
          w.Insert(window, {x + 0.5, y + 0.5}, {}, {.x_scale = 0.8, .y_scale = 0.8});
          break;
      }
      ++written;
    }
  }
  const double width = double(cells_per_row) * kCellSize;
  const double rows = double((std::max<int64_t>(cell, 1) + cells_per_row - 1) / cells_per_row);
  const double height = rows * kCellSize;
  w.SetExtents({0, 0, 0}, {width, height, 0});
  // A view a little larger than the drawing.
  w.SetView(width / 2, height / 2, std::max(height, width / kAspect) * 1.05, kAspect);
  return w.Build();
}

}  // namespace vexlo_tools
