// The path of a file that lies beside the program, such as VEXLOADI.PRM.
#pragma once

#include "pc/pc.h"

// Room enough for any program path DOS hands a program and a file name.
constexpr size_t kBesideProgramBytes = 160;

// Writes the folder of program_path (the program's argv[0], up to and with
// its last backslash) and then name into out. False, with out empty, when
// the whole does not fit: a folder is never dropped to make room.
bool FileBesideProgram(const char* program_path, const char* name, char* out, size_t size);
