// The VEXLO_* settings of the machine, read once from the host environment.
#pragma once

#include <cstdint>
#include <string>

namespace pc {

struct Settings {
  std::string host;  // VEXLO_HOST: window, terminal, headless ("" = choose)
  std::string keys;  // VEXLO_KEYS, or the content of VEXLO_KEYS_FILE
  bool keys_given = false;
  int idle_exit = 20;      // VEXLO_IDLE_EXIT
  std::string screen_dir;  // VEXLO_SCREEN_DIR ("" = current directory, no last screen)
  bool screen_dir_given = false;
  std::string drives;                 // VEXLO_DRIVES
  std::string program_dir;            // the program drive Z: (the folder of the executable)
  std::string start_dir;              // the host folder the first program was started in
  uint32_t free_memory = 450 * 1024;  // VEXLO_FREE_MEMORY
  std::string adi_vector = "0x7A";    // VEXLO_ADI_VECTOR ("none": no driver)
  std::string adi_mode = "1024x768";  // VEXLO_ADI_MODE
  std::string adi_log;                // VEXLO_ADI_LOG
  std::string adi_answer;             // VEXLO_ADI_ANSWER: test switches of the driver
  std::string mouse = "auto";         // VEXLO_MOUSE: auto, none
  std::string terminal_picture;       // VEXLO_TERMINAL_PICTURE: cells, sixels, kitty ("" = detect)
  bool digitizer = false;             // VEXLO_DIGITIZER=1: the ADI digitizer driver at 79h
  std::string com1, com2;             // VEXLO_COM1, VEXLO_COM2: tablet, none
  std::string profile = "vga";        // VEXLO_MACHINE: the machine profile
  std::string lpt1;                   // VEXLO_LPT1: file:PATH or pipe:COMMAND ("" = no printer)

  // Reads the host environment; `program_dir` is the executable's folder.
  static Settings FromEnvironment(const std::string& program_dir);
};

}  // namespace pc
