// The probes start-up makes when no switch names the devices.
#pragma once

#include "pc/pc.h"
#include "vexloadi/startup/settings.h"

namespace vexloadi {

// What DetectMouse finds, as bits.
constexpr uint16_t kDetectedCom1 = 0x01;
constexpr uint16_t kDetectedCom2 = 0x02;
constexpr uint16_t kDetectedBusMouse = 0x10;
constexpr uint16_t kDetectedDosDriver = 0x20;

// Each step returns as soon as it finds something: a DOS mouse driver, else
// a bus mouse, else the serial ports that exist.
uint16_t DetectMouse();
// The bus mouse's signature register at base + 1 keeps what is written to
// it; the card's configuration is written on the way.
bool BusMouseAnswers(uint16_t base);

// A flag word that start-up maps to an adaptor code; 0 when nothing is
// recognised.
uint16_t DetectDisplay();
// Whether the word at segment:0 is memory: it holds its complement after a
// short wait. The word is put back.
bool RamPresent(uint16_t segment);

}  // namespace vexloadi
