// The device side of the PC: what the models of its hardware (serial ports,
// interrupt controller, tablets) use to sit on the buses. The programs only
// read and write ports (In, Out in regs.h); program code cannot include this.
#pragma once

#include <cstdint>
#include <functional>

#include "pc/boundary.h"

namespace pc {

// Port bus: a device claims a range of ports; unclaimed ports read 0xFF.
struct PortDevice {
  std::function<uint8_t(uint16_t port)> in;
  std::function<void(uint16_t port, uint8_t value)> out;
};
void AttachPorts(uint16_t first, uint16_t last, PortDevice device);

}  // namespace pc
