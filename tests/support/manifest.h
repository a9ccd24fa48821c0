// The manifest of the shared test drawings.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace vexlo_test {

struct ManifestEntry {
  std::string path;                           // relative to the test data folder
  std::string version;                        // the first six bytes
  std::string kind;                           // DWG, SLD, SLB, DXF
  std::map<std::string, std::string> header;  // the header fields, as written
};

// Every entry of MANIFEST.tsv (empty when the test data is absent).
std::vector<ManifestEntry> ReadManifest();

// A field "(x,y,z)" as three doubles; false when it is not one.
bool ParseTriple(const std::string& text, double out[3]);

}  // namespace vexlo_test
