// The device switches of the command line and their tables, the choice of
// the pointing device and the adaptor, and the switch help.
#pragma once

#include "pc/pc.h"

namespace vexloadi {

struct DeviceSwitch {
  const char* text;
  int16_t code;
  const char* description;
  int16_t colours;  // adaptor rows: colours of the mode, 0 for monochrome
};

// Rows in table order, each table closed by a terminator row of code 0.
extern const DeviceSwitch PointerTable[];
extern const DeviceSwitch AdaptorTable[];
constexpr int kPointerRows = 10;
constexpr int kAdaptorRows = 74;

void ReadDeviceSwitches();
void ChooseDevices();
// Maps a display detection result to an adaptor code (0: none found).
uint16_t AdaptorForDetection(uint16_t s);
[[noreturn]] void ShowSwitchHelp();

}  // namespace vexloadi
