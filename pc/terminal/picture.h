// The display driver's framebuffer in the terminal, drawn by chafa: as
// sixel or kitty images where the terminal shows them, as character cells
// otherwise; fitted to the terminal with the picture's aspect kept.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/boundary.h"
#include "pc/core/machine.h"
#include "pc/terminal/cells.h"

typedef struct ChafaCanvas ChafaCanvas;
typedef struct ChafaCanvasConfig ChafaCanvasConfig;
typedef struct ChafaSymbolMap ChafaSymbolMap;
typedef struct ChafaTermInfo ChafaTermInfo;

namespace pc::terminal {

enum class PictureMode { kCells, kSixels, kKitty };

// What chafa knows the terminal to show, from the environment it runs in
// (TERM, TERM_PROGRAM, VTE_VERSION...).
PictureMode DetectPictureMode();
const char* PictureModeName(PictureMode mode);
// The mode of a name PictureModeName gives; false for any other.
bool PictureModeNamed(const std::string& name, PictureMode* mode);

// Where the picture sits in the terminal, in cells.
struct Placement {
  int left = 0, top = 0, columns = 0, rows = 0;
  bool operator==(const Placement&) const = default;
};

class Picture {
 public:
  // `colours` is the terminal's colour count, for the cell mode.
  Picture(PictureMode mode, int colours);
  ~Picture();
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  PictureMode mode() const { return mode_; }

  // Fits a `width` x `height` picture into a terminal of `columns` x
  // `rows` cells of `cell_width` x `cell_height` pixels (0 when the
  // terminal does not say), centred.
  Placement Fit(int width, int height, int columns, int rows, int cell_width, int cell_height);

  // Cell mode: the picture as cells (placement.columns x placement.rows).
  void DrawCells(const GraphicsSurface& surface, CellGrid* grid);
  // Image modes: the bytes of the image, to be written with the cursor at
  // the placement's top left corner.
  std::string DrawImage(const GraphicsSurface& surface);

  // The screen pixel under a terminal cell's centre; false outside.
  bool CellToPixel(int column, int row, int width, int height, int* x, int* y) const;

 private:
  ChafaCanvas* Canvas(const GraphicsSurface& surface);

  PictureMode mode_;
  int colours_;
  Placement placement_;
  int cell_width_ = 0, cell_height_ = 0;
  ChafaSymbolMap* symbols_ = nullptr;
  ChafaTermInfo* term_info_ = nullptr;
  ChafaCanvasConfig* config_ = nullptr;
  ChafaCanvas* canvas_ = nullptr;
  std::vector<uint8_t> reduced_;
  std::vector<uint8_t> rgb_;
};

// Reduces the framebuffer to `width` x `height` pixels (at most its own
// size), each the colour that differs from its block's ground where any
// does: thin lines and small marks survive, as on a plotter.
void ReduceKeepingLines(const GraphicsSurface& surface, int width, int height,
                        std::vector<uint8_t>* out);

// The pixels a terminal cell stands for when the terminal does not say.
constexpr int kDefaultCellWidth = 10;
constexpr int kDefaultCellHeight = 20;

}  // namespace pc::terminal
