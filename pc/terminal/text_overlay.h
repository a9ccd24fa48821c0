// The text of a graphics screen (the menu bar, pull-downs, dialogs, lists,
// prompts, messages) written over its picture in cells as the terminal's own
// characters, where it stands, in its colours: shrunk to the terminal's cells
// the display driver's font is only blocks. No host calls.
#pragma once

#include <cstdint>

#include "pc/boundary.h"
#include "pc/core/machine.h"
#include "pc/terminal/cells.h"

namespace pc::terminal {

// `grid` holds the picture of `surface` in cells; its text is written over
// it. A run of text keeps its characters together, a run after it on the
// same screen row comes after it, and a text row never shares a terminal
// row with the one above where they overlap, so that small terminals still
// show every line of a list, squeezed towards the bottom.
void OverlayText(const GraphicsSurface& surface, int colours, CellGrid* grid);

// The terminal colour number nearest to 0x00RRGGBB among the `colours` (8,
// 16 or 256) of an xterm-like palette.
int NearestTerminalColour(uint32_t rgb, int colours);

}  // namespace pc::terminal
