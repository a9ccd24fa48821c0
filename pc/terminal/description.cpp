#include "pc/terminal/description.h"

#include <curses.h>
#include <term.h>

#include <cstdlib>

// term.h names the capabilities as macros.
#undef bell

namespace pc::terminal {
namespace {

std::string Text(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return "";
  return value;
}

std::string WithNumber(const std::string& pattern, int a) {
  if (pattern.empty()) return "";
  const char* s = tiparm(pattern.c_str(), a);
  return s != nullptr ? s : "";
}

std::string WithNumbers(const std::string& pattern, int a, int b) {
  if (pattern.empty()) return "";
  const char* s = tiparm(pattern.c_str(), a, b);
  return s != nullptr ? s : "";
}

struct KeyName {
  const char* capability;
  NamedKey key;
  uint8_t modifiers;
};

// The standard key capabilities; F13 onwards are F1-F12 with Shift, Ctrl,
// Ctrl-Shift and Alt, as xterm and its kin describe them.
const KeyName kKeyNames[] = {
    {"kcuu1", NamedKey::kUp, 0},        {"kcud1", NamedKey::kDown, 0},
    {"kcub1", NamedKey::kLeft, 0},      {"kcuf1", NamedKey::kRight, 0},
    {"khome", NamedKey::kHome, 0},      {"kend", NamedKey::kEnd, 0},
    {"kpp", NamedKey::kPgUp, 0},        {"knp", NamedKey::kPgDn, 0},
    {"kich1", NamedKey::kIns, 0},       {"kdch1", NamedKey::kDel, 0},
    {"kcbt", NamedKey::kBackTab, 0},    {"kent", NamedKey::kEnter, 0},
    {"kbs", NamedKey::kBackspace, 0},   {"ka1", NamedKey::kHome, 0},
    {"kc1", NamedKey::kEnd, 0},         {"ka3", NamedKey::kPgUp, 0},
    {"kc3", NamedKey::kPgDn, 0},        {"kLFT", NamedKey::kLeft, kShift},
    {"kRIT", NamedKey::kRight, kShift}, {"kHOM", NamedKey::kHome, kShift},
    {"kEND", NamedKey::kEnd, kShift},   {"kPRV", NamedKey::kPgUp, kShift},
    {"kNXT", NamedKey::kPgDn, kShift},  {"kIC", NamedKey::kIns, kShift},
    {"kDC", NamedKey::kDel, kShift},    {"kri", NamedKey::kUp, kShift},
    {"kind", NamedKey::kDown, kShift},
};

// The extended names of the cursor keys with modifiers: the suffix is
// xterm's modifier parameter.
struct ModifiedName {
  const char* stem;
  NamedKey key;
};
const ModifiedName kModifiedNames[] = {
    {"kUP", NamedKey::kUp},     {"kDN", NamedKey::kDown},  {"kLFT", NamedKey::kLeft},
    {"kRIT", NamedKey::kRight}, {"kHOM", NamedKey::kHome}, {"kEND", NamedKey::kEnd},
    {"kPRV", NamedKey::kPgUp},  {"kNXT", NamedKey::kPgDn}, {"kIC", NamedKey::kIns},
    {"kDC", NamedKey::kDel},
};

void AddKey(std::vector<KeySequence>* keys, const std::string& bytes, NamedKey key,
            uint8_t modifiers) {
  if (bytes.empty()) return;
  for (const KeySequence& k : *keys) {
    if (k.bytes == bytes) return;  // the first name given wins
  }
  keys->push_back({bytes, key, modifiers});
}

}  // namespace

bool LoadDescription(int fd, Description* d, std::string* error) {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    *error = "TERM is not set";
    return false;
  }
  int status = 0;
  if (setupterm(nullptr, fd, &status) != OK) {
    *error = status == 0 ? std::string("the terminal \"") + term + "\" is not described (terminfo)"
                         : std::string("the terminal description cannot be read");
    return false;
  }
  d->name = term;
  std::string cup = Text("cup");
  if (cup.empty() || tigetflag("hc") > 0 || tigetflag("os") > 0) {
    *error = std::string("the terminal \"") + term + "\" cannot address the cursor";
    return false;
  }

  Capabilities& caps = d->caps;
  caps.move = [cup](int row, int column) { return WithNumbers(cup, row, column); };
  int colours = tigetnum("colors");
  caps.colours = colours > 0 ? colours : 0;
  std::string setaf = Text("setaf"), setab = Text("setab");
  std::vector<std::string> foregrounds, backgrounds;
  for (int i = 0; i < 256; ++i) {
    foregrounds.push_back(WithNumber(setaf, i));
    backgrounds.push_back(WithNumber(setab, i));
  }
  caps.foreground = [foregrounds](int c) { return foregrounds[size_t(c & 255)]; };
  caps.background = [backgrounds](int c) { return backgrounds[size_t(c & 255)]; };
  caps.reset = Text("sgr0");
  caps.bold = Text("bold");
  caps.blink = Text("blink");
  caps.auto_margin = tigetflag("am") > 0;
  caps.eat_newline = tigetflag("xenl") > 0;

  for (const KeyName& k : kKeyNames) AddKey(&d->keys, Text(k.capability), k.key, k.modifiers);
  for (int n = 0; n < 12; ++n) {
    NamedKey key = NamedKey(int(NamedKey::kF1) + n);
    static const uint8_t kRows[] = {0, kShift, kCtrl, kCtrl | kShift, kAlt};
    for (int row = 0; row < 5; ++row) {
      std::string name = "kf" + std::to_string(row * 12 + n + 1);
      AddKey(&d->keys, Text(name.c_str()), key, kRows[row]);
    }
  }
  for (const ModifiedName& m : kModifiedNames) {
    for (int parameter = 2; parameter <= 8; ++parameter) {
      std::string name = std::string(m.stem) + std::to_string(parameter);
      AddKey(&d->keys, Text(name.c_str()), m.key, uint8_t(parameter - 1));
    }
  }

  d->clear = Text("clear");
  if (d->clear.empty()) d->clear = WithNumbers(cup, 0, 0) + Text("ed");
  d->hide_cursor = Text("civis");
  d->show_cursor = Text("cnorm");
  std::string ss = Text("Ss");
  if (!ss.empty()) {
    // 1 a blinking block, 3 a blinking underline: the PC's cursor blinks.
    d->block_cursor = WithNumber(ss, 1);
    d->underline_cursor = WithNumber(ss, 3);
    d->default_cursor = Text("Se");
  }
  d->bell = Text("bel");
  if (tigetflag("hs") > 0) {
    d->title_start = Text("tsl");
    d->title_end = Text("fsl");
    if (d->title_end.empty()) d->title_start.clear();
  }
  // Mouse reports: the description says whether the terminal has xterm's
  // (kmous, or XM for the SGR form); it has no capability for reporting
  // every motion, which the pointer needs, so xterm's modes are sent: any
  // motion (1003) in the SGR form (1006).
  d->mouse = !Text("kmous").empty() || !Text("XM").empty();
  d->mouse_on = d->mouse ? "\x1B[?1003h\x1B[?1006h" : "";
  d->mouse_off = d->mouse ? "\x1B[?1006l\x1B[?1003l" : "";
  d->enter = Text("smcup") + Text("smkx") + caps.reset + d->clear;
  d->leave = caps.reset + d->default_cursor + d->show_cursor + Text("rmkx") + Text("rmcup");
  // Everything is copied out; the parameters are filled in by tiparm,
  // which needs no loaded description.
  del_curterm(cur_term);
  return true;
}

}  // namespace pc::terminal
