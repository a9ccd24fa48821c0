// Program-wide settings made at start-up.
#pragma once

#include <cstdint>

namespace vexloadi {

struct StartupSettings {
  const char* program_path = nullptr;  // argv[0]
  uint16_t AdaptorCode = 0;
  int16_t MouseCode = 0;
  uint8_t PointingDeviceKind = 0;
  uint8_t AcadMode = 0;
  uint16_t adi_vector = 0x7A;       // unless /I says otherwise
  uint16_t screen_config = 0x8077;  // less what /N removes
  uint16_t HighlightAttr = 0x1E;    // or 0x70 on monochrome adaptors
  uint16_t saved_cursor_shape = 0x0607;
  char* StartDirectory = nullptr;  // at most 70 characters, freed at the end
  uint8_t CurrentDrive = 3;        // 1 = A
  // The start directory argument handed to the first shell cycle, or null.
  const char* start_directory_argument = nullptr;

  // Back to the values before start-up (tests).
  void Reset() { *this = StartupSettings{}; }
};

extern StartupSettings Startup;

}  // namespace vexloadi
