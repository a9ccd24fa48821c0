// The console layer over the text screen (the conio functions of a DOS C
// library) and DOS standard output.
#include "pc/core/console.h"

#include <cstdio>
#include <string>

#include "pc/core/bios.h"
#include "pc/core/machine.h"
#include "pc/core/text_screen.h"

namespace pc::con {
namespace {

TextScreen& S() {
  return TheMachine().screen;
}

void Changed() {
  TheMachine().ScreenChanged();
}

// Moves the cursor to the next window line, scrolling the window at its
// bottom.
void WindowLineFeed(TextScreen& s) {
  // Only the row changes, never the column. On the window's bottom row the cursor stays put and
  // the text moves up under it.
  if (s.cursor_y < s.win_bottom) {
    ++s.cursor_y;
  } else {
    ScrollRect(s, s.win_left, s.win_top, s.win_right, s.win_bottom, 1, s.attribute, true);
  }
}

void WindowPut(TextScreen& s, char c) {
  switch (c) {
    case '\n':
      WindowLineFeed(s);
      return;
    case '\r':
      s.cursor_x = s.win_left;
      return;
    case '\a':
      pc::bios::SpeakerOn(750);
      return;
    case '\b':
      // Stops at the window's left edge, without going back to the row above, and leaves the
      // character it passes over in place.
      if (s.cursor_x > s.win_left) --s.cursor_x;
      return;
    default:
      // The attribute is the high byte and the character the low one: attribute 0x07 with 'A'
      // gives 0x0741. The cast to uint8_t matters where char is signed, since a character above
      // 0x7F would otherwise set every attribute bit.
      s.cells[s.cursor_y][s.cursor_x] = uint16_t((s.attribute << 8) | uint8_t(c));
      // The wrap comes right after the last column is written, so filling the window's bottom
      // right cell scrolls it at once.
      if (++s.cursor_x > s.win_right) {
        s.cursor_x = s.win_left;
        WindowLineFeed(s);
      }
  }
}

}  // namespace

void Window(int left, int top, int right, int bottom) {
  // A window that is off the screen or inside out is ignored, and the old one stays in force.
  if (left < 1 || top < 1 || right > kColumns || bottom > kRows || left > right || top > bottom)
    return;
  TextScreen& s = S();
  // Arguments count from 1, the stored edges from 0: Window(10, 5, 40, 20) stores 9, 4, 39, 19.
  s.win_left = left - 1;
  s.win_top = top - 1;
  s.win_right = right - 1;
  s.win_bottom = bottom - 1;
  s.cursor_x = s.win_left;
  s.cursor_y = s.win_top;
  Changed();
}

void GotoXY(int x, int y) {
  TextScreen& s = S();
  int sx = s.win_left + x - 1, sy = s.win_top + y - 1;
  if (x < 1 || y < 1 || sx > s.win_right || sy > s.win_bottom) return;
  s.cursor_x = sx;
  s.cursor_y = sy;
  Changed();
}

int WhereX() {
  return S().cursor_x - S().win_left + 1;
}
int WhereY() {
  return S().cursor_y - S().win_top + 1;
}

void TextAttr(uint8_t attribute) {
  S().attribute = attribute;
}
void TextColor(uint8_t foreground) {
  // Keeps the background bits and replaces the blink bit with the colour: 0x1F with foreground
  // 0x0E becomes 0x1E.
  S().attribute = uint8_t((S().attribute & 0x70) | (foreground & 0x8F));
}
void TextBackground(uint8_t background) {
  // Keeps the foreground and blink: 0x1E with background 4 becomes 0x4E.
  S().attribute = uint8_t((S().attribute & 0x8F) | ((background & 0x07) << 4));
}
uint8_t CurrentAttr() {
  return S().attribute;
}

void ClrScr() {
  TextScreen& s = S();
  // A count of 0 blanks the whole rectangle, as in the BIOS scroll call.
  ScrollRect(s, s.win_left, s.win_top, s.win_right, s.win_bottom, 0, s.attribute, true);
  s.cursor_x = s.win_left;
  s.cursor_y = s.win_top;
  Changed();
}

void ClrEol() {
  TextScreen& s = S();
  for (int x = s.cursor_x; x <= s.win_right; ++x) {
    s.cells[s.cursor_y][x] = uint16_t((s.attribute << 8) | ' ');
  }
  Changed();
}

void InsLine() {
  TextScreen& s = S();
  // Scrolls down from the cursor's row, so the window's bottom line is lost; DelLine runs the same
  // rectangle upwards.
  ScrollRect(s, s.win_left, s.cursor_y, s.win_right, s.win_bottom, 1, s.attribute, false);
  Changed();
}

void DelLine() {
  TextScreen& s = S();
  ScrollRect(s, s.win_left, s.cursor_y, s.win_right, s.win_bottom, 1, s.attribute, true);
  Changed();
}

void PutCh(char c) {
  WindowPut(S(), c);
  Changed();
}

void CPuts(const char* text) {
  TextScreen& s = S();
  for (const char* p = text; *p != '\0'; ++p) WindowPut(s, *p);
  Changed();
}

void CPrintf(const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  // Text beyond 1023 characters is cut off here, unlike in VPrintf.
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  CPuts(buffer);
}

void GetText(int left, int top, int right, int bottom, void* cells) {
  auto* out = static_cast<uint8_t*>(cells);
  const TextScreen& s = S();
  for (int y = top - 1; y <= bottom - 1; ++y) {
    for (int x = left - 1; x <= right - 1; ++x) {
      // Cells off the screen read as grey blanks, so the buffer is filled for the full rectangle:
      // 80 by 25 takes 4000 bytes.
      uint16_t cell = (y >= 0 && y < kRows && x >= 0 && x < kColumns) ? s.cells[y][x] : 0x0720;
      *out++ = uint8_t(cell);
      *out++ = uint8_t(cell >> 8);
    }
  }
}

void PutText(int left, int top, int right, int bottom, const void* cells) {
  const auto* in = static_cast<const uint8_t*>(cells);
  TextScreen& s = S();
  for (int y = top - 1; y <= bottom - 1; ++y) {
    // The input advances for off-screen cells too, which keeps the rest lined up with what GetText
    // saved.
    for (int x = left - 1; x <= right - 1; ++x, in += 2) {
      if (y >= 0 && y < kRows && x >= 0 && x < kColumns) {
        s.cells[y][x] = uint16_t(in[0] | (in[1] << 8));
      }
    }
  }
  Changed();
}

}  // namespace pc::con

namespace pc::detail {

void DosStdoutWrite(const char* bytes, size_t count) {
  Machine& m = TheMachine();
  for (size_t i = 0; i < count; ++i) {
    if (bytes[i] == '\a' && m.front) m.front->Beep();
    ScreenTeletype(m, bytes[i]);
  }
  // The front end gets the bytes unchanged, CRs included; the headless one drops those itself.
  if (m.front) m.front->StandardOutput(bytes, count);
  m.ScreenChanged();
}

}  // namespace pc::detail

namespace pc::dos {

void VPrintf(const char* format, va_list args) {
  char stack_buffer[1024];
  va_list copy;
  // The first pass uses up its argument list, and a long text needs a second pass over the same
  // arguments.
  va_copy(copy, args);
  int n = std::vsnprintf(stack_buffer, sizeof stack_buffer, format, copy);
  va_end(copy);
  if (n < 0) return;
  // The count leaves out the terminator: 1023 characters still fit, 1024 take the second pass.
  if (size_t(n) < sizeof stack_buffer) {
    Puts(stack_buffer);
    return;
  }
  std::string big(size_t(n) + 1, '\0');
  std::vsnprintf(big.data(), big.size(), format, args);
  Puts(big.c_str());
}

void Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  VPrintf(format, args);
  va_end(args);
}

void Puts(const char* text) {
  // Text mode: each "\n" goes out as CR LF, as the C library does on DOS.
  std::string out;
  for (const char* p = text; *p != '\0'; ++p) {
    // A CR already in the text is kept, so "\r\n" goes out as CR CR LF.
    if (*p == '\n') out += '\r';
    out += *p;
  }
  detail::DosStdoutWrite(out.data(), out.size());
}

void PutChar(char c) {
  char text[2] = {c, '\0'};
  // Going through Puts gives '\n' its CR; a zero character writes nothing.
  Puts(text);
}

void PrintDollarString(const char* text) {
  const char* end = text;
  while (*end != '\0' && *end != '$') ++end;
  // Written without the CR that Puts adds; a text lacking "$" ends at its terminator.
  detail::DosStdoutWrite(text, size_t(end - text));
}

namespace {
// The scan code of an extended key, for the read after the one that gave
// its zero.
struct PendingScan {
  int scan = -1;
};
}  // namespace

int GetCharNoEcho() {
  int& pending_scan = TheMachine().Part<PendingScan>().scan;
  // No scan waiting is -1, because 0 is a possible scan value.
  if (pending_scan >= 0) {
    int scan = pending_scan;
    pending_scan = -1;
    return scan;
  }
  uint16_t key = pc::bios::ReadKey();
  // Key 0x3B00 returns 0 now and 0x3B on the next call, which then reads no key.
  if ((key & 0xFF) == 0) pending_scan = key >> 8;
  return key & 0xFF;
}

}  // namespace pc::dos
