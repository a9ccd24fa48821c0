// Host keys to BIOS key words. The expected words are written out key by
// key from the PC keyboard's scan code set 1 and the BIOS character codes,
// not derived from the table under test.
#if __has_include(<SDL2/SDL_keycode.h>)

#include "pc/window/keyboard.h"

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pc::window::KeyAction;
using pc::window::KeyModifiers;
using pc::window::KeyTranslator;

KeyModifiers Shift() {
  KeyModifiers m;
  m.shift = true;
  return m;
}
KeyModifiers Ctrl() {
  KeyModifiers m;
  m.ctrl = true;
  return m;
}
KeyModifiers Alt() {
  KeyModifiers m;
  m.alt = true;
  return m;
}
// Shift is a parameter here because it reverses Num Lock on the keypad, and the tests need both
// states together.
KeyModifiers NumLock(bool shift = false) {
  KeyModifiers m;
  m.num_lock = true;
  m.shift = shift;
  return m;
}

// A key that types: nothing at key-down, the word with the host's text.
std::vector<uint16_t> Type(KeyTranslator& keys, SDL_Scancode key, const std::string& text,
                           KeyModifiers mods = {}) {
  // The key-down must come before the text: it leaves the scan code that Text then joins with the
  // character. Key code 0 means that the host's layout names no letter.
  KeyAction press = keys.Press(key, 0, mods);
  EXPECT_EQ(press.kind, KeyAction::kNothing) << "key " << key;
  return keys.Text(text);
}

// One key with its text and key word, without and with Shift. A word has the scan code in the high
// byte and the character in the low byte: "a" is 0x1E61, scan code 0x1E and character 0x61. Shift
// changes only the low byte, so "A" is 0x1E41.
struct TypedKey {
  SDL_Scancode key;
  const char* plain;
  uint16_t plain_word;
  const char* shifted;
  uint16_t shifted_word;
};

// The main block of a US keyboard.
const TypedKey kTypedKeys[] = {
    {SDL_SCANCODE_GRAVE, "`", 0x2960, "~", 0x297E},
    {SDL_SCANCODE_1, "1", 0x0231, "!", 0x0221},
    {SDL_SCANCODE_2, "2", 0x0332, "@", 0x0340},
    {SDL_SCANCODE_3, "3", 0x0433, "#", 0x0423},
    {SDL_SCANCODE_4, "4", 0x0534, "$", 0x0524},
    {SDL_SCANCODE_5, "5", 0x0635, "%", 0x0625},
    {SDL_SCANCODE_6, "6", 0x0736, "^", 0x075E},
    {SDL_SCANCODE_7, "7", 0x0837, "&", 0x0826},
    {SDL_SCANCODE_8, "8", 0x0938, "*", 0x092A},
    {SDL_SCANCODE_9, "9", 0x0A39, "(", 0x0A28},
    {SDL_SCANCODE_0, "0", 0x0B30, ")", 0x0B29},
    {SDL_SCANCODE_MINUS, "-", 0x0C2D, "_", 0x0C5F},
    {SDL_SCANCODE_EQUALS, "=", 0x0D3D, "+", 0x0D2B},
    {SDL_SCANCODE_Q, "q", 0x1071, "Q", 0x1051},
    {SDL_SCANCODE_W, "w", 0x1177, "W", 0x1157},
    {SDL_SCANCODE_E, "e", 0x1265, "E", 0x1245},
    {SDL_SCANCODE_R, "r", 0x1372, "R", 0x1352},
    {SDL_SCANCODE_T, "t", 0x1474, "T", 0x1454},
    {SDL_SCANCODE_Y, "y", 0x1579, "Y", 0x1559},
    {SDL_SCANCODE_U, "u", 0x1675, "U", 0x1655},
    {SDL_SCANCODE_I, "i", 0x1769, "I", 0x1749},
    {SDL_SCANCODE_O, "o", 0x186F, "O", 0x184F},
    {SDL_SCANCODE_P, "p", 0x1970, "P", 0x1950},
    {SDL_SCANCODE_LEFTBRACKET, "[", 0x1A5B, "{", 0x1A7B},
    {SDL_SCANCODE_RIGHTBRACKET, "]", 0x1B5D, "}", 0x1B7D},
    {SDL_SCANCODE_BACKSLASH, "\\", 0x2B5C, "|", 0x2B7C},
    {SDL_SCANCODE_A, "a", 0x1E61, "A", 0x1E41},
    {SDL_SCANCODE_S, "s", 0x1F73, "S", 0x1F53},
    {SDL_SCANCODE_D, "d", 0x2064, "D", 0x2044},
    {SDL_SCANCODE_F, "f", 0x2166, "F", 0x2146},
    {SDL_SCANCODE_G, "g", 0x2267, "G", 0x2247},
    {SDL_SCANCODE_H, "h", 0x2368, "H", 0x2348},
    {SDL_SCANCODE_J, "j", 0x246A, "J", 0x244A},
    {SDL_SCANCODE_K, "k", 0x256B, "K", 0x254B},
    {SDL_SCANCODE_L, "l", 0x266C, "L", 0x264C},
    {SDL_SCANCODE_SEMICOLON, ";", 0x273B, ":", 0x273A},
    {SDL_SCANCODE_APOSTROPHE, "'", 0x2827, "\"", 0x2822},
    {SDL_SCANCODE_Z, "z", 0x2C7A, "Z", 0x2C5A},
    {SDL_SCANCODE_X, "x", 0x2D78, "X", 0x2D58},
    {SDL_SCANCODE_C, "c", 0x2E63, "C", 0x2E43},
    {SDL_SCANCODE_V, "v", 0x2F76, "V", 0x2F56},
    {SDL_SCANCODE_B, "b", 0x3062, "B", 0x3042},
    {SDL_SCANCODE_N, "n", 0x316E, "N", 0x314E},
    {SDL_SCANCODE_M, "m", 0x326D, "M", 0x324D},
    {SDL_SCANCODE_COMMA, ",", 0x332C, "<", 0x333C},
    {SDL_SCANCODE_PERIOD, ".", 0x342E, ">", 0x343E},
    {SDL_SCANCODE_SLASH, "/", 0x352F, "?", 0x353F},
    {SDL_SCANCODE_SPACE, " ", 0x3920, " ", 0x3920},
};

TEST(WindowKeys, MainBlockTypesUsCharactersWithSetOneScanCodes) {
  // One translator serves the whole table, so a scan code left over from one key would show up in
  // the next key's word. Comparing whole vectors also demands exactly one word for each text.
  KeyTranslator keys;
  for (const TypedKey& k : kTypedKeys) {
    EXPECT_EQ(Type(keys, k.key, k.plain), std::vector<uint16_t>{k.plain_word}) << k.plain;
    EXPECT_EQ(Type(keys, k.key, k.shifted, Shift()), std::vector<uint16_t>{k.shifted_word})
        << k.shifted;
  }
}

TEST(WindowKeys, KeypadTypesDigitsWithNumLockAndMovesWithout) {
  struct Pad {
    SDL_Scancode key;
    const char* text;
    uint16_t digit_word;
    uint16_t move_word;  // 0: no word without Num Lock
  };
  // With Num Lock the low byte is the digit, as in 0x4737 for "7"; without it the same scan code
  // comes with a low byte of 0, as in 0x4700. The 5 in the middle has no movement, so its word is
  // 0.
  const Pad kPad[] = {
      {SDL_SCANCODE_KP_7, "7", 0x4737, 0x4700},      {SDL_SCANCODE_KP_8, "8", 0x4838, 0x4800},
      {SDL_SCANCODE_KP_9, "9", 0x4939, 0x4900},      {SDL_SCANCODE_KP_4, "4", 0x4B34, 0x4B00},
      {SDL_SCANCODE_KP_5, "5", 0x4C35, 0},           {SDL_SCANCODE_KP_6, "6", 0x4D36, 0x4D00},
      {SDL_SCANCODE_KP_1, "1", 0x4F31, 0x4F00},      {SDL_SCANCODE_KP_2, "2", 0x5032, 0x5000},
      {SDL_SCANCODE_KP_3, "3", 0x5133, 0x5100},      {SDL_SCANCODE_KP_0, "0", 0x5230, 0x5200},
      {SDL_SCANCODE_KP_PERIOD, ".", 0x532E, 0x5300},
  };
  KeyTranslator keys;
  for (const Pad& p : kPad) {
    EXPECT_EQ(Type(keys, p.key, p.text, NumLock()), std::vector<uint16_t>{p.digit_word}) << p.text;
    // A movement has no text from the host, so its word must already be in the result of the
    // key-down.
    KeyAction press = keys.Press(p.key, 0, {});
    EXPECT_EQ(press.word, p.move_word) << p.text;
    // Shift turns Num Lock round.
    EXPECT_EQ(keys.Press(p.key, 0, NumLock(true)).word, p.move_word) << p.text;
  }
  // The operator keys type without Num Lock. Star, minus and plus have scan codes of their own, so
  // the keypad's minus is 0x4A2D and not the main block's 0x0C2D. The keypad's slash shares 0x35
  // with the main one and gives the same word.
  EXPECT_EQ(Type(keys, SDL_SCANCODE_KP_MULTIPLY, "*"), std::vector<uint16_t>{0x372A});
  EXPECT_EQ(Type(keys, SDL_SCANCODE_KP_MINUS, "-"), std::vector<uint16_t>{0x4A2D});
  EXPECT_EQ(Type(keys, SDL_SCANCODE_KP_PLUS, "+"), std::vector<uint16_t>{0x4E2B});
  EXPECT_EQ(Type(keys, SDL_SCANCODE_KP_DIVIDE, "/"), std::vector<uint16_t>{0x352F});
}

TEST(WindowKeys, KeysWithoutTextGiveTheirWordAtKeyDown) {
  struct Named {
    SDL_Scancode key;
    KeyModifiers mods;
    uint16_t word;
  };
  // The function keys run in blocks of ten: F1 is 0x3B plain, 0x54 with Shift, 0x5E with Ctrl and
  // 0x68 with Alt, so Alt+F10 is 0x68 + 9 = 0x71. Alt with a letter keeps the scan code and clears
  // the character, as in 0x2D00 for X. Alt with the top row has codes of its own, from 0x78 for 1
  // to 0x83 for the equals key, twelve keys on. Ctrl+Enter changes only the character, from 0x0D
  // to 0x0A.
  const Named kNamed[] = {
      {SDL_SCANCODE_RETURN, {}, 0x1C0D},    {SDL_SCANCODE_KP_ENTER, {}, 0x1C0D},
      {SDL_SCANCODE_ESCAPE, {}, 0x011B},    {SDL_SCANCODE_BACKSPACE, {}, 0x0E08},
      {SDL_SCANCODE_TAB, {}, 0x0F09},       {SDL_SCANCODE_TAB, Shift(), 0x0F00},
      {SDL_SCANCODE_F1, {}, 0x3B00},        {SDL_SCANCODE_F2, {}, 0x3C00},
      {SDL_SCANCODE_F3, {}, 0x3D00},        {SDL_SCANCODE_F4, {}, 0x3E00},
      {SDL_SCANCODE_F5, {}, 0x3F00},        {SDL_SCANCODE_F6, {}, 0x4000},
      {SDL_SCANCODE_F7, {}, 0x4100},        {SDL_SCANCODE_F8, {}, 0x4200},
      {SDL_SCANCODE_F9, {}, 0x4300},        {SDL_SCANCODE_F10, {}, 0x4400},
      {SDL_SCANCODE_F1, Shift(), 0x5400},   {SDL_SCANCODE_F1, Ctrl(), 0x5E00},
      {SDL_SCANCODE_F1, Alt(), 0x6800},     {SDL_SCANCODE_F10, Alt(), 0x7100},
      {SDL_SCANCODE_HOME, {}, 0x4700},      {SDL_SCANCODE_UP, {}, 0x4800},
      {SDL_SCANCODE_PAGEUP, {}, 0x4900},    {SDL_SCANCODE_LEFT, {}, 0x4B00},
      {SDL_SCANCODE_RIGHT, {}, 0x4D00},     {SDL_SCANCODE_END, {}, 0x4F00},
      {SDL_SCANCODE_DOWN, {}, 0x5000},      {SDL_SCANCODE_PAGEDOWN, {}, 0x5100},
      {SDL_SCANCODE_INSERT, {}, 0x5200},    {SDL_SCANCODE_DELETE, {}, 0x5300},
      {SDL_SCANCODE_LEFT, Ctrl(), 0x7300},  {SDL_SCANCODE_RIGHT, Ctrl(), 0x7400},
      {SDL_SCANCODE_END, Ctrl(), 0x7500},   {SDL_SCANCODE_PAGEDOWN, Ctrl(), 0x7600},
      {SDL_SCANCODE_HOME, Ctrl(), 0x7700},  {SDL_SCANCODE_PAGEUP, Ctrl(), 0x8400},
      {SDL_SCANCODE_X, Alt(), 0x2D00},      {SDL_SCANCODE_1, Alt(), 0x7800},
      {SDL_SCANCODE_EQUALS, Alt(), 0x8300}, {SDL_SCANCODE_RETURN, Ctrl(), 0x1C0A},
  };
  KeyTranslator keys;
  for (const Named& n : kNamed) {
    // No Text call follows: these keys must be complete at key-down, because no typed text will
    // come to finish them.
    KeyAction press = keys.Press(n.key, 0, n.mods);
    EXPECT_EQ(press.kind, KeyAction::kWord) << std::hex << n.word;
    EXPECT_EQ(press.word, n.word) << std::hex << n.word;
  }
}

TEST(WindowKeys, CtrlLettersTakeTheLayoutsLetterAndThePhysicalKey) {
  KeyTranslator keys;
  // The low byte is the letter's place in the alphabet, so C gives 3, V gives 0x16 and Z gives
  // 0x1A. The high byte is the scan code of the key pressed. The word comes at key-down, without
  // waiting for text.
  EXPECT_EQ(keys.Press(SDL_SCANCODE_C, SDLK_c, Ctrl()).word, 0x2E03);
  EXPECT_EQ(keys.Press(SDL_SCANCODE_D, SDLK_d, Ctrl()).word, 0x2004);
  EXPECT_EQ(keys.Press(SDL_SCANCODE_V, SDLK_v, Ctrl()).word, 0x2F16);
  EXPECT_EQ(keys.Press(SDL_SCANCODE_A, SDLK_a, Ctrl()).word, 0x1E01);
  EXPECT_EQ(keys.Press(SDL_SCANCODE_Z, SDLK_z, Ctrl()).word, 0x2C1A);
  // The text SDL may still send for the key is not typed a second time.
  EXPECT_TRUE(keys.Text("c").empty());
  // German layout: Z sits on the key a US keyboard has Y on.
  EXPECT_EQ(keys.Press(SDL_SCANCODE_Y, SDLK_z, Ctrl()).word, 0x151A);
  // A Cyrillic layout has no Latin letters: the key's US letter counts.
  EXPECT_EQ(keys.Press(SDL_SCANCODE_C, 0x441, Ctrl()).word, 0x2E03);
}

TEST(WindowKeys, OtherLayoutsTypeTheirCharactersOnThePhysicalKey) {
  KeyTranslator keys;
  // German
  EXPECT_EQ(Type(keys, SDL_SCANCODE_Y, "z"), std::vector<uint16_t>{0x157A});
  EXPECT_EQ(Type(keys, SDL_SCANCODE_Z, "y"), std::vector<uint16_t>{0x2C79});
  // The host sends UTF-8, and the word carries the character's code in the PC's code page 437. The
  // two bytes for ö become 0x94, joined with the semicolon key's 0x27 to 0x2794. Ä becomes 0x8E
  // and ß becomes 0xE1 in the same way.
  EXPECT_EQ(Type(keys, SDL_SCANCODE_SEMICOLON, "\xC3\xB6"), std::vector<uint16_t>{0x2794});  // ö
  EXPECT_EQ(Type(keys, SDL_SCANCODE_APOSTROPHE, "\xC3\x84", Shift()),
            std::vector<uint16_t>{0x288E});                                              // Ä
  EXPECT_EQ(Type(keys, SDL_SCANCODE_MINUS, "\xC3\x9F"), std::vector<uint16_t>{0x0CE1});  // ß
  // The extra key beside the left Shift has a scan code of its own, 0x56. The extra key near Enter
  // shares 0x2B with the US backslash.
  EXPECT_EQ(Type(keys, SDL_SCANCODE_NONUSBACKSLASH, "<"), std::vector<uint16_t>{0x563C});
  EXPECT_EQ(Type(keys, SDL_SCANCODE_NONUSHASH, "#"), std::vector<uint16_t>{0x2B23});
  // AltGr is the right Alt: it types, it is not the PC's Alt.
  EXPECT_EQ(Type(keys, SDL_SCANCODE_Q, "@"), std::vector<uint16_t>{0x1040});
  // French
  EXPECT_EQ(Type(keys, SDL_SCANCODE_Q, "a"), std::vector<uint16_t>{0x1061});
  EXPECT_EQ(Type(keys, SDL_SCANCODE_2, "\xC3\xA9"), std::vector<uint16_t>{0x0382});  // é
  // A dead key types nothing; the character comes with the next key.
  EXPECT_EQ(keys.Press(SDL_SCANCODE_LEFTBRACKET, 0, {}).kind, KeyAction::kNothing);
  // The key-down of E replaces the dead key's: the word has E's scan code 0x12, not 0x1A of the
  // bracket key, and ê is 0x88 in the code page.
  EXPECT_EQ(Type(keys, SDL_SCANCODE_E, "\xC3\xAA"), std::vector<uint16_t>{0x1288});  // ê
}

TEST(WindowKeys, TextTheKeysDidNotAnnounce) {
  KeyTranslator keys;
  // An input method's text: the US key for ASCII, no scan code otherwise.
  EXPECT_EQ(keys.Text("x"), std::vector<uint16_t>{0x2D78});
  // Without a key-down there is no physical key to name, and é is on no US key, so the high byte
  // stays 0.
  EXPECT_EQ(keys.Text("\xC3\xA9"), std::vector<uint16_t>{0x0082});
  // Only the first character belongs to the pressed key. The second is treated like unannounced
  // text and gets the scan code 0x30 of the US key for b.
  EXPECT_EQ(Type(keys, SDL_SCANCODE_A, "ab"), (std::vector<uint16_t>{0x1E61, 0x3062}));
  // Characters the PC cannot show, and broken UTF-8, type nothing.
  EXPECT_TRUE(Type(keys, SDL_SCANCODE_E, "\xE2\x82\xAC").empty());  // €
  // A lead byte without its second byte is dropped.
  EXPECT_TRUE(keys.Text("\xC3").empty());
  // Only the broken byte is lost, and the q behind it still types. Its scan code is 0x10 from the
  // US table, so the E pressed above is no longer waiting for its text.
  EXPECT_EQ(keys.Text("\xFFq"), std::vector<uint16_t>{0x1071});
}

TEST(WindowKeys, CtrlBreakAndModifiers) {
  KeyTranslator keys;
  // Ctrl with Pause or with Scroll Lock is the PC's break and gets a kind of its own instead of a
  // key word. Pause alone gives nothing.
  EXPECT_EQ(keys.Press(SDL_SCANCODE_PAUSE, 0, Ctrl()).kind, KeyAction::kBreak);
  EXPECT_EQ(keys.Press(SDL_SCANCODE_SCROLLLOCK, 0, Ctrl()).kind, KeyAction::kBreak);
  EXPECT_EQ(keys.Press(SDL_SCANCODE_PAUSE, 0, {}).kind, KeyAction::kNothing);
  // Shift going down between a key and its text does not lose the key.
  EXPECT_EQ(keys.Press(SDL_SCANCODE_K, 0, {}).kind, KeyAction::kNothing);
  // A modifier's key-down must leave the waiting key alone: the text that follows still gets the
  // scan code 0x25 of K, not one for Shift.
  EXPECT_EQ(keys.Press(SDL_SCANCODE_LSHIFT, 0, Shift()).kind, KeyAction::kNothing);
  EXPECT_EQ(keys.Text("k"), std::vector<uint16_t>{0x256B});
  // Keys a PC keyboard does not have type nothing.
  EXPECT_EQ(keys.Press(SDL_SCANCODE_F11, 0, {}).kind, KeyAction::kNothing);
  EXPECT_EQ(keys.Press(SDL_SCANCODE_LGUI, 0, {}).kind, KeyAction::kNothing);
  // Modifier and lock keys have a scan code even though pressing them types no word. A result of 0
  // means that the PC keyboard has no such key.
  EXPECT_EQ(pc::window::PcScanCode(SDL_SCANCODE_LCTRL), 0x1D);
  EXPECT_EQ(pc::window::PcScanCode(SDL_SCANCODE_RSHIFT), 0x36);
  EXPECT_EQ(pc::window::PcScanCode(SDL_SCANCODE_CAPSLOCK), 0x3A);
  EXPECT_EQ(pc::window::PcScanCode(SDL_SCANCODE_APPLICATION), 0);
}

}  // namespace

#else

#include <gtest/gtest.h>

// Takes the place of the whole suite when the SDL2 header is not found, so that the test run
// reports a skip with its reason instead of silently having no window key tests.
TEST(WindowKeys, NeedsSdl) {
  GTEST_SKIP() << "built without SDL2: no window front end";
}

#endif
