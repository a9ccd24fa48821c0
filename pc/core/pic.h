// The two 8259 interrupt controllers (ports 20h/21h and A0h/A1h) and the
// hardware interrupt lines of the devices. Lines are level-triggered here:
// a device asserts its line while it wants service, and a line that is
// still asserted after the end of interrupt is served again.
#pragma once

#include "pc/boundary.h"

namespace pc::detail {

// The controllers as the BIOS leaves them: the timer, keyboard, cascade,
// disk and PS/2 mouse lines open, the serial, parallel and spare lines
// masked.
void InstallInterruptControllers();

// A device drives its IRQ line (0-15) high while it wants service and low
// once it has been served.
void SetIrqLine(int line, bool asserted);

// Whether some asserted line is let through by the masks.
extern bool lines_open;
void ServeOpenLines();

// Serves the asserted, unmasked lines by priority through the interrupt
// vector table (08h-0Fh, 70h-77h), with interrupts disabled for the
// handler, as a CPU enters one. Runs at safe points while interrupts are
// enabled; a handler that enables interrupts is not interrupted in turn.
// Every pc call comes here: the common case, no line open, is one test.
inline void DispatchInterrupts() {
  if (lines_open) ServeOpenLines();
}
// Whether a hardware interrupt handler is running.
bool ServingInterrupt();

}  // namespace pc::detail
