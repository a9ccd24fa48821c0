/*
 * Turns a typed character or a key name into a BIOS key word, with 0 for no match. Characters are
 * found by their place in a row of consecutive scan codes. Names are tried against a fixed list,
 * then as F1 to F10, then as Ctrl plus a letter, which borrows its scan code from the character
 * lookup.
 */
#include "pc/core/keymap.h"

#include <cctype>
#include <cstring>

namespace pc {
namespace {

// Scan codes of the main block of a US keyboard: each row lists the
// unshifted and the shifted character of consecutive keys.
struct KeyRow {
  uint8_t first_scan;
  const char* plain;
  const char* shifted;
};

constexpr KeyRow kRows[] = {
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
};

}  // namespace

uint16_t KeyWordForChar(char c) {
  if (c == ' ') return 0x3920;
  if (c == '\r' || c == '\n') return 0x1C0D;
  if (c == '\t') return 0x0F09;
  for (const KeyRow& row : kRows) {
    const char* p = std::strchr(row.plain, c);
    // strchr also finds the terminating NUL, so without this test '\0' would match the first row's
    // end. A match adds its offset: 's' is 0x1E + 1, giving 0x1F73.
    if (c != '\0' && p != nullptr)
      return uint16_t(((row.first_scan + (p - row.plain)) << 8) | uint8_t(c));
    p = std::strchr(row.shifted, c);
    if (c != '\0' && p != nullptr) {
      return uint16_t(((row.first_scan + (p - row.shifted)) << 8) | uint8_t(c));
    }
  }
  return 0;
}

uint8_t ScanCodeOfLetter(char letter) {
  uint16_t key = KeyWordForChar(char(std::tolower(uint8_t(letter))));
  return uint8_t(key >> 8);
}

uint16_t KeyWordForName(const std::string& name) {
  struct Named {
    const char* name;
    uint16_t key;
  };
  static const Named kNamed[] = {
      {"Enter", 0x1C0D}, {"Esc", 0x011B},  {"Tab", 0x0F09},   {"Bksp", 0x0E08}, {"Up", 0x4800},
      {"Down", 0x5000},  {"Left", 0x4B00}, {"Right", 0x4D00}, {"Home", 0x4700}, {"End", 0x4F00},
      {"PgUp", 0x4900},  {"PgDn", 0x5100}, {"Ins", 0x5200},   {"Del", 0x5300},
  };
  for (const Named& n : kNamed) {
    if (name == n.name) return n.key;
  }
  if (name.size() >= 2 && name[0] == 'F') {
    int number = std::atoi(name.c_str() + 1);
    // Converting the number back rejects spellings atoi tolerates, such as "F05" or "F5x".
    if (number >= 1 && number <= 10 && std::to_string(number) == name.substr(1)) {
      return uint16_t((0x3B + number - 1) << 8);
    }
  }
  if (name.size() == 6 && name.compare(0, 5, "Ctrl-") == 0 && std::isalpha(uint8_t(name[5]))) {
    char letter = char(std::toupper(uint8_t(name[5])));
    // Ctrl-C combines scan code 0x2E with character 3: 0x2E03.
    return uint16_t((ScanCodeOfLetter(letter) << 8) | (letter - 'A' + 1));
  }
  return 0;
}

}  // namespace pc
