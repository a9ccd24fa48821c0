// A program's own printer service, for the tests of what goes through it.
#pragma once

#include <span>
#include <string>

#include "pc/core/regs.h"

namespace pc_core_test {

// Takes interrupt 17h over as a program would: each byte the BIOS printer
// service is asked to print on LPT1 (AH=0, DX=0) is added to *seen, and the
// call goes on to the service that was there, whose vector is returned.
inline pc::FarPtr TakePrinterService(std::string* seen) {
  const pc::FarPtr bios = pc::GetVector(0x17);
  pc::SetVector(0x17, pc::RegisterRoutine([seen, bios](pc::Regs& r, std::span<const uint16_t>) {
                  if (r.ah() == 0 && r.dx == 0) *seen += char(r.al());
                  pc::CallFar(bios, r, {});
                }));
  return bios;
}

}  // namespace pc_core_test
