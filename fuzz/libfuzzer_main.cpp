// libFuzzer's entry over the drawing target.
#include "fuzz/drawing_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DrawDrawingBytes(data, size);
  return 0;
}
