// make_samples: writes the sample drawings (PLAN.DWG, PART.DWG, MODEL.DWG)
// into a folder.
//
//   make_samples FOLDER
//
// The committed samples/ are its output; a test checks that they still are.
#include <cstdio>
#include <string>

#include "tools/lib/sample_drawings.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_samples FOLDER\n");
    return 2;
  }
  std::string error;
  if (!vexlo_tools::WriteSampleDrawings(argv[1], error)) {
    std::fprintf(stderr, "make_samples: %s\n", error.c_str());
    return 1;
  }
  for (const vexlo_tools::SampleDrawing& sample : vexlo_tools::BuildSampleDrawings()) {
    std::printf("%s/%s: %zu bytes\n", argv[1], sample.name.c_str(), sample.bytes.size());
  }
  return 0;
}
