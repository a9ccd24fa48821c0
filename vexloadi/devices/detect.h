// The probes start-up makes when no switch names the devices.
#pragma once

#include "pc/pc.h"
#include "vexloadi/startup/settings.h"

namespace vexloadi {

// What DetectMouse finds, as bits.
constexpr uint16_t kDetectedBusMouse = 0x10;
constexpr uint16_t kDetectedDosDriver = 0x20;

uint16_t DetectMouse();
// A flag word that start-up maps to an adaptor code; 0 when nothing is
// recognised.
uint16_t DetectDisplay();

}  // namespace vexloadi
