// A small program of the PC for the tests of child programs. As a parent:
//   childprb spawn DOSPATH ARG...   runs the child, then writes how it ended
//   childprb windowed DOSPATH ARG... the same from a text window in yellow on
//                                    blue, then writes BACK in that window
// As a child (argv[1]):
//   echo    writes its arguments and the first key typed, ends with 7
//   crash   ends by a signal (abort)
//   hang    reads keys for ever
//   break   waits for Ctrl-Break and ends with 3
//   console clears its screen, writes at its corners and its attribute, waits
//           for a key
#include <csignal>
#include <cstdio>
#include <string>

#include "pc/pc.h"

namespace {

int ProbeMain(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  const bool windowed = mode == "windowed";
  if ((mode == "spawn" || windowed) && argc > 2) {
    if (windowed) {
      pc::con::Window(10, 5, 40, 15);
      pc::con::TextAttr(0x1E);
      pc::con::ClrScr();
    }
    pc::dos::Printf("parent before\n");
    uint16_t error = 0;
    pc::dos::Termination termination = pc::dos::kTerminatedNormally;
    int code = pc::dos::SpawnWait(argv[2], argv + 2, &error, &termination);
    pc::dos::Printf("parent after: exit=%d termination=%d error=%u\n", code, int(termination),
                    unsigned(error));
    if (windowed) {
      pc::con::GotoXY(1, 1);
      pc::con::CPrintf("BACK %02X", unsigned(pc::con::CurrentAttr()));
    }
    return 0;
  }
  if (mode == "echo") {
    pc::dos::Printf("child %s, %d arguments:", pc::dos::ProgramPath(), argc);
    for (int i = 1; i < argc; ++i) pc::dos::Printf(" [%s]", argv[i]);
    char directory[65] = {};
    pc::dos::GetCurrentDirectory(3, directory);
    pc::dos::Printf("\nchild in C:\\%s, key ", directory);
    uint16_t key = pc::bios::ReadKey();
    pc::dos::Printf("%04X\n", unsigned(key));
    return 7;
  }
  if (mode == "console") {
    pc::con::ClrScr();
    pc::con::GotoXY(1, 1);
    pc::con::CPrintf("CHILD %02X", unsigned(pc::con::CurrentAttr()));
    pc::con::GotoXY(77, 25);
    pc::con::CPuts("END");
    pc::bios::ReadKey();
    return 0;
  }
  if (mode == "crash") {
    pc::dos::Printf("child crashing\n");
    std::abort();
  }
  if (mode == "hang") {
    while (true) pc::bios::ReadKey();
  }
  if (mode == "break") {
    static bool broken = false;
    pc::SetVector(0x23,
                  pc::RegisterRoutine([](pc::Regs&, std::span<const uint16_t>) { broken = true; }));
    while (!broken) pc::bios::ReadKey();
    pc::dos::Printf("child got Ctrl-Break\n");
    return 3;
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  return pc::RunProgram(argc, argv, "CHILDPRB", &ProbeMain,
                        {.adi_display = true, .dos_mouse = true});
}
