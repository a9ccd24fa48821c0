// Machine profiles: what display detection finds in the machine (ROM
// signatures, adapter memory, card registers, video BIOS answers), chosen
// with VEXLO_MACHINE. pc-internal.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "pc/boundary.h"

namespace pc {

// Adapter memory: `length` bytes from the linear address `start`, backed by
// `bank_size` bytes that repeat through it (a card that decodes fewer
// address lines than its window has).
struct RamArea {
  uint32_t start = 0, length = 0, bank_size = 0;
  // Answers only once port 3BFh has enabled a Hercules card's second page.
  bool second_page = false;
};

// What the video BIOS answers beyond the basic services.
enum class VideoBios {
  kPlain,   // no more than the basic services
  kVga,     // 1Ah and 1Bh, with the VGA modes
  kMcga,    // 1Ah and 1Bh, with the MCGA modes
  kPc3270,  // 30h: the 3270 PC's configuration table
  kSigma,   // 8Fh: the Sigma Designs Color 400's own service
};

struct MachineProfile {
  const char* name = "";
  const char* what = "";
  VideoBios video = VideoBios::kPlain;
  uint8_t ega_info = 0, ega_switches = 0;              // 0040:0087 and 0040:0088
  std::vector<std::pair<uint32_t, std::string>> roms;  // linear address, bytes
  std::vector<RamArea> ram;
  std::vector<std::pair<uint16_t, uint8_t>> ports;  // card registers and what they read
};

// Every profile, the default (vga) first.
const std::vector<MachineProfile>& MachineProfiles();
// The profile of the booted machine.
const MachineProfile& CurrentProfile();

}  // namespace pc
