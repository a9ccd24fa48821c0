// The probes start-up makes when no switch names the devices.
#pragma once

#include <cstdint>

namespace vexloadi {

// 0x20: a DOS mouse driver answers.
uint16_t DetectMouse();
// A flag word that start-up maps to an adaptor code; 0 when nothing is
// recognised.
uint16_t DetectDisplay();

}  // namespace vexloadi
