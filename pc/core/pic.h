// The two 8259 interrupt controllers (ports 20h/21h and A0h/A1h) and the
// hardware interrupt lines of the devices. Lines are level-triggered here:
// a device asserts its line while it wants service, and a line that is
// still asserted after the end of interrupt is served again.
#pragma once

#include <cstdint>

#include "pc/boundary.h"

namespace pc::detail {

// The state of the two controllers; the machine holds it (Machine::pic).
struct InterruptControllers {
  uint16_t mask = 0xEFB8;  // bit n: line n masked (first controller: low byte)
  uint16_t in_service = 0;
  uint16_t asserted = 0;  // bit n: the device on line n wants service
  bool dispatching = false;
  // Whether some asserted line is let through by the masks.
  bool lines_open = false;
};

// The controllers as the BIOS leaves them: the timer, keyboard, cascade,
// disk and PS/2 mouse lines open, the serial, parallel and spare lines
// masked.
void InstallInterruptControllers();

// A device drives its IRQ line (0-15) high while it wants service and low
// once it has been served.
void SetIrqLine(int line, bool asserted);

void ServeOpenLines();

// Whether a hardware interrupt handler is running.
bool ServingInterrupt();

}  // namespace pc::detail
