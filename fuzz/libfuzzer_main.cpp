// libFuzzer's entry over the drawing target.
#include "fuzz/drawing_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Refused inputs stay out of the corpus.
  if (size > kFuzzerMaxInput) return -1;
  DrawDrawingBytes(data, size, kFuzzerBudget);
  return 0;
}
