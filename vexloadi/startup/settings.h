// Program-wide settings made at start-up.
#pragma once

#include "pc/pc.h"

namespace vexloadi {

// The pointing device the program reads.
enum class PointingDevice : uint8_t {
  kMouse = 0,  // one of the program's mouse drivers, by the mouse code
  kAdiDigitizer = 1,
  kTabletCom1 = 2,
  kTabletCom2 = 3,
};

// Mouse codes. A positive code names one of the program's mouse drivers;
// the negative ones, from the pointer switches only, say which other device
// was chosen, and become kNone once the choice is made.
enum class Mouse : int16_t {
  kNone = 0,
  kMouseSystemsCom1 = 1,
  kMouseSystemsCom2 = 2,
  kBus = 16,
  kMicrosoftCom1 = 17,
  kMicrosoftCom2 = 18,
  kDosDriver = 32,
  kSwitchNone = -99,
  kSwitchAdiDigitizer = -98,
  kSwitchTabletCom1 = -97,
  kSwitchTabletCom2 = -96,
};

struct StartupSettings {
  uint16_t AdaptorCode = 0;
  Mouse MouseCode = Mouse::kNone;
  PointingDevice PointingDeviceKind = PointingDevice::kMouse;
  bool AcadMode = false;
  uint16_t adi_vector = 0x7A;       // unless /I says otherwise
  uint16_t screen_config = 0x8077;  // less what /N removes
  uint16_t HighlightAttr = 0x1E;    // or 0x70 on monochrome adaptors
  uint16_t saved_cursor_shape = 0x0607;
  char* StartDirectory = nullptr;  // at most 70 characters, freed at the end
  uint8_t CurrentDrive = 3;        // 1 = A
  // The start directory argument handed to the first shell cycle, or null.
  const char* start_directory_argument = nullptr;
  // What the program ends with: kExitNormal, or kExitFileNotShown when the
  // file named on the command line could not be shown.
  int exit_code = 0;

  // Back to the values before start-up (tests).
  void Reset() { *this = StartupSettings{}; }
};

extern StartupSettings Startup;

}  // namespace vexloadi
