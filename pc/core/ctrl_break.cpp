// Ctrl-Break. The BIOS raises 1Bh when the key is pressed (the front ends do
// that at their next safe point); DOS's handler there passes the break on to
// the program's Ctrl-Break vector, 23h. A program that installs its own
// handler at 23h is called at once; DOS's own does nothing here (it does not
// end the program, which would leave the screen and files as they were).
#include "pc/core/machine.h"
#include "pc/core/regs.h"

namespace pc::detail {

void InstallCtrlBreak() {
  SetVector(0x23, RegisterRoutine([](Regs&, std::span<const uint16_t>) {}));
  SetVector(0x1B, RegisterRoutine([](Regs&, std::span<const uint16_t>) {
              Regs r;
              Int86(0x23, r);
            }));
}

}  // namespace pc::detail
