// The headless front end: keys and pointer events from a script, screens
// captured on demand, standard output copied to the host's.

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "pc/core/keymap.h"
#include "pc/core/machine.h"
#include "pc/core/pointer.h"
#include "pc/core/regs.h"
#include "pc/core/screenshot.h"

namespace pc {
namespace {

// After this many Esc keys given for a script that is used up, the program
// is taken to be stuck and the machine is switched off.
constexpr int kMaxForcedEscapes = 50;

struct Item {
  enum Kind { kKey, kBreak, kMove, kMoveTo, kButton, kShot, kWait } kind = kKey;
  uint16_t key = 0;
  int a = 0, b = 0;
  bool down = false;
  bool click = false;
  std::string name;
};

bool ParseButton(const std::string& word, int* button) {
  if (word == "left")
    *button = 0;
  else if (word == "right")
    *button = 1;
  else if (word == "middle")
    *button = 2;
  else
    return false;
  return true;
}

bool ParsePair(const std::string& text, int* a, int* b) {
  return std::sscanf(text.c_str(), "%d ,%d", a, b) == 2 ||
         std::sscanf(text.c_str(), "%d,%d", a, b) == 2;
}

std::vector<Item> ParseScript(const std::string& script) {
  std::vector<Item> items;
  for (size_t i = 0; i < script.size(); ++i) {
    char c = script[i];
    if (c == '{') {
      size_t close = script.find('}', i + 1);
      if (close != std::string::npos) {
        std::string body = script.substr(i + 1, close - i - 1);
        std::string word = body.substr(0, body.find(' '));
        std::string rest = body.size() > word.size() ? body.substr(word.size() + 1) : "";
        Item item;
        bool ok = true;
        int button = 0;
        if (body == "Break") {
          item.kind = Item::kBreak;
        } else if (word == "mouse") {
          item.kind = Item::kMove;
          ok = ParsePair(rest, &item.a, &item.b);
        } else if (word == "mouseto") {
          item.kind = Item::kMoveTo;
          ok = ParsePair(rest, &item.a, &item.b);
        } else if ((word == "down" || word == "up" || word == "click") &&
                   ParseButton(rest, &button)) {
          item.kind = Item::kButton;
          item.a = button;
          item.down = word == "down";
          item.click = word == "click";
        } else if (word == "shot") {
          item.kind = Item::kShot;
          item.name = rest;
          ok = !rest.empty();
        } else if (body == "wait") {
          item.kind = Item::kWait;
        } else {
          item.kind = Item::kKey;
          item.key = KeyWordForName(body);
          ok = item.key != 0;
        }
        if (ok) {
          items.push_back(item);
        } else {
          std::cerr << "vexlo: key script: \"{" << body << "}\" is not an item; typed as text\n";
          for (char t : "{" + body + "}") {
            Item key;
            key.key = KeyWordForChar(t);
            if (key.key != 0) items.push_back(key);
          }
        }
        i = close;
        continue;
      }
    }
    Item item;
    item.key = KeyWordForChar(c);
    if (item.key != 0) items.push_back(item);
  }
  return items;
}

class HeadlessFrontEnd : public FrontEnd {
 public:
  explicit HeadlessFrontEnd(const Settings& settings)
      : items_(ParseScript(settings.keys)),
        idle_exit_(settings.idle_exit),
        screen_dir_(settings.screen_dir.empty() ? "." : settings.screen_dir),
        write_last_(settings.screen_dir_given) {}

  void Idle() override {
    if (release_ >= 0) {
      PointerButton(release_, false);
      release_ = -1;
      return;
    }
    if (next_ < items_.size()) {
      HandOver(items_[next_++]);
      return;
    }
    if (++exhausted_idles_ < idle_exit_) return;
    exhausted_idles_ = 0;
    if (++forced_escapes_ > kMaxForcedEscapes) {
      std::cerr << "vexlo: the program does not end after the key script; switching off\n";
      throw ProgramEnd{1};
    }
    std::cerr << "vexlo: key script used up; giving Esc\n";
    TheMachine().PushKey(0x011B);
  }

  // The speaker is the terminal's bell: a BEL on standard error, where a
  // script can count the refusals.
  void Beep() override {
    std::fputc('\a', stderr);
    std::fflush(stderr);
  }

  void StandardOutput(const char* bytes, size_t count) override {
    std::string out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
      if (bytes[i] != '\r') out += bytes[i];
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
  }

  void Finish() override {
    if (write_last_) CaptureScreen(screen_dir_ + "/last");
  }

  bool RealTime() const override { return false; }

 private:
  void HandOver(const Item& item) {
    Machine& m = TheMachine();
    switch (item.kind) {
      case Item::kKey:
        m.PushKey(item.key);
        break;
      case Item::kBreak:
        // Ctrl-Break: the BIOS leaves a zero word and raises 1Bh.
        m.PushKey(0x0000);
        if (GetVector(0x1B) != 0) {
          Regs r;
          Int86(0x1B, r);
        }
        break;
      case Item::kMove:
        PointerMove(item.a, item.b);
        break;
      case Item::kMoveTo:
        PointerMoveTo(item.a, item.b);
        break;
      case Item::kButton:
        PointerButton(item.a, item.click || item.down);
        // A click lets go at the next idle: a program that reads the
        // buttons' state between two polls sees the press as a person's.
        if (item.click) release_ = item.a;
        break;
      case Item::kShot:
        CaptureScreen(screen_dir_ + "/" + item.name);
        break;
      case Item::kWait:
        break;
    }
  }

  std::vector<Item> items_;
  size_t next_ = 0;
  int release_ = -1;  // the button of a click, let go at the next idle
  int idle_exit_ = 20;
  int exhausted_idles_ = 0;
  int forced_escapes_ = 0;
  std::string screen_dir_;
  bool write_last_ = false;
};

}  // namespace

std::unique_ptr<FrontEnd> MakeHeadlessFrontEnd(const Settings& settings) {
  return std::make_unique<HeadlessFrontEnd>(settings);
}

}  // namespace pc
