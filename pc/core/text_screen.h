// Operations on the text screen cells shared by the BIOS, the console and
// the front ends.
#pragma once

#include <string>

#include "pc/boundary.h"
#include "pc/core/machine.h"

namespace pc {

// Scrolls the rectangle (0-based, inclusive) up or down by `lines` (0: the
// whole rectangle is cleared), filling with blanks in `attribute`.
void ScrollRect(TextScreen& s, int left, int top, int right, int bottom, int lines,
                uint8_t attribute, bool up);

// The BIOS teletype: writes one character at the cursor over the whole
// screen (CR, LF, BS, BEL handled), scrolling at the bottom.
void TeletypeWrite(TextScreen& s, char c);

// One character of DOS or BIOS text output at the cursor of the screen the
// machine shows: the text screen, or the display driver's framebuffer while
// it is in graphics mode.
void ScreenTeletype(Machine& m, char c);

// The Unicode character of a code page 437 byte.
char32_t Cp437ToUnicode(uint8_t c);
void AppendUtf8(std::string& out, char32_t c);

// The screen as 25 lines of 80 characters, UTF-8, each ending in "\n".
std::string ScreenText(const TextScreen& s);

// What DOS leaves on the text screen, for the host's standard output:
// UTF-8 lines without their trailing blanks, trailing empty lines dropped.
std::string ScreenTextForHost(const TextScreen& screen);

// The scan lines (0-15 of the 16-line cell) the BIOS cursor shape covers;
// false when the cursor is hidden.
bool CursorLines(uint16_t shape, int* first, int* last);

}  // namespace pc
