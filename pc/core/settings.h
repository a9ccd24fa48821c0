// The VEXLO_* settings of the machine, read once from the host environment.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "pc/boundary.h"

namespace pc {

struct Settings {
  std::string host;  // VEXLO_HOST: window, terminal, headless ("" = choose)
  std::string keys;  // VEXLO_KEYS, or the content of VEXLO_KEYS_FILE
  bool keys_given = false;
  std::string keys_file;   // the file the keys came from ("" = VEXLO_KEYS)
  int idle_exit = 20;      // VEXLO_IDLE_EXIT
  std::string screen_dir;  // VEXLO_SCREEN_DIR ("" = current directory, no last screen)
  bool screen_dir_given = false;
  std::string drives;                 // VEXLO_DRIVES
  std::string program_dir;            // the program drive Z: (see program_drive.h)
  std::string module_dir;             // the front-end modules' folder ("" = program_dir)
  std::string start_dir;              // the host folder the first program was started in
  uint32_t free_memory = 16u << 20;   // VEXLO_FREE_MEMORY
  std::string adi_vector = "0x7A";    // VEXLO_ADI_VECTOR ("none": no driver)
  std::string adi_mode = "1024x768";  // VEXLO_ADI_MODE
  std::string adi_log;                // VEXLO_ADI_LOG
  std::string adi_answer;             // VEXLO_ADI_ANSWER: test switches of the driver
  std::string mouse = "auto";         // VEXLO_MOUSE: auto, none
  std::string terminal_picture;       // VEXLO_TERMINAL_PICTURE: cells, sixels, kitty ("" = detect)
  bool digitizer = false;             // VEXLO_DIGITIZER=1: the ADI digitizer driver at 79h
  std::string com1, com2;             // VEXLO_COM1, VEXLO_COM2: tablet, mouse:..., /dev/..., none
  int bus_mouse_line = 0;             // VEXLO_BUS_MOUSE: the card's interrupt line 2-5 (0 = none)
  std::string profile = "vga";        // VEXLO_MACHINE: the machine profile
  std::string lpt1;                   // VEXLO_LPT1: file:PATH or pipe:COMMAND ("" = no printer)
  std::string window_shot;            // VEXLO_WINDOW_SHOT: the window's last picture, for tests

  // Reads the host environment; `program_dir` is the executable's folder.
  // A value that cannot be used is said on standard error, one line each,
  // unless `say_problems` is false.
  static Settings FromEnvironment(const std::string& program_dir, bool say_problems = true);
  // The same from given variables; the lines go to `problems`.
  static Settings FromVariables(const std::map<std::string, std::string>& variables,
                                const std::string& program_dir, std::vector<std::string>* problems);
};

// One VEXLO_* setting: its name, its line in the README's table of settings
// (a test holds the two together), and how its value is taken.
struct SettingRow {
  const char* name;
  const char* readme;
  // Takes `value` into the settings; false with what is wrong with it and
  // what is used instead ("is not ...; using ...") in `problem`.
  bool (*take)(const std::string& value, Settings& settings, std::string* problem);
};

std::span<const SettingRow> SettingRows();

}  // namespace pc
