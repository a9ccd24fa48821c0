// Bytes from the terminal as BIOS key words and mouse reports. The
// sequences of the named keys come from the terminal's description; the
// decoder itself knows only the control characters, UTF-8, Esc as Alt, the
// shape of a control sequence (so that an unknown one is dropped whole) and
// SGR mouse reports.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/boundary.h"

namespace pc::terminal {

// The keys a terminal sends as sequences.
enum class NamedKey : uint8_t {
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPgUp,
  kPgDn,
  kIns,
  kDel,
  kBackTab,
  kEnter,      // the keypad's Enter
  kBackspace,  // whatever the terminal sends for it
};

// Modifier bits, as xterm numbers them (its parameter minus one).
constexpr uint8_t kShift = 1;
constexpr uint8_t kAlt = 2;
constexpr uint8_t kCtrl = 4;

struct KeySequence {
  std::string bytes;
  NamedKey key;
  uint8_t modifiers = 0;
};

// The BIOS key word (function 00h) of a named key with modifiers; 0 when
// the PC keyboard gives that function nothing for it.
uint16_t KeyWordOf(NamedKey key, uint8_t modifiers);

// One SGR mouse report: the cell is 0-based.
struct MouseReport {
  enum Kind { kPress, kRelease, kMotion, kWheel } kind = kPress;
  int button = 0;  // 0 left, 1 right, 2 middle; -1 none (motion with no button held)
  int column = 0, row = 0;
};

struct Input {
  enum Kind { kKey, kBreak, kMouse } kind = kKey;
  uint16_t word = 0;
  MouseReport mouse;

  bool operator==(const Input& other) const;
};

class KeyDecoder {
 public:
  explicit KeyDecoder(std::vector<KeySequence> sequences);

  // Bytes read from the terminal; what they complete is appended to `out`.
  // An incomplete sequence waits for more bytes or for Flush.
  void Feed(std::string_view bytes, std::vector<Input>* out);
  // No byte came for a while: what is pending is taken as typed (Esc
  // alone, Alt with a key).
  void Flush(std::vector<Input>* out);
  bool Pending() const { return !pending_.empty(); }

 private:
  enum class Match { kDone, kNeedMore };
  Match DecodeOne(bool flushing, std::vector<Input>* out);
  Match DecodeEscape(bool flushing, std::vector<Input>* out);
  // A character typed, plain or with Alt; false when it has no key word.
  bool TypeCharacter(char32_t c, bool alt, std::vector<Input>* out) const;

  std::vector<KeySequence> sequences_;
  std::string pending_;
};

// The code page 437 byte that shows a Unicode character, 0 when none does
// (the control characters are never given: the glyphs at 01h-1Fh are not
// typed).
uint8_t UnicodeToCp437(char32_t c);

}  // namespace pc::terminal
