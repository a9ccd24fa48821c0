// A small DOS program for the terminal tests: it writes every key it reads
// and every button press the DOS mouse driver reports, until q. With the
// argument "stuck" it looks for keys and never reads them.
#include "pc/pc.h"

namespace {

int ProbeMain(int argc, char** argv) {
  pc::Regs r;
  r.ax = 0x0000;  // reset the mouse driver
  pc::Int86(0x33, r);
  bool mouse = r.ax == 0xFFFF;
  pc::dos::Printf("probe ready, mouse %s\n", mouse ? "present" : "absent");
  if (argc > 1 && (std::strcmp(argv[1], "stuck") == 0 || std::strcmp(argv[1], "STUCK") == 0)) {
    for (;;) pc::bios::KeyWaiting();
  }
  for (;;) {
    if (pc::bios::KeyWaiting()) {
      uint16_t key = pc::bios::ReadKey();
      pc::dos::Printf("key %04X\n", key);
      if (key == 0x1071) return 3;
    }
    if (mouse) {
      for (uint16_t button = 0; button < 2; ++button) {
        pc::Regs m;
        m.ax = 0x0005;  // button press information
        m.bx = button;
        pc::Int86(0x33, m);
        if (m.bx != 0) pc::dos::Printf("press %u at %u,%u\n", button, m.cx, m.dx);
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  return pc::RunProgram(argc, argv, "PROBE.EXE", ProbeMain,
                        {.adi_display = true, .dos_mouse = true});
}
