#include "pc/window/keyboard.h"

#include <SDL.h>

#include "pc/core/keymap.h"
#include "pc/core/text_screen.h"

namespace pc::window {
namespace {

struct ScanPair {
  SDL_Scancode sdl;
  uint8_t pc;
};

// Keys of the PC's 101/102-key keyboard by position. The gray keys that
// repeat a keypad key (E0 prefix) carry the keypad key's code, which is
// what BIOS function 00h hands the program for them.
constexpr ScanPair kScanCodes[] = {
    {SDL_SCANCODE_ESCAPE, 0x01},
    {SDL_SCANCODE_1, 0x02},
    {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05},
    {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07},
    {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A},
    {SDL_SCANCODE_0, 0x0B},
    {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D},
    {SDL_SCANCODE_BACKSPACE, 0x0E},
    {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10},
    {SDL_SCANCODE_W, 0x11},
    {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14},
    {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16},
    {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_RETURN, 0x1C},
    {SDL_SCANCODE_LCTRL, 0x1D},
    {SDL_SCANCODE_A, 0x1E},
    {SDL_SCANCODE_S, 0x1F},
    {SDL_SCANCODE_D, 0x20},
    {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22},
    {SDL_SCANCODE_H, 0x23},
    {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26},
    {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29},
    {SDL_SCANCODE_LSHIFT, 0x2A},
    {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_NONUSHASH, 0x2B},  // the ISO key beside Enter sits where US has backslash
    {SDL_SCANCODE_Z, 0x2C},
    {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E},
    {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30},
    {SDL_SCANCODE_N, 0x31},
    {SDL_SCANCODE_M, 0x32},
    {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34},
    {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_RSHIFT, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37},
    {SDL_SCANCODE_LALT, 0x38},
    {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A},
    {SDL_SCANCODE_F1, 0x3B},
    {SDL_SCANCODE_F2, 0x3C},
    {SDL_SCANCODE_F3, 0x3D},
    {SDL_SCANCODE_F4, 0x3E},
    {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40},
    {SDL_SCANCODE_F7, 0x41},
    {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43},
    {SDL_SCANCODE_F10, 0x44},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
    {SDL_SCANCODE_SCROLLLOCK, 0x46},
    {SDL_SCANCODE_KP_7, 0x47},
    {SDL_SCANCODE_KP_8, 0x48},
    {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_MINUS, 0x4A},
    {SDL_SCANCODE_KP_4, 0x4B},
    {SDL_SCANCODE_KP_5, 0x4C},
    {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_1, 0x4F},
    {SDL_SCANCODE_KP_2, 0x50},
    {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_0, 0x52},
    {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
    {SDL_SCANCODE_F11, 0x57},
    {SDL_SCANCODE_F12, 0x58},
    {SDL_SCANCODE_KP_ENTER, 0x1C},
    {SDL_SCANCODE_RCTRL, 0x1D},
    {SDL_SCANCODE_KP_DIVIDE, 0x35},
    {SDL_SCANCODE_RALT, 0x38},
    {SDL_SCANCODE_HOME, 0x47},
    {SDL_SCANCODE_UP, 0x48},
    {SDL_SCANCODE_PAGEUP, 0x49},
    {SDL_SCANCODE_LEFT, 0x4B},
    {SDL_SCANCODE_RIGHT, 0x4D},
    {SDL_SCANCODE_END, 0x4F},
    {SDL_SCANCODE_DOWN, 0x50},
    {SDL_SCANCODE_PAGEDOWN, 0x51},
    {SDL_SCANCODE_INSERT, 0x52},
    {SDL_SCANCODE_DELETE, 0x53},
};

bool IsModifier(int scancode) {
  switch (scancode) {
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_LGUI:
    case SDL_SCANCODE_RGUI:
    case SDL_SCANCODE_MODE:
    case SDL_SCANCODE_CAPSLOCK:
    case SDL_SCANCODE_NUMLOCKCLEAR:
    case SDL_SCANCODE_SCROLLLOCK:
      return true;
    default:
      return false;
  }
}

bool IsKeypad(int scancode) {
  return scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_PERIOD;
}

// The letter a US keyboard has on a scan code, or 0.
char UsLetterOfScan(uint8_t scan) {
  static const char kTop[] = "qwertyuiop";
  static const char kMiddle[] = "asdfghjkl";
  static const char kBottom[] = "zxcvbnm";
  if (scan >= 0x10 && scan <= 0x19) return kTop[scan - 0x10];
  if (scan >= 0x1E && scan <= 0x26) return kMiddle[scan - 0x1E];
  if (scan >= 0x2C && scan <= 0x32) return kBottom[scan - 0x2C];
  return 0;
}

constexpr uint16_t Word(uint8_t scan, uint8_t character = 0) {
  return uint16_t((scan << 8) | character);
}

// The cursor and page keys with and without Ctrl; the Ctrl forms that only
// the extended BIOS functions report are left out, as function 00h drops
// them.
uint16_t NavigationWord(uint8_t scan, bool ctrl) {
  if (!ctrl) return Word(scan);
  switch (scan) {
    case 0x47:
      return 0x7700;  // Ctrl-Home
    case 0x49:
      return 0x8400;  // Ctrl-PgUp
    case 0x4B:
      return 0x7300;  // Ctrl-Left
    case 0x4D:
      return 0x7400;  // Ctrl-Right
    case 0x4F:
      return 0x7500;  // Ctrl-End
    case 0x51:
      return 0x7600;  // Ctrl-PgDn
    default:
      return 0;
  }
}

// Decodes one UTF-8 sequence at `i`; malformed bytes come out as U+FFFD.
char32_t NextCodePoint(std::string_view s, size_t& i) {
  uint8_t lead = uint8_t(s[i++]);
  int extra = lead < 0x80         ? 0
              : (lead >> 5) == 6  ? 1
              : (lead >> 4) == 14 ? 2
              : (lead >> 3) == 30 ? 3
                                  : -1;
  if (extra < 0) return 0xFFFD;
  char32_t c = extra == 0 ? lead : char32_t(lead & (0x3F >> extra));
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size() || (uint8_t(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (uint8_t(s[i++]) & 0x3F);
  }
  return c;
}

}  // namespace

uint8_t PcScanCode(int sdl_scancode) {
  for (const ScanPair& pair : kScanCodes) {
    if (pair.sdl == sdl_scancode) return pair.pc;
  }
  return 0;
}

uint8_t UnicodeToCp437(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return uint8_t(c);
  for (int code = 0x80; code <= 0xFF; ++code) {
    if (Cp437ToUnicode(uint8_t(code)) == c) return uint8_t(code);
  }
  return 0;
}

KeyAction KeyTranslator::Press(int sdl_scancode, int sdl_keycode, KeyModifiers mods) {
  if (IsModifier(sdl_scancode)) {
    // Ctrl-Break: the PC's Break is Ctrl with Pause, or with Scroll Lock as
    // on the first keyboards.
    if (sdl_scancode == SDL_SCANCODE_SCROLLLOCK && mods.ctrl) return {KeyAction::kBreak, 0};
    return {};
  }
  if (sdl_scancode == SDL_SCANCODE_PAUSE && mods.ctrl) return {KeyAction::kBreak, 0};

  text_scan_ = 0;
  swallow_text_ = false;
  uint8_t scan = PcScanCode(sdl_scancode);
  if (scan == 0) return {};

  uint16_t word = 0;
  // Shift turns Num Lock round for the keypad, as on the PC.
  bool keypad_moves = IsKeypad(sdl_scancode) && mods.num_lock == mods.shift;
  if (sdl_scancode >= SDL_SCANCODE_F1 && sdl_scancode <= SDL_SCANCODE_F10) {
    int n = sdl_scancode - SDL_SCANCODE_F1;
    uint8_t base = mods.alt ? 0x68 : mods.ctrl ? 0x5E : mods.shift ? 0x54 : 0x3B;
    word = Word(uint8_t(base + n));
  } else if (sdl_scancode == SDL_SCANCODE_F11 || sdl_scancode == SDL_SCANCODE_F12) {
    word = 0;  // only the extended keyboard functions know these
  } else if ((sdl_scancode >= SDL_SCANCODE_INSERT && sdl_scancode <= SDL_SCANCODE_UP) ||
             keypad_moves) {
    if (!mods.alt && scan != 0x4C) word = NavigationWord(scan, mods.ctrl);
  } else if (scan == 0x1C) {
    if (!mods.alt) word = mods.ctrl ? 0x1C0A : 0x1C0D;
  } else if (scan == 0x01) {
    word = 0x011B;
  } else if (scan == 0x0E) {
    if (!mods.alt) word = mods.ctrl ? 0x0E7F : 0x0E08;
  } else if (scan == 0x0F) {
    if (!mods.alt && !mods.ctrl) word = mods.shift ? 0x0F00 : 0x0F09;
  } else if (mods.ctrl && !mods.alt) {
    // The letter comes from the layout (Ctrl-Z is where the layout has Z),
    // or from the key's US letter when the layout's letters are not Latin.
    char letter =
        sdl_keycode >= 'a' && sdl_keycode <= 'z' ? char(sdl_keycode) : UsLetterOfScan(scan);
    if (letter != 0) word = Word(scan, uint8_t(letter - 'a' + 1));
  } else if (mods.alt && !mods.ctrl) {
    if (UsLetterOfScan(scan) != 0) {
      word = Word(scan);
    } else if (scan >= 0x02 && scan <= 0x0D) {
      word = Word(uint8_t(scan + 0x76));  // Alt-1 ... Alt-= are 0x7800 ... 0x8300
    }
  } else {
    // A key that types: its word comes with the text.
    text_scan_ = scan;
    return {};
  }
  // Whatever text the host makes of this key is already in the word (or
  // has no BIOS form).
  swallow_text_ = true;
  if (word == 0) return {};
  return {KeyAction::kWord, word};
}

std::vector<uint16_t> KeyTranslator::Text(std::string_view utf8) {
  std::vector<uint16_t> words;
  if (swallow_text_) {
    swallow_text_ = false;
    return words;
  }
  for (size_t i = 0; i < utf8.size();) {
    uint8_t c = UnicodeToCp437(NextCodePoint(utf8, i));
    if (c == 0) continue;
    // Text that no key of ours announced (an input method, a compose
    // sequence) gets the scan code of the US key for its character.
    uint8_t scan = text_scan_ != 0 ? text_scan_
                   : c < 0x80      ? uint8_t(KeyWordForChar(char(c)) >> 8)
                                   : 0;
    text_scan_ = 0;
    words.push_back(Word(scan, c));
  }
  text_scan_ = 0;
  return words;
}

}  // namespace pc::window
