// Starting and ending a program on the PC.
#pragma once

#include <cstdint>

#include "pc/boundary.h"

namespace pc {

using ProgramMain = int (*)(int argc, char** argv);

// The resident drivers a boot installs before the program starts, as the
// PC's AUTOEXEC.BAT would: a boot names each one it wants.
struct ResidentDrivers {
  bool adi_display = false;  // the ADI display driver, at VEXLO_ADI_VECTOR unless "none"
  bool dos_mouse = false;    // the DOS mouse driver at 33h, when the host has a pointer
};

// What the PC answers for a program when the user on the host types
// --version or --help, before the program sees its command line.
struct ProgramAbout {
  const char* version = nullptr;  // "4.0": --version writes the name and it
  // --help runs the program with its own help switch in place of the whole
  // command line, or, for a program without one, writes this text.
  const char* help_switch = "/?";
  const char* usage = nullptr;
};

// The host's main calls this. It boots the machine (settings, drives, front
// end, the resident drivers), turns host-path arguments into DOS paths,
// starts the program with a DOS argv (argv[0] "Z:\NAME.EXE") and the command
// tail, and returns its exit code after the front end has finished.
int RunProgram(int host_argc, char** host_argv, const char* dos_name, ProgramMain program_main,
               const ResidentDrivers& drivers, const ProgramAbout& about = {});

// The program is at work that the PC does not see: a copy of a block drawn
// from records it read before, with nothing of it on the screen. The
// machine takes many key checks in a row that find no key, with nothing
// drawn, written or read between them, for a program waiting for a key;
// the checks after such work are not that.
void NoteBusy();

}  // namespace pc

namespace pc::dos {

// Ends the program with an exit code (DOS function 4Ch). Unwinds to
// RunProgram; open files are closed there.
[[noreturn]] void Exit(int code);

// The command tail as DOS keeps it in the PSP: at most 127 characters, the
// blank that DOS puts before the first argument included.
const char* CommandTail();

// The program's environment; null when the variable is not set.
const char* GetEnv(const char* name);

// The program's own path, as argv[0] holds it.
const char* ProgramPath();

// The host path the user typed for a command-line argument that stands for
// it (compared without regard to case, as programs upper-case their
// arguments); null for an argument typed as it is. For messages: the user
// is told about the path they typed.
const char* TypedArgument(const char* argument);

}  // namespace pc::dos
