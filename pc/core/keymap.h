// BIOS key words: scan code in the high byte, character in the low byte.
#pragma once

#include <cstdint>
#include <string>

#include "pc/boundary.h"

namespace pc {

// The key word a US keyboard produces for a printable ASCII character
// (Shift included), or 0 when no key types it.
uint16_t KeyWordForChar(char c);

// Named keys of the headless script ("Enter", "F1", "PgDn", "Ctrl-C"...);
// 0 when unknown.
uint16_t KeyWordForName(const std::string& name);

// The scan code of a letter key A-Z (either case), or of a digit.
uint8_t ScanCodeOfLetter(char letter);

}  // namespace pc
