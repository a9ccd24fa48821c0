// DOS and BIOS text written while the framebuffer is shown. The BIOS of a PC
// draws such text on the graphics screen in character cells at its cursor,
// wrapping at the right edge and scrolling the whole screen up at the
// bottom; the programs rely on it for every message and key wait they give
// while a drawing is on the screen.
#include "pc/adi/adi.h"
#include "pc/core/machine.h"

namespace pc::adi {
namespace {

// White on black, as the BIOS writes with the default attribute.
constexpr Ink kTextInk{7, false};
constexpr Ink kBackgroundInk{0, false};

void NewLine(Driver& d) {
  if (++d.text_row < d.layout.rows) return;
  d.text_row = d.layout.rows - 1;
  PointerAside aside(d.pointer, d.screen, d.screen.Bounds());
  d.screen.ScrollUp(d.mode.cell_height, kBackgroundInk);
  d.text.ScrollUp();
}

}  // namespace

void Teletype(Driver& d, char c) {
  const int cw = d.mode.cell_width, ch = d.mode.cell_height;
  switch (c) {
    case '\r':
      d.text_column = 0;
      break;
    case '\n':
      NewLine(d);
      break;
    case '\b':
      if (d.text_column > 0) --d.text_column;
      break;
    case '\a':
      break;  // the caller sounds the speaker
    default: {
      int x = d.text_column * cw, y = d.text_row * ch;
      {
        PointerAside aside(d.pointer, d.screen, Rect{x, y, x + cw - 1, y + ch - 1});
        d.screen.Character(x, y, uint8_t(c), cw, ch, kTextInk, kBackgroundInk);
        d.text.Put(d.text_column, d.text_row, uint8_t(c), kTextInk, kBackgroundInk);
      }
      if (++d.text_column >= d.layout.columns) {
        d.text_column = 0;
        NewLine(d);
      }
      break;
    }
  }
  d.machine->ScreenChanged();
}

}  // namespace pc::adi
