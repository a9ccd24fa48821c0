// BIOS services the programs call, as thin wrappers over the software
// interrupts (keyboard 16h, video 10h, printer 17h, time 1Ah).
#pragma once

#include <cstdint>

#include "pc/boundary.h"

namespace pc::bios {

// Keyboard: a key word is the scan code in the high byte and the character
// in the low byte (F1 0x3B00, Enter 0x1C0D).
bool KeyWaiting();   // INT 16h AH=1
uint16_t ReadKey();  // INT 16h AH=0, waits

// Video: the cursor shape is start line in the high byte, end line in the
// low byte (0x2000 hides it).
uint16_t GetCursorShape();            // INT 10h AH=3
void SetCursorShape(uint16_t shape);  // INT 10h AH=1

// Timer ticks since midnight (INT 1Ah AH=0), 18.2 per second.
uint32_t TimerTicks();

// Speaker on at a frequency, and off.
void SpeakerOn(int frequency_hz);
void SpeakerOff();

// An empty counting loop of the program's ("count an empty loop N times"):
// host speed, bounded, and a safe point for interrupts.
void IdleTurns(uint32_t turns);

}  // namespace pc::bios
