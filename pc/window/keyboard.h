// Host keys as BIOS key words: the physical key gives the scan code, the
// host's keyboard layout gives the character, so that a German or French
// keyboard types its own characters on the keys it has.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "pc/boundary.h"

namespace pc::window {

// The scan code (set 1, as the BIOS leaves it in the high byte of a key
// word) of the key at an SDL scancode, which names a key by its position;
// 0 when a PC keyboard has no such key.
uint8_t PcScanCode(int sdl_scancode);

// The code page 437 byte that shows a Unicode character, or 0 when the PC
// cannot show it.
uint8_t UnicodeToCp437(char32_t c);

struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;  // the left Alt only: the right one is AltGr on many layouts
  bool num_lock = false;
};

// What a key going down asks of the machine.
struct KeyAction {
  enum Kind { kNothing, kWord, kBreak } kind = kNothing;
  uint16_t word = 0;
};

// Pairs the host's key-down events with its text input. A key that types
// text gives its key word only when the text arrives (a dead key, say,
// types nothing); keys that type no text (Ctrl-letters, function and
// cursor keys) give theirs at once.
class KeyTranslator {
 public:
  KeyAction Press(int sdl_scancode, int sdl_keycode, KeyModifiers mods);
  // Text input (UTF-8): one key word per character the PC can show.
  std::vector<uint16_t> Text(std::string_view utf8);

 private:
  uint8_t text_scan_ = 0;      // the key whose text is expected next
  bool swallow_text_ = false;  // the last key gave its word already
};

}  // namespace pc::window
