/*
 * Turns the VEXLO_* environment variables into a Settings object. FromEnvironment gathers them
 * into a map, and FromVariables walks kRows in order and hands each value found to that row's Take
 * function, which stores it or returns false with the end of a sentence in `problem`. A refused
 * value becomes one line in the problem list and the walk goes on, so the caller gets a Settings
 * either way. Some takers store the text unchecked and leave the judging to the part that uses it.
 */
#include "pc/core/settings.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "pc/core/profile.h"

extern char** environ;

namespace pc {
namespace {

// The longest key script a file may hold.
constexpr size_t kLargestKeyFile = size_t(4) << 20;

// An empty value is accepted and means the same as leaving the variable out: the front end is
// chosen automatically.
bool TakeHost(const std::string& value, Settings& s, std::string* problem) {
  if (value.empty() || value == "window" || value == "terminal" || value == "headless") {
    s.host = value;
    return true;
  }
  *problem = "is not window, terminal or headless; the front end is chosen as without it";
  return false;
}

// An empty script is no script: VEXLO_KEYS_FILE may give one.
bool TakeKeys(const std::string& value, Settings& s, std::string*) {
  // Returning before keys_given is set is what leaves TakeKeysFile free to supply the script; any
  // other value, even a single blank, blocks it.
  if (value.empty()) return true;
  s.keys = value;
  s.keys_given = true;
  s.keys_file.clear();
  return true;
}

// Depends on TakeKeys having run first, as keys_given is how it learns that a script is already
// there. Each refusal returns before `s` is touched, so a bad file leaves the settings as they
// were.
bool TakeKeysFile(const std::string& value, Settings& s, std::string* problem) {
  if (s.keys_given) {
    *problem = "is not read: VEXLO_KEYS is set and is the script";
    return false;
  }
  // A device (/dev/zero) would be read without end, and a folder reads as
  // nothing: a script is a file of text, and never this long.
  std::error_code code;
  auto status = std::filesystem::status(value, code);
  // The type is tested before opening because opening a FIFO would wait for a writer. When status
  // itself fails, for instance on a missing path, the test is passed over and the open below
  // reports the reason.
  if (!code && !std::filesystem::is_regular_file(status)) {
    *problem = "is not a file of text; no key script";
    return false;
  }
  std::ifstream in(value, std::ios::binary);
  if (!in) {
    *problem = std::string("cannot be read (") + std::strerror(errno) + "); no key script";
    return false;
  }
  // Read no further than the longest script may be, however the file grows.
  std::string text(kLargestKeyFile + 1, '\0');
  // Asking for one byte more than allowed tells a full-size file from a longer one: 4194304 bytes
  // read are accepted, 4194305 are refused. A shorter file sets the stream's fail state, which is
  // expected here; gcount gives the real length.
  in.read(text.data(), std::streamsize(text.size()));
  text.resize(size_t(in.gcount()));
  if (text.size() > kLargestKeyFile) {
    *problem = "is longer than " + std::to_string(kLargestKeyFile >> 20) + " MB; no key script";
    return false;
  }
  s.keys = std::move(text);
  s.keys_given = true;
  s.keys_file = value;
  return true;
}

bool TakeIdleExit(const std::string& value, Settings& s, std::string* problem) {
  // Six digits at most keep stoi within int, and the digit test keeps it from throwing or taking a
  // sign. So `000020` gives 20, while `0`, `-5` and an empty value are refused and idle_exit stays
  // as it was.
  bool digits = !value.empty() && value.size() <= 6 &&
                value.find_first_not_of("0123456789") == std::string::npos;
  if (digits && std::stoi(value) > 0) {
    s.idle_exit = std::stoi(value);
    return true;
  }
  *problem = "is not a number from 1 to 999999; using " + std::to_string(s.idle_exit);
  return false;
}

bool TakeScreenDir(const std::string& value, Settings& s, std::string*) {
  s.screen_dir = value;
  s.screen_dir_given = true;
  return true;
}

bool TakeDrives(const std::string& value, Settings& s, std::string*) {
  s.drives = value;  // each entry is checked as the drives are set up
  return true;
}

// Bytes, or kilobytes and megabytes with K or M after the number.
bool TakeFreeMemory(const std::string& value, Settings& s, std::string* problem) {
  // Splits the value at the first character that is not a digit: `600K` gives count 3 and unit
  // `K`, thus 600 * 1024 = 614400 bytes. An unknown unit gets scale 0, which marks the value as
  // unusable.
  size_t digits = value.find_first_not_of("0123456789");
  std::string unit = digits == std::string::npos ? "" : value.substr(digits);
  uint64_t scale = unit.empty()                 ? 1
                   : unit == "K" || unit == "k" ? 1024
                   : unit == "M" || unit == "m" ? 1024 * 1024
                                                : 0;
  size_t count = value.size() - unit.size();
  // Ten digits at most keep stoull and the multiplication inside 64 bits: 9999999999M is about
  // 1.05e16. A count of 0 covers an empty value and a bare `K`.
  if (count > 0 && count <= 10 && scale != 0) {
    uint64_t bytes = std::stoull(value.substr(0, count)) * scale;
    // free_memory has 32 bits, so `4095M` (4293918720) fits and `4096M` (4294967296) is one byte
    // too many.
    if (bytes <= 0xFFFFFFFFu) {
      s.free_memory = uint32_t(bytes);
      return true;
    }
  }
  *problem =
      "is not a number of bytes (digits, with K or M after them for kilobytes or "
      "megabytes, at most 4095M); using " +
      std::to_string(s.free_memory / 1024) + "K";
  return false;
}

bool TakeAdiVector(const std::string& value, Settings& s, std::string*) {
  s.adi_vector = value;  // checked by the display driver as it installs
  return true;
}
bool TakeAdiMode(const std::string& value, Settings& s, std::string*) {
  s.adi_mode = value;  // checked by the display driver as it installs
  return true;
}
bool TakeAdiLog(const std::string& value, Settings& s, std::string*) {
  s.adi_log = value;
  return true;
}
bool TakeAdiAnswer(const std::string& value, Settings& s, std::string*) {
  s.adi_answer = value;  // checked by the display driver as it installs
  return true;
}

bool TakeMouse(const std::string& value, Settings& s, std::string* problem) {
  if (value == "auto" || value == "none") {
    s.mouse = value;
    return true;
  }
  *problem = "is not auto or none; using " + s.mouse;
  return false;
}

bool TakeDigitizer(const std::string& value, Settings& s, std::string* problem) {
  if (value == "1" || value == "0" || value.empty()) {
    s.digitizer = value == "1";
    return true;
  }
  *problem = "is not 1 or 0; no digitizer driver is installed";
  return false;
}

// What a serial port can have plugged in: a device model, or a host serial
// device by its path (opened as given when the program sets the port up).
bool TakeSerialDevice(const std::string& value, std::string* device, std::string* problem) {
  // Shared by COM1 and COM2, with `device` pointing at the field to fill. Only the leading slash
  // of a host path is checked, so a path that does not exist is stored all the same.
  if (value.empty() || value == "none" || value == "tablet" || value == "mouse:microsoft" ||
      value == "mouse:mousesystems" || value[0] == '/') {
    *device = value;
    return true;
  }
  // Cleared so that the field agrees with the message, whatever it held before.
  device->clear();
  *problem =
      "is not tablet, mouse:microsoft, mouse:mousesystems, a host serial device (/dev/...) or "
      "none; the port stays empty";
  return false;
}

bool TakeBusMouse(const std::string& value, Settings& s, std::string* problem) {
  // One character from `2` to `5`, turned into its number by subtracting '0': `4` becomes 4.
  // Anything longer, such as `03`, falls through to the code that sets 0.
  if (value.size() == 1 && value[0] >= '2' && value[0] <= '5') {
    s.bus_mouse_line = value[0] - '0';
    return true;
  }
  // Zero stands for no card, and it is set before the test so that an empty value, `none` and a
  // refused value end the same way; only the last gives a message.
  s.bus_mouse_line = 0;
  if (value.empty() || value == "none") return true;
  *problem = "is not an interrupt line (2, 3, 4, 5) or none; no bus mouse";
  return false;
}
bool TakeCom1(const std::string& value, Settings& s, std::string* problem) {
  return TakeSerialDevice(value, &s.com1, problem);
}
bool TakeCom2(const std::string& value, Settings& s, std::string* problem) {
  return TakeSerialDevice(value, &s.com2, problem);
}

bool TakeLpt1(const std::string& value, Settings& s, std::string*) {
  s.lpt1 = value;  // checked as the printer port is set up
  return true;
}

bool TakeTerminalPicture(const std::string& value, Settings& s, std::string*) {
  s.terminal_picture = value;  // checked by the terminal front end as it opens
  return true;
}

// Matches the name exactly, case included. The list of names grows as the search goes on and is
// used only when nothing matched; s.profile is then still the earlier choice.
bool TakeMachine(const std::string& value, Settings& s, std::string* problem) {
  std::string names;
  for (const MachineProfile& profile : MachineProfiles()) {
    if (value == profile.name) {
      s.profile = value;
      return true;
    }
    names += std::string(names.empty() ? "" : ", ") + profile.name;
  }
  *problem = "is not a machine profile (" + names + "); using " + s.profile;
  return false;
}

bool TakeWindowShot(const std::string& value, Settings& s, std::string*) {
  s.window_shot = value;
  return true;
}

// In the order they are taken (VEXLO_KEYS before VEXLO_KEYS_FILE), and the
// order of the README's table.
constexpr SettingRow kRows[] = {
    {"VEXLO_HOST",
     "the front end: `window`, `terminal` or `headless`. By default the window when one opens on "
     "a real display (`DISPLAY` or `WAYLAND_DISPLAY` with a server behind it), else the terminal "
     "when standard input and output are a terminal, else headless; a fallback is said in one "
     "line on standard error. A front end named here that cannot open ends the run with a "
     "message and exit code 1",
     TakeHost},
    {"VEXLO_DRIVES",
     "DOS drives over host folders: `C=/home/ann/cad;D=/mnt/archive`. Without it drive C is the "
     "folder you start in",
     TakeDrives},
    {"VEXLO_KEYS", "headless: the key script, see below", TakeKeys},
    {"VEXLO_KEYS_FILE",
     "headless: a file holding the key script (a file of at most 4 MB); its line breaks are not "
     "keys, and a line starting with `#` is a comment",
     TakeKeysFile},
    {"VEXLO_SCREEN_DIR",
     "headless: the folder (created when missing) where `{shot NAME}` writes `NAME.txt` or "
     "`NAME.png`; when set, the last screen is also written there as `last.txt` or `last.png`. "
     "A capture that cannot be written ends the run with a message and exit code 74",
     TakeScreenDir},
    {"VEXLO_IDLE_EXIT",
     "headless: idle periods after the script is used up before the machine types Esc "
     "(default 20), again and again; \"key script used up; giving Esc\" is said once on standard "
     "error, and a program still running after 50 such Esc keys is switched off with exit code 1",
     TakeIdleExit},
    {"VEXLO_FREE_MEMORY",
     "the free memory the programs see: bytes, or kilobytes or megabytes with `K` or `M` after "
     "the number (`600K`, `1M`); default 16M",
     TakeFreeMemory},
    {"VEXLO_ADI_VECTOR",
     "the display driver's interrupt (`0x7A`), or `none` for a machine without one", TakeAdiVector},
    {"VEXLO_ADI_MODE",
     "the display mode, `1024x768` by default (`WxH` or `WxH:CWxCH` with the character cell)",
     TakeAdiMode},
    {"VEXLO_ADI_LOG", "a file that receives every packet the display driver gets, one line each",
     TakeAdiLog},
    {"VEXLO_ADI_ANSWER",
     "test switches that make the driver answer like older drivers: `ax1`, `fail`, "
     "`nopacket`, `noaui`, `nosave`, `nopointer`",
     TakeAdiAnswer},
    {"VEXLO_MOUSE", "`none` for a machine without the resident DOS mouse driver (default `auto`)",
     TakeMouse},
    {"VEXLO_TERMINAL_PICTURE",
     "the terminal front end's drawings: `cells`, `sixels` or `kitty` (default: what the "
     "terminal is detected to show)",
     TakeTerminalPicture},
    {"VEXLO_DIGITIZER",
     "`1`: the ADI digitizer driver at interrupt 0x79, driven by your mouse (start `vexloadi "
     "/M:A`)",
     TakeDigitizer},
    {"VEXLO_COM1",
     "what is plugged into the serial port COM1: `tablet` (a Summagraphics MM tablet driven by "
     "your mouse; start `vexloadi /M:S1`), `mouse:microsoft` or `mouse:mousesystems` (a serial "
     "mouse driven by your mouse, read by the program's own driver; start `vexloadi /M:1` or "
     "`/1`, or put the switch in `METAPARM`), a host serial device such as `/dev/ttyS0` (opened "
     "as given when the program sets the port up, with the program's line settings), or `none` "
     "(default)",
     TakeCom1},
    {"VEXLO_COM2", "the same for COM2 (`/M:S2` for the tablet, `/M:2` or `/2` for the serial mice)",
     TakeCom2},
    {"VEXLO_BUS_MOUSE",
     "a bus mouse card driven by your mouse, on interrupt line `2`, `3`, `4` or `5`, or `none` "
     "(default); start `vexloadi /M:B`, or set `VEXLO_MOUSE=none` and it is found without a "
     "switch",
     TakeBusMouse},
    {"VEXLO_MACHINE",
     "the machine profile that display detection sees: `vga` (default), `mcga`, `ega`, "
     "`ega-mono`, `video7`, `tseng`, `paradise`, `genoa`, `nsi`, `cga`, `mono`, `hercules`, "
     "`stb`, `toshiba`, `nec`, `pc3270`, `sigma`, `att`, `att-deb`, `wyse`, `fullpage`, `tecmar`",
     TakeMachine},
    {"VEXLO_LPT1",
     "the printer port LPT1: `file:PATH` appends the printer data to a file, `pipe:COMMAND` "
     "gives them to a command of yours (a raw print queue); without it there is no printer and "
     "plots say \"Printer not ready\"",
     TakeLpt1},
    {"VEXLO_WINDOW_SHOT", "window, for tests: a PNG of what the window shows when the program ends",
     TakeWindowShot},
};

// What the PC hands to itself, not a setting: the socket on which a child
// program reaches its parent's machine.
constexpr const char* kOwnVariables[] = {"VEXLO_CHILD_FD"};

}  // namespace

std::span<const SettingRow> SettingRows() {
  return kRows;
}

Settings Settings::FromVariables(const std::map<std::string, std::string>& variables,
                                 const std::string& program_dir,
                                 std::vector<std::string>* problems) {
  Settings s;
  s.program_dir = program_dir;
  char cwd[4096];
  // If getcwd fails, as with a folder path longer than the buffer, start_dir stays empty.
  if (getcwd(cwd, sizeof cwd) != nullptr) s.start_dir = cwd;
  // Goes by the table and not by the map, since TakeKeysFile relies on the table's order. A
  // variable that is absent skips its taker and keeps the default from Settings.
  for (const SettingRow& row : kRows) {
    auto found = variables.find(row.name);
    if (found == variables.end()) continue;
    std::string problem;
    if (!row.take(found->second, s, &problem)) {
      // Completes the taker's half sentence: VEXLO_MOUSE set to `on` gives `VEXLO_MOUSE="on" is
      // not auto or none; using auto`.
      problems->push_back(std::string(row.name) + "=\"" + found->second + "\" " + problem);
    }
  }
  // Second pass, over the names: a misspelt one such as VEXLO_MOUS matches no row and is reported,
  // since the first pass would silently pass it by. The names in kOwnVariables are exempt.
  for (const auto& [name, value] : variables) {
    if (name.compare(0, 6, "VEXLO_") != 0) continue;
    bool known = false;
    for (const SettingRow& row : kRows) known = known || name == row.name;
    for (const char* own : kOwnVariables) known = known || name == own;
    if (!known) problems->push_back(name + " is not a setting of this PC; ignored");
  }
  return s;
}

Settings Settings::FromEnvironment(const std::string& program_dir, bool say_problems) {
  std::map<std::string, std::string> variables;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    if (std::strncmp(*e, "VEXLO_", 6) != 0) continue;
    // The name ends at the first equals sign, so later ones stay in the value:
    // `VEXLO_DRIVES=C=/cad` gives the name VEXLO_DRIVES and the value `C=/cad`. An entry without
    // one is skipped.
    const char* eq = std::strchr(*e, '=');
    if (eq != nullptr) variables[std::string(*e, size_t(eq - *e))] = eq + 1;
  }
  std::vector<std::string> problems;
  Settings s = FromVariables(variables, program_dir, &problems);
  // The problems are gathered either way; say_problems only decides whether they are printed.
  if (say_problems) {
    for (const std::string& problem : problems)
      std::fprintf(stderr, "vexlo: %s\n", problem.c_str());
  }
  return s;
}

}  // namespace pc
