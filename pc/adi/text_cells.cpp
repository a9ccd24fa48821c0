// The text on the framebuffer, cell by cell.
#include <algorithm>

#include "pc/adi/adi.h"

namespace pc::adi {
namespace {

// Dialogs open over dialogs a few deep; older saved areas are long gone.
constexpr size_t kMostSaved = 16;

}  // namespace

// Cell sizes are held to at least 1 because CellsUnder divides by them. Saved areas are dropped,
// as their cells were counted on the old grid.
void TextCells::Reset(int columns, int rows, int cell_width, int cell_height) {
  columns_ = std::max(columns, 0);
  rows_ = std::max(rows, 0);
  cell_width_ = std::max(cell_width, 1);
  cell_height_ = std::max(cell_height, 1);
  cells_.assign(size_t(columns_) * size_t(rows_), GraphicsTextCell{});
  saved_.clear();
}

void TextCells::Put(int column, int row, uint8_t code, Ink foreground, Ink background) {
  if (column < 0 || row < 0 || column >= columns_ || row >= rows_) return;
  cells_[size_t(row) * size_t(columns_) + size_t(column)] =
      GraphicsTextCell{code, foreground.index, background.index};
}

// On true, the range lies within the grid, so callers index cells_ unchecked.
bool TextCells::CellsUnder(const Rect& dots, int* c1, int* r1, int* c2, int* r2) const {
  if (dots.Empty() || columns_ == 0 || rows_ == 0) return false;
  // The first and last cell whose middle lies inside.
  auto first = [](int from, int size) {
    // Rounds up to the next middle: with cells 8 dots wide, 4 gives cell 0 and 5 gives cell 1.
    return from <= 0 ? 0 : (from - size / 2 + size - 1) / size;
  };
  *c1 = first(dots.x1, cell_width_);
  *r1 = first(dots.y1, cell_height_);
  *c2 = std::min((dots.x2 - cell_width_ / 2) / cell_width_, columns_ - 1);
  *r2 = std::min((dots.y2 - cell_height_ / 2) / cell_height_, rows_ - 1);
  // Division truncates toward zero, so an edge at dot 3 would give (3 - 4) / 8 = 0 and wrongly
  // take in cell 0.
  if (dots.x2 < cell_width_ / 2 || dots.y2 < cell_height_ / 2) return false;
  // Dots 5 to 11 hold no middle: first 1, last 0. An area beyond the last column or row also ends
  // here.
  return *c1 <= *c2 && *r1 <= *r2;
}

void TextCells::Cover(const Rect& dots) {
  int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
  if (!CellsUnder(dots, &c1, &r1, &c2, &r2)) return;
  for (int r = r1; r <= r2; ++r) {
    auto row = cells_.begin() + ptrdiff_t(size_t(r) * size_t(columns_));
    std::fill(row + c1, row + c2 + 1, GraphicsTextCell{});
  }
}

void TextCells::ScrollUp() {
  if (rows_ == 0) return;
  std::move(cells_.begin() + columns_, cells_.end(), cells_.begin());
  std::fill(cells_.end() - columns_, cells_.end(), GraphicsTextCell{});
}

void TextCells::Save(const Rect& dots) {
  int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
  Saved saved;
  saved.dots = dots;
  if (CellsUnder(dots, &c1, &r1, &c2, &r2)) {
    for (int r = r1; r <= r2; ++r) {
      auto row = cells_.begin() + ptrdiff_t(size_t(r) * size_t(columns_));
      saved.cells.insert(saved.cells.end(), row + c1, row + c2 + 1);
    }
  }
  // The oldest area is at the front and makes room.
  if (saved_.size() >= kMostSaved) saved_.erase(saved_.begin());
  saved_.push_back(std::move(saved));
}

void TextCells::Restore(const Rect& dots) {
  // Searched from the newest, so areas saved twice with equal corners come back last first.
  auto it = std::find_if(saved_.rbegin(), saved_.rend(), [&](const Saved& s) {
    return s.dots.x1 == dots.x1 && s.dots.y1 == dots.y1 && s.dots.x2 == dots.x2 &&
           s.dots.y2 == dots.y2;
  });
  if (it == saved_.rend()) {
    // Dots without their text: what was written over them is gone.
    Cover(dots);
    return;
  }
  int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
  if (CellsUnder(dots, &c1, &r1, &c2, &r2)) {
    // Equal dots on an unchanged grid give the range Save walked, so the stored cells run out
    // exactly with the last row.
    auto from = it->cells.begin();
    for (int r = r1; r <= r2; ++r) {
      auto row = cells_.begin() + ptrdiff_t(size_t(r) * size_t(columns_));
      std::copy(from, from + (c2 - c1 + 1), row + c1);
      from += c2 - c1 + 1;
    }
  }
  // A reverse iterator's base lies one element further on, hence the step before erasing. Each
  // saved area serves one Restore.
  saved_.erase(std::next(it).base());
}

}  // namespace pc::adi
