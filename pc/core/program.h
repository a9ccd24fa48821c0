// Starting and ending a program on the PC.
#pragma once

#include <cstdint>

namespace pc {

using ProgramMain = int (*)(int argc, char** argv);

// The host's main calls this. It builds the machine (settings, drives, front
// end), turns host-path arguments into DOS paths, starts the program with a
// DOS argv (argv[0] "Z:\NAME.EXE") and the command tail, and returns its exit
// code after the front end has finished.
int RunProgram(int host_argc, char** host_argv, const char* dos_name, ProgramMain program_main);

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

}  // namespace pc::dos
