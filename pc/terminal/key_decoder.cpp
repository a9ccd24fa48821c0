#include "pc/terminal/key_decoder.h"

#include <algorithm>
#include <array>

#include "pc/core/keymap.h"
#include "pc/core/text_screen.h"

namespace pc::terminal {
namespace {

constexpr char kEsc = '\x1B';
// Ctrl-\ stands for Ctrl-Break, which no terminal sends.
constexpr char kBreakByte = '\x1C';
// Longer than any report or key sequence: bytes that never complete one
// are dropped rather than held for ever.
constexpr size_t kLongestSequence = 32;

constexpr uint16_t Word(uint8_t scan, uint8_t character = 0) {
  return uint16_t((scan << 8) | character);
}

Input Key(uint16_t word) {
  Input in;
  in.kind = Input::kKey;
  in.word = word;
  return in;
}

bool IsCsiParameter(char c) {
  return c >= 0x30 && c <= 0x3F;
}
bool IsCsiIntermediate(char c) {
  return c >= 0x20 && c <= 0x2F;
}
bool IsCsiFinal(char c) {
  return c >= 0x40 && c <= 0x7E;
}

// The length of a UTF-8 sequence from its first byte; 0 for a byte that
// cannot start one.
size_t Utf8Length(uint8_t lead) {
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 6) return 2;
  if ((lead >> 4) == 14) return 3;
  if ((lead >> 3) == 30) return 4;
  return 0;
}

// The key word of a control character typed (Ctrl with a key).
uint16_t ControlWord(uint8_t c) {
  switch (c) {
    case '\r':
      return 0x1C0D;
    case '\n':
      return 0x1C0A;  // Ctrl-Enter
    case '\t':
      return 0x0F09;
    case 0x7F:
      return 0x0E7F;  // Ctrl-Backspace where Backspace sends ^H
    case 0x00:
      return 0x0300;  // Ctrl-@ (Ctrl-2)
    case 0x1D:
      return 0x1B1D;  // Ctrl-]
    case 0x1E:
      return 0x071E;  // Ctrl-^
    case 0x1F:
      return 0x0C1F;  // Ctrl-_
    default:
      break;
  }
  if (c >= 0x01 && c <= 0x1A) return Word(ScanCodeOfLetter(char('A' + c - 1)), c);
  return 0;
}

// Parses "\e[<b;x;yM" (or a final 'm' for a release) at the start of `s`.
// Returns the bytes used, 0 when more are needed, -1 when it is no report.
int ParseSgrMouse(std::string_view s, MouseReport* report) {
  int values[3] = {};
  int count = 0;
  bool digits = false;
  for (size_t i = 3; i < s.size(); ++i) {
    char c = s[i];
    if (c >= '0' && c <= '9') {
      if (count >= 3) return -1;
      values[count] = std::min(values[count] * 10 + (c - '0'), 100000);
      digits = true;
    } else if (c == ';') {
      if (!digits || ++count >= 3) return -1;
      digits = false;
    } else if (c == 'M' || c == 'm') {
      if (!digits || count != 2) return -1;
      int code = values[0];
      report->column = std::max(values[1] - 1, 0);
      report->row = std::max(values[2] - 1, 0);
      int low = code & 3;
      // The report numbers the buttons left, middle, right.
      int button = low == 0 ? 0 : low == 1 ? 2 : low == 2 ? 1 : -1;
      report->button = button;
      if (code & 64) {
        report->kind = MouseReport::kWheel;
      } else if (code & 32) {
        report->kind = MouseReport::kMotion;
      } else {
        report->kind = c == 'M' ? MouseReport::kPress : MouseReport::kRelease;
      }
      return int(i + 1);
    } else {
      return -1;
    }
  }
  return s.size() > kLongestSequence ? -1 : 0;
}

// The length of the control sequence (CSI or SS3) at the start of `s`: 0
// when more bytes are needed, -1 when it is not one.
int ControlSequenceLength(std::string_view s) {
  if (s.size() < 2) return 0;
  if (s[1] == 'O') return s.size() >= 3 ? 3 : 0;
  if (s[1] != '[') return -1;
  size_t i = 2;
  while (i < s.size() && IsCsiParameter(s[i])) ++i;
  while (i < s.size() && IsCsiIntermediate(s[i])) ++i;
  if (i >= s.size()) return s.size() > kLongestSequence ? -1 : 0;
  return IsCsiFinal(s[i]) ? int(i + 1) : -1;
}

}  // namespace

uint16_t KeyWordOf(NamedKey key, uint8_t modifiers) {
  bool shift = modifiers & kShift, alt = modifiers & kAlt, ctrl = modifiers & kCtrl;
  int index = int(key);
  if (key <= NamedKey::kF10) {
    uint8_t base = alt ? 0x68 : ctrl ? 0x5E : shift ? 0x54 : 0x3B;
    return Word(uint8_t(base + index));
  }
  // Function 00h has no word for these, nor for Alt with the cursor keys.
  if (key == NamedKey::kF11 || key == NamedKey::kF12) return 0;
  struct Navigation {
    NamedKey key;
    uint16_t plain, with_ctrl;
  };
  static constexpr Navigation kNavigation[] = {
      {NamedKey::kUp, 0x4800, 0},        {NamedKey::kDown, 0x5000, 0},
      {NamedKey::kLeft, 0x4B00, 0x7300}, {NamedKey::kRight, 0x4D00, 0x7400},
      {NamedKey::kHome, 0x4700, 0x7700}, {NamedKey::kEnd, 0x4F00, 0x7500},
      {NamedKey::kPgUp, 0x4900, 0x8400}, {NamedKey::kPgDn, 0x5100, 0x7600},
      {NamedKey::kIns, 0x5200, 0},       {NamedKey::kDel, 0x5300, 0},
  };
  for (const Navigation& n : kNavigation) {
    if (n.key != key) continue;
    if (alt) return 0;
    return ctrl ? n.with_ctrl : n.plain;
  }
  switch (key) {
    case NamedKey::kBackTab:
      return alt || ctrl ? 0 : 0x0F00;
    case NamedKey::kEnter:
      return alt ? 0 : ctrl ? 0x1C0A : 0x1C0D;
    case NamedKey::kBackspace:
      return alt ? 0x0E00 : ctrl ? 0x0E7F : 0x0E08;
    default:
      return 0;
  }
}

bool Input::operator==(const Input& other) const {
  if (kind != other.kind) return false;
  if (kind == kKey) return word == other.word;
  if (kind == kBreak) return true;
  return mouse.kind == other.mouse.kind && mouse.button == other.mouse.button &&
         mouse.column == other.mouse.column && mouse.row == other.mouse.row;
}

uint8_t UnicodeToCp437(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return uint8_t(c);
  for (int code = 0x80; code <= 0xFF; ++code) {
    if (Cp437ToUnicode(uint8_t(code)) == c) return uint8_t(code);
  }
  return 0;
}

KeyDecoder::KeyDecoder(std::vector<KeySequence> sequences) : sequences_(std::move(sequences)) {
  // Empty sequences would match everything.
  std::erase_if(sequences_, [](const KeySequence& s) { return s.bytes.empty(); });
}

void KeyDecoder::Feed(std::string_view bytes, std::vector<Input>* out) {
  pending_.append(bytes);
  while (!pending_.empty() && DecodeOne(false, out) == Match::kDone) {
  }
}

void KeyDecoder::Flush(std::vector<Input>* out) {
  while (!pending_.empty()) DecodeOne(true, out);
}

bool KeyDecoder::TypeCharacter(char32_t c, bool alt, std::vector<Input>* out) const {
  uint16_t word = 0;
  if (c < 0x20 || c == 0x7F) {
    if (c == uint8_t(kBreakByte) && !alt) {
      Input in;
      in.kind = Input::kBreak;
      out->push_back(in);
      return true;
    }
    word = ControlWord(uint8_t(c));
    if (alt && word != 0) {
      // Alt with Enter, Tab and Backspace; other Alt-Ctrl keys have no word.
      uint8_t scan = uint8_t(word >> 8);
      word = scan == 0x1C ? 0x1C00 : scan == 0x0F ? 0xA500 : scan == 0x0E ? 0x0E00 : 0;
    }
  } else if (c < 0x80) {
    word = KeyWordForChar(char(c));
    if (alt && word != 0) {
      uint8_t scan = uint8_t(word >> 8);
      bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      // Alt-1 ... Alt-= are 0x7800 ... 0x8300.
      word = letter ? Word(scan) : scan >= 0x02 && scan <= 0x0D ? Word(uint8_t(scan + 0x76)) : 0;
    }
  } else if (!alt) {
    uint8_t code = UnicodeToCp437(c);
    if (code != 0) word = Word(0, code);
  }
  if (word == 0) return false;
  out->push_back(Key(word));
  return true;
}

KeyDecoder::Match KeyDecoder::DecodeOne(bool flushing, std::vector<Input>* out) {
  uint8_t lead = uint8_t(pending_[0]);
  if (lead == uint8_t(kEsc)) return DecodeEscape(flushing, out);
  // Bytes that the terminal's description names (Backspace, say).
  for (const KeySequence& s : sequences_) {
    if (pending_.compare(0, s.bytes.size(), s.bytes) == 0) {
      uint16_t word = KeyWordOf(s.key, s.modifiers);
      if (word != 0) out->push_back(Key(word));
      pending_.erase(0, s.bytes.size());
      return Match::kDone;
    }
  }
  size_t length = Utf8Length(lead);
  if (length == 0) {
    pending_.erase(0, 1);
    return Match::kDone;
  }
  if (pending_.size() < length) {
    if (!flushing) return Match::kNeedMore;
    pending_.erase(0, pending_.size());
    return Match::kDone;
  }
  char32_t c = length == 1 ? lead : char32_t(lead & (0x7F >> length));
  for (size_t k = 1; k < length; ++k) {
    uint8_t next = uint8_t(pending_[k]);
    if ((next & 0xC0) != 0x80) {
      // Malformed: drop the lead byte and go on from the next.
      pending_.erase(0, 1);
      return Match::kDone;
    }
    c = (c << 6) | (next & 0x3F);
  }
  pending_.erase(0, length);
  TypeCharacter(c, false, out);
  return Match::kDone;
}

KeyDecoder::Match KeyDecoder::DecodeEscape(bool flushing, std::vector<Input>* out) {
  // The longest sequence of the description that the bytes start with, or
  // wait while they are the start of one.
  const KeySequence* best = nullptr;
  bool prefix_of_longer = false;
  for (const KeySequence& s : sequences_) {
    if (pending_.size() >= s.bytes.size()) {
      if (pending_.compare(0, s.bytes.size(), s.bytes) == 0 &&
          (best == nullptr || s.bytes.size() > best->bytes.size())) {
        best = &s;
      }
    } else if (s.bytes.compare(0, pending_.size(), pending_) == 0) {
      prefix_of_longer = true;
    }
  }
  if (prefix_of_longer && !flushing) return Match::kNeedMore;
  if (best != nullptr) {
    uint16_t word = KeyWordOf(best->key, best->modifiers);
    if (word != 0) out->push_back(Key(word));
    pending_.erase(0, best->bytes.size());
    return Match::kDone;
  }

  if (pending_.size() == 1) {
    if (!flushing) return Match::kNeedMore;
    pending_.clear();
    out->push_back(Key(0x011B));
    return Match::kDone;
  }
  if (pending_.compare(0, 3, "\x1B[<") == 0 || (pending_.size() < 3 && pending_[1] == '[')) {
    if (pending_.size() >= 3) {
      MouseReport report;
      int used = ParseSgrMouse(pending_, &report);
      if (used > 0) {
        Input in;
        in.kind = Input::kMouse;
        in.mouse = report;
        out->push_back(in);
        pending_.erase(0, size_t(used));
        return Match::kDone;
      }
      if (used == 0 && !flushing) return Match::kNeedMore;
    } else if (!flushing) {
      return Match::kNeedMore;
    }
  }
  if (pending_[1] == '[' || pending_[1] == 'O') {
    int length = ControlSequenceLength(pending_);
    if (length == 0 && !flushing) return Match::kNeedMore;
    if (length > 0) {
      // A sequence the description does not name: dropped whole, so that
      // its bytes do not come out as keys.
      pending_.erase(0, size_t(length));
      return Match::kDone;
    }
  }
  // Esc and a character: that character with Alt. Esc Esc is Esc, and the
  // second one starts again.
  if (pending_[1] == kEsc) {
    pending_.erase(0, 1);
    out->push_back(Key(0x011B));
    return Match::kDone;
  }
  size_t length = Utf8Length(uint8_t(pending_[1]));
  if (length == 0 || pending_.size() < 1 + length) {
    if (length != 0 && !flushing) return Match::kNeedMore;
    pending_.erase(0, 1);
    out->push_back(Key(0x011B));
    return Match::kDone;
  }
  if (length == 1) {
    char32_t c = uint8_t(pending_[1]);
    pending_.erase(0, 2);
    TypeCharacter(c, true, out);
    return Match::kDone;
  }
  // Alt with a character outside ASCII has no key word: Esc, then the
  // character as typed.
  pending_.erase(0, 1);
  out->push_back(Key(0x011B));
  return Match::kDone;
}

}  // namespace pc::terminal
