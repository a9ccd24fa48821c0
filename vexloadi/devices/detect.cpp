// Device detection: which mouse interfaces answer, and which graphics
// adapter is installed, from ROM signatures, the video BIOS, memory probes
// and card registers.
#include "vexloadi/devices/detect.h"

#include "pc/pc.h"

namespace vexloadi {

namespace {

// Whether the interrupt enable register of the port at base follows what is
// written to it: twice 1 and 0.
bool SerialPortExists(uint16_t base) {
  const uint16_t enable = uint16_t(base + 1);
  bool agree = true;
  for (int i = 0; i < 2; ++i) {
    pc::Out(enable, 1);
    agree = agree && (pc::In(enable) & 1) == 1;
    pc::Out(enable, 0);
    agree = agree && (pc::In(enable) & 1) == 0;
  }
  return agree;
}

bool RomHolds(uint16_t segment, uint16_t offset, const char* text) {
  for (size_t i = 0; text[i] != '\0'; ++i) {
    if (pc::PeekByte(pc::MakeFar(segment, uint16_t(offset + i))) != uint8_t(text[i])) return false;
  }
  return true;
}

// A byte of a table that the BIOS points at: in the BIOS's own memory or in
// the ROMs.
uint8_t TableByte(pc::FarPtr at) {
  if (const auto* host = static_cast<const uint8_t*>(pc::HostAddress(at))) return *host;
  return pc::PeekByte(at);
}

// Steps 1 to 6: machines and cards that say what they are.
bool IdentifiedDisplay(uint16_t* s) {
  if (RomHolds(0xFE00, 0x0000, "T310")) {
    *s = 0x4000;
    return true;
  }
  if (RomHolds(0xE800, 0x0DEE, "NEC ")) {
    *s = 0x273;
    return true;
  }
  pc::Regs r;
  r.ax = 0x3000;
  pc::Int86(0x10, r);
  if (r.cx != 0 || r.dx != 0) {
    const uint8_t kind = TableByte(pc::MakeFar(r.cx, uint16_t(r.dx + 2)));
    *s = ((kind == 0 || kind == 2) && (pc::In(0x188) & 4)) ? 0x800 : 0;
    return true;
  }
  uint8_t state[64] = {};
  const pc::FarPtr buffer = pc::FarAddress(state);
  r = pc::Regs{};
  r.ax = 0x1B00;
  r.es = pc::FarSegment(buffer);
  r.di = pc::FarOffset(buffer);
  pc::Int86(0x10, r);
  if (r.al() == 0x1B) {
    const pc::FarPtr table =
        pc::MakeFar(uint16_t(state[2] | (state[3] << 8)), uint16_t(state[0] | (state[1] << 8)));
    const uint8_t modes = TableByte(table + 2);
    if (modes & 0x04) {
      *s = 0x300;
      return true;
    }
    if (modes & 0x02) {
      *s = 0x310;
      return true;
    }
  }
  r = pc::Regs{};
  r.ax = 0x8F00;
  pc::Int86(0x10, r);
  if (r.ah() != 0x8F) {
    *s = 0x20;
    return true;
  }
  if (RomHolds(0xFC00, 0x0050, "OLIV")) {
    *s = RamPresent(0xA000) ? 0x81 : 0x80;
    return true;
  }
  return false;
}

// Step 7: colour memory at B800, and whether B800:4000 is a page of its own.
// 0: none; 6: one page; 8: two pages (go on with step 9).
uint16_t ColourPages() {
  if (!RamPresent(0xB800)) {
    pc::Out(0x3BF, 3);  // a Hercules card maps its second page on this
    if (!RamPresent(0xB800)) return 0;
  }
  const pc::FarPtr upper = pc::MakeFar(0xB800, 0x4000), lower = pc::MakeFar(0xB800, 0);
  const uint16_t saved = pc::PeekWord(upper), lower_before = pc::PeekWord(lower);
  pc::PokeWord(upper, uint16_t(~saved));
  const bool holds = pc::PeekWord(upper) == uint16_t(~saved);
  const bool same_memory = pc::PeekWord(lower) != lower_before;
  pc::PokeWord(upper, saved);
  return holds && !same_memory ? 8 : 6;
}

}  // namespace

bool BusMouseAnswers(uint16_t base) {
  pc::Out(uint16_t(base + 3), 0x91);
  pc::Out(uint16_t(base + 1), 0x5A);
  pc::In(uint16_t(base + 1));
  pc::In(uint16_t(base + 1));
  for (int i = 0; i < 100; ++i) {
    if (pc::In(uint16_t(base + 1)) != 0x5A) return false;
  }
  return true;
}

uint16_t DetectMouse() {
  const pc::FarPtr vector = pc::GetVector(0x33);
  if (pc::FarSegment(vector) != 0) {
    pc::Regs r;
    r.ax = 0;
    pc::Int86(0x33, r);
    if (r.ax != 0) return kDetectedDosDriver;
  }
  if (BusMouseAnswers(0x23C)) {
    pc::Out(0x23E, 0x1F);  // its interrupt off until a driver wants it
    return kDetectedBusMouse;
  }
  uint16_t found = 0;
  if (SerialPortExists(0x3F8)) found |= kDetectedCom1;
  if (SerialPortExists(0x2F8)) found |= kDetectedCom2;
  return found;
}

bool RamPresent(uint16_t segment) {
  const pc::FarPtr at = pc::MakeFar(segment, 0);
  const uint16_t saved = pc::PeekWord(at);
  pc::PokeWord(at, uint16_t(~saved));
  // Long enough for a written value to fade from a bus with nothing on it.
  pc::bios::IdleTurns(0x2000);
  const bool present = pc::PeekWord(at) == uint16_t(~saved);
  pc::PokeWord(at, saved);
  return present;
}

uint16_t DetectDisplay() {
  uint16_t s = 0;
  if (IdentifiedDisplay(&s)) return s;
  s = ColourPages();
  if (s != 8 && RamPresent(0xB000)) s |= 1;  // step 8
  // Step 9: memory above the text pages.
  if (RamPresent(0xAFFF) && RamPresent(0xC7FF)) {
    s = 2;
  } else if (RamPresent(0xA000)) {
    if ((pc::In(0x3DF) & 0xFE) == 0xF4) {
      s = 0x40;
    } else {
      s = uint16_t((s | 0x10) & ~8);
      if (pc::In(0x39A) & 0x80) s |= 6;
    }
  }
  // Step 10: the EGA BIOS's switch settings and memory size.
  const uint8_t switches = pc::PeekByte(pc::MakeFar(0x40, 0x88));
  if (switches != 0 && switches != 0xFF) {
    static const uint8_t kMonitor[16] = {0x20, 0x20, 0x30, 0x30, 0x10, 0x10, 0x20, 0x20,
                                         0x30, 0x30, 0x10, 0x10, 0x00, 0x10, 0x00, 0x00};
    const uint8_t info = pc::PeekByte(pc::MakeFar(0x40, 0x87));
    s = uint16_t(0x200 | (s & 0x0F) | kMonitor[switches & 0x0F] | ((info * 2) & 0xC0));
    if (RomHolds(0xC000, 0x002A, "VEGA BIOS Code, ") &&
        (pc::PeekByte(pc::MakeFar(0xC000, 0x3FFE)) & 1))
      s |= 0x208;
  }
  // Step 11: card signatures in the adapter ROM.
  if (RomHolds(0xC000, 0x0048, "NSI ")) s = uint16_t((s & ~8) | 2);
  if (RomHolds(0xC000, 0x003C, "PARADISE")) s = uint16_t((s & ~8) | 5);
  if (RomHolds(0xC000, 0x0070, "EXTMODE")) s = uint16_t((s & ~8) | 6);
  if (RomHolds(0xC000, 0x0076, "Tseng") && RomHolds(0xC000, 0x0099, "4"))
    s = uint16_t((s & ~8) | 4);
  // Step 12: whether B000:C000 is the same memory as B000:0000.
  const pc::FarPtr high = pc::MakeFar(0xB000, 0xC000), low = pc::MakeFar(0xB000, 0);
  const uint16_t high_saved = pc::PeekWord(high), low_saved = pc::PeekWord(low);
  pc::PokeWord(high, 0x5A5A);
  pc::PokeWord(low, 0x75A5);
  if (pc::PeekWord(high) == 0x75A5) s = uint16_t((s | 0x100) & ~8);
  pc::PokeWord(low, low_saved);
  pc::PokeWord(high, high_saved);
  return s;
}

}  // namespace vexloadi
