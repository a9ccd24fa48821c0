// The sample drawings of samples/: a floor plan, a machine part and a 3D
// model, built with DwgWriter. make_samples writes them; a test builds them
// again and compares them with the committed files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vexlo_tools {

struct SampleDrawing {
  std::string name;  // the DOS file name, "PLAN.DWG"
  std::vector<uint8_t> bytes;
};

std::vector<SampleDrawing> BuildSampleDrawings();

// Writes every sample into folder; false (with the reason) when one cannot be written.
bool WriteSampleDrawings(const std::string& folder, std::string& error);

}  // namespace vexlo_tools
