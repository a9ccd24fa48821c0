// The plot program run in-process on a fresh machine: drive C and the
// program drive Z on temporary folders, keys typed from a script, what the
// program writes to DOS standard output kept for the test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/plot_records.h"
#include "pc/core/keymap.h"
#include "pc/core/machine.h"
#include "pc/core/settings.h"
#include "pc/core/text_screen.h"
#include "pc/dos/drives.h"
#include "pc/printer/lpt.h"
#include "tests/support/machine.h"
#include "tests/support/test_support.h"
#include "vexlo2/vexlo2.h"

namespace plot_test {

// Keys of a script in the headless notation ("8x10{Enter}", "{Esc}").
inline std::vector<uint16_t> Keys(const std::string& script) {
  std::vector<uint16_t> keys;
  for (size_t i = 0; i < script.size(); ++i) {
    if (script[i] == '{') {
      size_t close = script.find('}', i);
      keys.push_back(pc::KeyWordForName(script.substr(i + 1, close - i - 1)));
      i = close;
    } else {
      keys.push_back(pc::KeyWordForChar(script[i]));
    }
  }
  return keys;
}

// Hands over one key each time the program waits; after the script, Esc a
// few times, then the machine is switched off so that no test hangs.
class ScriptFrontEnd : public pc::FrontEnd {
 public:
  ScriptFrontEnd(std::vector<uint16_t> keys, std::string* out)
      : keys_(std::move(keys)), out_(out) {}
  void Idle() override {
    if (next_ < keys_.size()) {
      pc::TheMachine().PushKey(keys_[next_++]);
      return;
    }
    if (!pc::TheMachine().blocked_on_input) return;
    if (++escapes_ > 20) throw pc::ProgramEnd{-2};
    pc::TheMachine().PushKey(0x011B);
  }
  void StandardOutput(const char* bytes, size_t count) override {
    for (size_t i = 0; i < count; ++i)
      if (bytes[i] != '\r') out_->push_back(bytes[i]);
  }
  void Pump() override {
    if (on_pump) on_pump();
  }
  std::function<void()> on_pump;

 private:
  std::vector<uint16_t> keys_;
  size_t next_ = 0;
  int escapes_ = 0;
  std::string* out_;
};

struct Outcome {
  int exit_code = -1;  // -1: returned without an exit
  std::string out;     // DOS standard output
  std::string screen;  // the text screen at the end
};

class PlotTest : public testing::Test {
 protected:
  PlotTest() { Boot(""); }
  ~PlotTest() override {
    vexlo2::ResetPlotState();
    machine_.End();
  }

  // A fresh machine that will type `script`.
  void Boot(const std::string& script, uint32_t free_memory = 450 * 1024) {
    pc::Settings settings;
    settings.host = "headless";
    settings.program_dir = program_.path();
    settings.start_dir = drive_c_.path();
    settings.free_memory = free_memory;
    settings.lpt1 = lpt1_;
    out_.clear();
    auto front = std::make_unique<ScriptFrontEnd>(Keys(script), &out_);
    front_ = front.get();
    machine_.Boot({.settings = settings,
                   .front = std::move(front),
                   .map_drives = true,
                   .program = "Z:\\VEXLO2.OVL"});
  }

  // Runs the plot program with these arguments after argv[0].
  Outcome Run(const std::vector<std::string>& args, const std::string& script,
              uint32_t free_memory = 450 * 1024) {
    Boot(script, free_memory);
    if (before_run) before_run();
    std::vector<std::string> strings{"Z:\\VEXLO2.OVL"};
    strings.insert(strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    Outcome outcome;
    try {
      vexlo2::PlotProgramMain(int(strings.size()), argv.data(), "VEXLO-A.CFG");
    } catch (const pc::ProgramEnd& end) {
      outcome.exit_code = end.exit_code;
    }
    outcome.out = out_;
    outcome.screen = pc::ScreenText(pc::TheMachine().screen);
    pc::dos::CloseAllFiles();
    pc::detail::ClosePrinter();
    return outcome;
  }

  void WriteSettings(const PlotSettings& s) {
    program_.Write("VEXLO-A.CFG", std::string(reinterpret_cast<const char*>(&s), sizeof s));
  }
  PlotSettings SavedSettings() const {
    PlotSettings s;
    std::string bytes = vexlo_test::ReadFile(program_.File("VEXLO-A.CFG"));
    PlotSettingsFromBytes(bytes.data(), bytes.size(), &s);
    return s;
  }

  // A plot vector file in drive C.
  void WritePlotFile(int16_t feed, int16_t cross, const std::vector<PlotRecord>& records) {
    std::string bytes;
    PlotFileHeader header{feed, cross};
    bytes.append(reinterpret_cast<const char*>(&header), sizeof header);
    for (const PlotRecord& r : records) bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
    drive_c_.Write("$PF.TMP", bytes);
  }

  static PlotSettings MakeSettings(uint8_t printer, double width, double height,
                                   uint8_t orientation = kPortrait, bool to_file = true) {
    PlotSettings s = vexlo2::InitialSettings();
    s.printer = printer;
    s.width = width;
    s.height = height;
    s.orientation = orientation;
    s.to_file = to_file ? 1 : 0;
    if (printer == kPlotEpson) {
      s.resolution_x = 120;
      s.resolution_y = 72;
    }
    vexlo2::ComputeDerivedFields(s);
    return s;
  }

  std::string CFile(const std::string& name) const { return drive_c_.File(name); }

  vexlo_test::TempDir program_;
  vexlo_test::TempDir drive_c_;
  std::string lpt1_;
  std::string out_;
  ScriptFrontEnd* front_ = nullptr;
  std::function<void()> before_run;
  vexlo_test::TestMachine machine_;
};

}  // namespace plot_test
