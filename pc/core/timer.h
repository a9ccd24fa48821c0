// The BIOS data area, and the polls counted towards the timer tick count
// of a machine without a real clock. pc-internal.
#pragma once

#include <cstdint>

#include "pc/core/machine.h"

namespace pc {

// The BIOS data area as the BIOS leaves it at boot.
struct Timer {
  uint8_t data_area[256] = {};  // segment 0x40

  Timer();
  void PutWord(uint16_t offset, uint16_t value) {
    data_area[offset] = uint8_t(value);
    data_area[offset + 1] = uint8_t(value >> 8);
  }
};

namespace detail {
// An input poll of the program: time passes on a machine without a real
// clock. Inline: the programs poll after every entity they draw.
inline void CountPoll() {
  ++TheMachine().polls;
}
}  // namespace detail

}  // namespace pc
