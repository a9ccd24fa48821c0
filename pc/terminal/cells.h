// What the terminal shows, cell by cell, and the bytes that bring it from
// one picture to the next: only changed cells are written, with the fewest
// cursor moves and attribute changes the description allows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pc/boundary.h"
#include "pc/core/machine.h"

namespace pc::terminal {

// Colours are the terminal's colour numbers (setaf / setab).
struct Cell {
  char32_t character = U' ';
  uint8_t foreground = 7;
  uint8_t background = 0;
  bool bold = false;
  bool blink = false;

  bool operator==(const Cell&) const = default;
  bool SameStyle(const Cell& o) const {
    return foreground == o.foreground && background == o.background && bold == o.bold &&
           blink == o.blink;
  }
};

struct CellGrid {
  int width = 0, height = 0;
  std::vector<Cell> cells;

  CellGrid() = default;
  CellGrid(int w, int h) : width(w), height(h), cells(size_t(w) * size_t(h)) {}
  Cell& At(int column, int row) { return cells[size_t(row) * size_t(width) + size_t(column)]; }
  const Cell& At(int column, int row) const {
    return cells[size_t(row) * size_t(width) + size_t(column)];
  }
};

// The escape sequences the writer needs, from the terminal's description.
struct Capabilities {
  std::function<std::string(int row, int column)> move;  // cup, 0-based
  std::function<std::string(int colour)> foreground;     // setaf
  std::function<std::string(int colour)> background;     // setab
  std::string reset;                                     // sgr0
  std::string bold;
  std::string blink;
  int colours = 8;
  // Writing the last column leaves the cursor there (xenl) or wraps it
  // (am without xenl: the bottom right cell is then never written).
  bool auto_margin = true;
  bool eat_newline = true;
};

// How the PC's text attributes become terminal colours.
// The terminal numbers the eight colours red = 1, blue = 4; the PC the
// other way round.
int PcToTerminalColour(int pc_colour);

// The text screen as cells: code page 437 as Unicode, the attribute as
// colours (bright foreground as bold where the terminal has only eight,
// bit 7 as blink).
void TextScreenCells(const TextScreen& screen, int colours, CellGrid* grid);

// Brings the terminal from `shown` to `wanted` (same size; the grid is
// placed at `top`, `left` of the terminal) and returns the bytes. `shown`
// becomes `wanted`.
class CellWriter {
 public:
  explicit CellWriter(Capabilities caps) : caps_(std::move(caps)) {}

  std::string Update(CellGrid& shown, const CellGrid& wanted, int top = 0, int left = 0);
  // Forget where the cursor is and which attributes are set (after other
  // output, a resize or a picture).
  void Forget() {
    cursor_known_ = false;
    style_known_ = false;
  }
  // After the writer's output the cursor is moved; this records where.
  void CursorMovedTo(int row, int column) {
    cursor_row_ = row;
    cursor_column_ = column;
    cursor_known_ = true;
  }
  const Capabilities& caps() const { return caps_; }

 private:
  void MoveTo(std::string& out, int row, int column);
  void SetStyle(std::string& out, const Cell& cell);

  Capabilities caps_;
  bool cursor_known_ = false;
  int cursor_row_ = 0, cursor_column_ = 0;
  bool style_known_ = false;
  Cell style_;
};

}  // namespace pc::terminal
