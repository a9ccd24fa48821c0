// Program code that reaches past pc/pc.h into the machine.
#include "pc/core/machine.h"

int ScreenRows() {
  return int(sizeof pc::TextScreen::cells / sizeof pc::TextScreen::cells[0]);
}
