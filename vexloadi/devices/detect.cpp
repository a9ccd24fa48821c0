// Device detection in the least form start-up needs: the DOS mouse driver
// is found and reset, and the display is recognised by the video BIOS. The
// serial and bus mouse probes, and the ROM and memory probes of the display
// detection, are not built yet.
#include "vexloadi/devices/detect.h"

#include "pc/pc.h"

namespace vexloadi {

uint16_t DetectMouse() {
  pc::FarPtr vector = pc::GetVector(0x33);
  if (pc::FarSegment(vector) != 0) {
    pc::Regs r;
    r.ax = 0;
    pc::Int86(0x33, r);
    if (r.ax != 0) return kDetectedDosDriver;
  }
  return 0;
}

uint16_t DetectDisplay() {
  uint8_t state[64] = {};
  pc::FarPtr buffer = pc::FarAddress(state);
  pc::Regs r;
  r.ax = 0x1B00;
  r.bx = 0;
  r.es = pc::FarSegment(buffer);
  r.di = pc::FarOffset(buffer);
  pc::Int86(0x10, r);
  if (r.al() == 0x1B) {
    pc::FarPtr table_address =
        pc::MakeFar(uint16_t(state[2] | (state[3] << 8)), uint16_t(state[0] | (state[1] << 8)));
    const auto* table = static_cast<const uint8_t*>(pc::HostAddress(table_address));
    if (table != nullptr) {
      if (table[2] & 0x04) return 0x300;
      if (table[2] & 0x02) return 0x310;
    }
  }
  return 0;
}

}  // namespace vexloadi
