// The text console: the 80 x 25 screen of character and attribute cells, the
// text window, the cursor, and DOS standard output written at the cursor.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "pc/boundary.h"

namespace pc::con {

constexpr int kColumns = 80;
constexpr int kRows = 25;

// The text window, in screen columns 1-80 and rows 1-25 (inclusive). Every
// position below is relative to the window, 1-based.
void Window(int left, int top, int right, int bottom);
void GotoXY(int x, int y);
int WhereX();
int WhereY();

void TextAttr(uint8_t attribute);
void TextColor(uint8_t foreground);       // low nibble (and blink bit 0x80)
void TextBackground(uint8_t background);  // 0-7
uint8_t CurrentAttr();

void ClrScr();
void ClrEol();
void InsLine();
void DelLine();

// Writes text into the window at the cursor in the current attribute; "\n"
// moves down (scrolling the window), "\r" to the window's left edge.
void PutCh(char c);
void CPuts(const char* text);
void CPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Saves and restores a rectangle of cells (2 bytes each: character, then
// attribute), in screen coordinates.
void GetText(int left, int top, int right, int bottom, void* cells);
void PutText(int left, int top, int right, int bottom, const void* cells);

}  // namespace pc::con

namespace pc::dos {

// DOS standard output and standard error (handles 1 and 2), text mode: "\n"
// becomes CR LF, written at the cursor over the whole screen as the DOS
// console does.
void Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void VPrintf(const char* format, va_list args);
void Puts(const char* text);  // no newline added
void PutChar(char c);

// DOS string output (function 09h): the text up to a "$".
void PrintDollarString(const char* text);
// Console input without echo (function 08h / 07h): waits for a key and
// returns its character (0 for an extended key; the scan code follows).
int GetCharNoEcho();

}  // namespace pc::dos
