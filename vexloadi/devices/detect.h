// The probes start-up makes when no switch names the devices, and the
// program's mouse drivers below the pointer.
#pragma once

#include <cstdint>

namespace vexloadi {

// 0x20: a DOS mouse driver answers.
uint16_t DetectMouse();
// A flag word that start-up maps to an adaptor code; 0 when nothing is
// recognised.
uint16_t DetectDisplay();
void StartMouse(int16_t code);
void StopMouse();

}  // namespace vexloadi
