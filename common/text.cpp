/*
 * Hands the arguments to vsnprintf, leaving a zero-sized buffer untouched.
 */
#include "common/text.h"

void FormatCut(char* out, size_t size, const char* format, ...) {
  if (size == 0) return;
  va_list args;
  va_start(args, format);
  std::vsnprintf(out, size, format, args);
  va_end(args);
}
