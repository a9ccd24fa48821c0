/*
 * Joins a program's folder and a file name in one bounded snprintf, emptying the buffer again if
 * the result was cut.
 */
#include "common/program_file.h"

#include "pc/pc.h"

bool FileBesideProgram(const char* program_path, const char* name, char* out, size_t size) {
  if (size == 0) return false;
  out[0] = '\0';
  const char* backslash = program_path != nullptr ? std::strrchr(program_path, '\\') : nullptr;
  // C:\VEX\P.EXE gives 7; without a backslash it is 0 and name stands alone.
  const int folder_length = backslash != nullptr ? int(backslash - program_path) + 1 : 0;
  const int length = std::snprintf(out, size, "%.*s%s", folder_length,
                                   program_path != nullptr ? program_path : "", name);
  if (length < 0 || size_t(length) >= size) {
    out[0] = '\0';
    return false;
  }
  return true;
}
