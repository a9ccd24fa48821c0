// Running a child program (DOS function 4B00h) and taking its exit code
// (4Dh). The child is a program of this PC: it runs on the same machine
// (screen, keyboard, drives and current directories) while the caller waits.
#pragma once

#include <cstdint>

#include "pc/boundary.h"

namespace pc::dos {

// How the child ended, as function 4Dh gives it in AH.
enum Termination : uint8_t {
  kTerminatedNormally = 0,
  kTerminatedByBreak = 1,
  kTerminatedByError = 2,  // here: the child crashed or was killed
};

// Runs the program at a DOS path with the arguments (argv[0] first, null at
// the end) and waits for it. Returns its exit code (0-255), or -1 when it
// could not be started, with the DOS error in *error (kFileNotFound,
// kInsufficientMemory...). A child that crashes or is killed comes back as
// 255 with kTerminatedByError.
int SpawnWait(const char* path, const char* const* argv, uint16_t* error = nullptr,
              Termination* termination = nullptr);

}  // namespace pc::dos
