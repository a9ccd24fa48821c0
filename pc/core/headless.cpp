// The headless front end: keys and pointer events from a script, screens
// captured on demand, standard output copied to the host's.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/core/key_script.h"
#include "pc/core/machine.h"
#include "pc/core/pointer.h"
#include "pc/core/regs.h"
#include "pc/core/screenshot.h"

namespace pc {
namespace {

// After this many Esc keys given for a script that is used up, the program
// is taken to be stuck and the machine is switched off.
constexpr int kMaxForcedEscapes = 50;

// The exit code of a run whose capture could not be written (an
// input/output error, as sysexits.h has it).
constexpr int kCaptureFailed = 74;

// Creates the capture folder and the folders above it when missing.
bool MakeFolder(const std::string& path, std::string* error) {
  std::error_code code;
  if (std::filesystem::is_directory(path, code)) return true;
  std::filesystem::create_directories(path, code);
  if (std::filesystem::is_directory(path, code)) return true;
  *error = "cannot create the capture folder " + path +
           (code ? ": " + code.message() : std::string(": it is not a folder"));
  return false;
}

class HeadlessFrontEnd : public FrontEnd {
 public:
  HeadlessFrontEnd(const Settings& settings, std::vector<ScriptItem> items)
      : FrontEnd(kNoPump),
        items_(std::move(items)),
        idle_exit_(settings.idle_exit),
        screen_dir_(settings.screen_dir.empty() ? "." : settings.screen_dir),
        write_last_(settings.screen_dir_given) {}

  void Idle() override {
    // A release the program has not seen yet takes this idle, as a
    // person's hand would.
    if (buttons_.Idle()) return;
    if (next_ < items_.size()) {
      HandOver(items_[next_++]);
      return;
    }
    if (++exhausted_idles_ < idle_exit_) return;
    exhausted_idles_ = 0;
    if (++forced_escapes_ > kMaxForcedEscapes) {
      std::fputs("vexlo: the program does not end after the key script; switching off\n", stderr);
      throw ProgramEnd{1};
    }
    // Said once: a program that takes Esc for something else than leaving
    // (the file manager) gets many before it is switched off.
    if (forced_escapes_ == 1) std::fputs("vexlo: key script used up; giving Esc\n", stderr);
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
    // A run ended by a capture that failed has said why once already.
    if (write_last_ && !capture_failed_) Capture("last");
  }

  bool RealTime() const override { return false; }

 private:
  // A capture that cannot be written ends the run: a script that goes on
  // would compare pictures that are not there.
  void Capture(const std::string& name) {
    std::string error;
    if (MakeFolder(screen_dir_, &error) && CaptureScreen(screen_dir_ + "/" + name, &error)) return;
    std::fprintf(stderr, "vexlo: %s\n", error.c_str());
    capture_failed_ = true;
    throw ProgramEnd{kCaptureFailed};
  }

  void HandOver(const ScriptItem& item) {
    Machine& m = TheMachine();
    switch (item.kind) {
      case ScriptItem::kKey:
        m.PushKey(item.key);
        break;
      case ScriptItem::kBreak:
        m.CtrlBreak();
        break;
      case ScriptItem::kMove:
        PointerMove(item.a, item.b);
        break;
      case ScriptItem::kMoveTo:
        PointerMoveTo(item.a, item.b);
        break;
      case ScriptItem::kButton:
        // A click lets go at the next idle, as the hold has it.
        buttons_.Button(item.a, item.click || item.down);
        if (item.click) buttons_.Button(item.a, false);
        break;
      case ScriptItem::kWheel:
        PointerWheel(item.a);
        break;
      case ScriptItem::kShot:
        Capture(item.name);
        break;
      case ScriptItem::kWait:
        break;
    }
  }

  std::vector<ScriptItem> items_;
  size_t next_ = 0;
  ButtonHold buttons_;
  int idle_exit_ = 20;
  int exhausted_idles_ = 0;
  int forced_escapes_ = 0;
  std::string screen_dir_;
  bool write_last_ = false;
  bool capture_failed_ = false;
};

}  // namespace

std::unique_ptr<FrontEnd> MakeHeadlessFrontEnd(const Settings& settings, std::string* error) {
  std::vector<ScriptItem> items;
  std::string why;
  if (!ParseKeyScript(settings.keys, settings.keys_file, &items, &why)) {
    why = "key script: " + why;
    if (error != nullptr) {
      *error = why;
      return nullptr;
    }
    std::fprintf(stderr, "vexlo: %s; no key script\n", why.c_str());
    items.clear();
  }
  return std::make_unique<HeadlessFrontEnd>(settings, std::move(items));
}

}  // namespace pc
