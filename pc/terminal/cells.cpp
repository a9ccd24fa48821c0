#include "pc/terminal/cells.h"

#include "pc/core/text_screen.h"

namespace pc::terminal {
namespace {

// Unchanged cells up to this many between two changed ones are written
// again rather than jumped over: a cursor move costs about as much.
constexpr int kLongestRewrite = 4;

}  // namespace

int PcToTerminalColour(int pc_colour) {
  int low = pc_colour & 7;
  int swapped = ((low & 1) << 2) | (low & 2) | ((low & 4) >> 2);
  return swapped | (pc_colour & 8);
}

void TextScreenCells(const TextScreen& screen, int colours, CellGrid* grid) {
  if (grid->width != 80 || grid->height != 25) *grid = CellGrid(80, 25);
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      uint16_t value = screen.cells[row][column];
      uint8_t code = uint8_t(value & 0xFF), attribute = uint8_t(value >> 8);
      Cell& cell = grid->At(column, row);
      char32_t c = Cp437ToUnicode(code);
      cell.character = c < 0x20 || c == 0x7F ? U' ' : c;
      int foreground = attribute & 0x0F;
      cell.background = uint8_t(PcToTerminalColour((attribute >> 4) & 7));
      cell.blink = (attribute & 0x80) != 0;
      if (colours >= 16) {
        cell.foreground = uint8_t(PcToTerminalColour(foreground));
        cell.bold = false;
      } else {
        cell.foreground = uint8_t(PcToTerminalColour(foreground & 7));
        cell.bold = (foreground & 8) != 0;
      }
    }
  }
}

void CellWriter::MoveTo(std::string& out, int row, int column) {
  if (cursor_known_ && cursor_row_ == row && cursor_column_ == column) return;
  out += caps_.move(row, column);
  cursor_row_ = row;
  cursor_column_ = column;
  cursor_known_ = true;
}

void CellWriter::SetStyle(std::string& out, const Cell& cell) {
  if (style_known_ && style_.SameStyle(cell)) return;
  // Bold and blink are only switched off by a reset of everything.
  bool reset = !style_known_ || (style_.bold && !cell.bold) || (style_.blink && !cell.blink);
  if (reset) out += caps_.reset;
  if (cell.bold && (reset || !style_.bold)) out += caps_.bold;
  if (cell.blink && (reset || !style_.blink)) out += caps_.blink;
  if (reset || style_.foreground != cell.foreground) out += caps_.foreground(cell.foreground);
  if (reset || style_.background != cell.background) out += caps_.background(cell.background);
  style_ = cell;
  style_known_ = true;
}

std::string CellWriter::Update(CellGrid& shown, const CellGrid& wanted, int top, int left) {
  std::string out;
  if (shown.width != wanted.width || shown.height != wanted.height) {
    // Nothing of the old picture is known to be there: every cell is
    // written (a cell that matches the default blank is still written).
    shown = CellGrid(wanted.width, wanted.height);
    for (Cell& c : shown.cells) c.character = 0;
  }
  for (int row = 0; row < wanted.height; ++row) {
    int column = 0;
    while (column < wanted.width) {
      if (shown.At(column, row) == wanted.At(column, row)) {
        ++column;
        continue;
      }
      // The run of cells to write: changed ones and short gaps between.
      int end = column + 1, last_changed = column;
      while (end < wanted.width && end - last_changed <= kLongestRewrite) {
        if (!(shown.At(end, row) == wanted.At(end, row))) last_changed = end;
        ++end;
      }
      end = last_changed + 1;
      bool bottom_right_unsafe = caps_.auto_margin && !caps_.eat_newline;
      if (bottom_right_unsafe && row == wanted.height - 1 && end == wanted.width) {
        end = wanted.width - 1;
        if (end <= column) break;
      }
      MoveTo(out, top + row, left + column);
      for (int c = column; c < end; ++c) {
        const Cell& cell = wanted.At(c, row);
        SetStyle(out, cell);
        if (cell.character < 0x80)
          out += char(cell.character);
        else
          AppendUtf8(out, cell.character);
        shown.At(c, row) = cell;
      }
      cursor_column_ += end - column;
      // Where the cursor is after the grid's last column depends on the
      // terminal's margins.
      if (end == wanted.width) cursor_known_ = false;
      column = end;
    }
  }
  return out;
}

}  // namespace pc::terminal
