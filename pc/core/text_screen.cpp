/*
 * Works on the 80 by 25 text screen, whose 16-bit cells hold the attribute in the high byte and a
 * code page 437 character in the low byte. ScreenTeletype hands a character to the graphics
 * callback or to TeletypeWrite, which moves the cursor and calls ScrollRect when it passes row 24.
 * The two text exports drop the attributes and pass each character through Cp437ToUnicode and
 * AppendUtf8.
 */
#include "pc/core/text_screen.h"

#include <algorithm>

namespace pc {

void ScrollRect(TextScreen& s, int left, int top, int right, int bottom, int lines,
                uint8_t attribute, bool up) {
  if (left > right || top > bottom) return;
  int height = bottom - top + 1;
  // A zero, negative or too large count becomes the full height, so that no source row falls
  // inside the rectangle and every cell turns blank.
  if (lines <= 0 || lines > height) lines = height;
  const uint16_t blank = uint16_t((attribute << 8) | ' ');
  if (up) {
    for (int y = top; y <= bottom; ++y) {
      for (int x = left; x <= right; ++x) {
        s.cells[y][x] = y + lines <= bottom ? s.cells[y + lines][x] : blank;
      }
    }
  } else {
    // Bottom row first, so that each source row is read before it is overwritten; the upward
    // scroll goes top row first for the same reason.
    for (int y = bottom; y >= top; --y) {
      for (int x = left; x <= right; ++x) {
        s.cells[y][x] = y - lines >= top ? s.cells[y - lines][x] : blank;
      }
    }
  }
}

void TeletypeWrite(TextScreen& s, char c) {
  switch (c) {
    case '\r':
      s.cursor_x = 0;
      return;
    case '\n':
      ++s.cursor_y;
      break;
    case '\b':
      if (s.cursor_x > 0) --s.cursor_x;
      return;
    case '\a':
      return;  // the caller sounds the speaker
    default: {
      uint16_t& cell = s.cells[s.cursor_y][s.cursor_x];
      // Only the character changes; the cell keeps its attribute.
      cell = uint16_t((cell & 0xFF00) | uint8_t(c));
      // Column 79 wraps at once, so a character written at row 24, column 79 already scrolls the
      // screen.
      if (++s.cursor_x >= 80) {
        s.cursor_x = 0;
        ++s.cursor_y;
      }
      break;
    }
  }
  if (s.cursor_y > 24) {
    ScrollRect(s, 0, 0, 79, 24, 1, 0x07, true);
    s.cursor_y = 24;
  }
}

void ScreenTeletype(Machine& m, char c) {
  // Without a callback, output in graphics mode still goes to the text cells.
  if (m.graphics_mode && m.graphics_teletype) {
    m.graphics_teletype(c);
  } else {
    TeletypeWrite(m.screen, c);
  }
}

char32_t Cp437ToUnicode(uint8_t c) {
  static const char32_t kLow[32] = {0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
                                    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
                                    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
                                    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
  static const char32_t kHigh[128] = {
      0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
      0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
      0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1,
      0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
      0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
      0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
      0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
      0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
      0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393,
      0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
      0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0,
      0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
  if (c < 32) return kLow[c];
  if (c == 127) return 0x2302;
  if (c < 128) return c;
  return kHigh[c - 128];
}

// Six bits go into each continuation byte: U+2502 takes the three-byte branch and gives E2 94 82.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

std::string ScreenText(const TextScreen& s) {
  std::string out;
  out.reserve(25 * 82);
  for (const auto& row : s.cells) {
    for (uint16_t cell : row) AppendUtf8(out, Cp437ToUnicode(uint8_t(cell)));
    out += '\n';
  }
  return out;
}

namespace {

// Bytes 0x00 and 0xFF count as blank too, as they convert to a space and a no-break space.
bool IsBlank(uint16_t cell) {
  uint8_t c = uint8_t(cell);
  return c == ' ' || c == 0x00 || c == 0xFF;
}

}  // namespace

std::string ScreenTextForHost(const TextScreen& screen) {
  std::string text;
  size_t kept = 0;  // the length up to the last line that has something
  for (const auto& row : screen.cells) {
    int end = 80;
    while (end > 0 && IsBlank(row[end - 1])) --end;
    for (int col = 0; col < end; ++col) AppendUtf8(text, Cp437ToUnicode(uint8_t(row[col])));
    text += '\n';
    // Empty lines between filled ones stay, since a later filled line moves the mark past them; an
    // all-blank screen gives an empty string.
    if (end > 0) kept = text.size();
  }
  text.resize(kept);
  return text;
}

// When the result is false, neither output is written.
bool CursorLines(uint16_t shape, int* first, int* last) {
  if (shape & 0x2000) return false;
  int start = (shape >> 8) & 0x1F;
  int end = shape & 0x1F;
  if (start > end || start > 15) return false;
  if (end <= 7) {
    // Shapes counted in 8-line cells, as programs set them for the CGA: the
    // VGA shows the underline one line above the bottom of its 16 lines and
    // scales the taller shapes.
    if (end == 7 && start >= 5) {
      start += 7;
      end = 14;
    } else {
      // Each of the 8 lines covers two of the 16: 0x0007 gives 0 to 15, 0x0206 gives 4 to 13.
      start *= 2;
      end = end * 2 + 1;
    }
  }
  *first = start;
  *last = std::min(end, 15);
  return true;
}

}  // namespace pc
