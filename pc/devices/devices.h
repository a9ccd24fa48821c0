// The device models on the port bus and at their interrupts: the serial
// ports with what the settings plug into them, the ADI digitizer driver.
// pc-internal.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pc/boundary.h"
#include "pc/devices/serial.h"

namespace pc::devices {

// Everything the settings ask for; called when the machine is built.
void InstallDevices();

// A Summagraphics MM tablet driven by the host pointer.
std::unique_ptr<SerialDevice> MakeTablet();
// A Microsoft or a Mouse Systems serial mouse driven by the host pointer.
std::unique_ptr<SerialDevice> MakeSerialMouse(bool microsoft);
// The host's serial device at `path`, opened when the program first sets
// the port up; a device that cannot be used is said once and then left
// alone.
std::unique_ptr<SerialDevice> MakeHostSerial(const std::string& path, const char* setting);
// Whether a host serial device is open, and the poll of those that are.
extern bool host_serial_open;
void PollOpenHostSerial();
// Bytes from host serial devices, passed to their ports; called when the
// program polls for input, after every entity it draws: without a device
// open, one test.
inline void PollHostSerial() {
  if (host_serial_open) [[unlikely]]
    PollOpenHostSerial();
}

// The bus mouse card at 23Ch-23Fh on interrupt line 2-5 (VEXLO_BUS_MOUSE).
void InstallBusMouse(int line);
// One pulse of the card's interrupt with nothing new (tests).
void BusMouseTick();

// The ADI digitizer driver at interrupt 79h, driven by the host pointer.
void InstallDigitizer();
// Queues one answer of the digitizer's read call, given before the puck's
// position (tests of the program's arithmetic).
void QueueDigitizerReport(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx);

// Raw device units per screen pixel for the digitizer and the tablet:
// 32766 over five screen widths, so that the viewer's step of
// 32766 / width / 5 makes one host pixel one dot.
int RawUnitsPerPixel();
// The host pointer in raw units, y upward.
void RawPointer(uint32_t* x, uint32_t* y);

}  // namespace pc::devices
