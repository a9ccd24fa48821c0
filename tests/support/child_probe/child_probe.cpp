// A small program of the PC for the tests of child programs. As a parent:
//   childprb spawn DOSPATH ARG...   runs the child, then writes how it ended
// As a child (argv[1]):
//   echo    writes its arguments and the first key typed, ends with 7
//   crash   ends by a signal (abort)
//   hang    reads keys for ever
//   break   waits for Ctrl-Break and ends with 3
#include <csignal>
#include <cstdio>
#include <string>

#include "pc/pc.h"

namespace {

int ProbeMain(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "spawn" && argc > 2) {
    pc::dos::Printf("parent before\n");
    uint16_t error = 0;
    pc::dos::Termination termination = pc::dos::kTerminatedNormally;
    int code = pc::dos::SpawnWait(argv[2], argv + 2, &error, &termination);
    pc::dos::Printf("parent after: exit=%d termination=%d error=%u\n", code, int(termination),
                    unsigned(error));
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
