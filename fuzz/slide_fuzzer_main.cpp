// libFuzzer's entry over the slide target.
#include "fuzz/slide_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DrawSlideBytes(data, size);
  return 0;
}
