/*
 * Turns the tab-separated list of shared test drawings into entries, and reads coordinate triples
 * from text. Without the test data folder the list is simply empty.
 */
#include "tests/support/manifest.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "tests/support/test_support.h"

namespace vexlo_test {

std::vector<ManifestEntry> ReadManifest() {
  std::vector<ManifestEntry> entries;
  if (TestDataDir().empty()) return entries;
  std::ifstream in(TestDataDir() + "/MANIFEST.tsv");
  std::string line;
  std::getline(in, line);  // the column names
  while (std::getline(in, line)) {
    std::vector<std::string> columns;
    std::stringstream fields(line);
    std::string field;
    while (std::getline(fields, field, '\t')) columns.push_back(field);
    // Columns up to index 7 are read below, so shorter rows are passed over.
    if (columns.size() < 8) continue;
    ManifestEntry e;
    e.path = columns[0];
    e.version = columns[5];
    e.kind = columns[6];
    std::stringstream header(columns[7]);
    std::string pair;
    while (std::getline(header, pair, ';')) {
      size_t eq = pair.find('=');
      // The split is at the first equals sign, so a value may contain others.
      if (eq != std::string::npos) e.header[pair.substr(0, eq)] = pair.substr(eq + 1);
    }
    entries.push_back(e);
  }
  return entries;
}

bool ParseTriple(const std::string& text, double out[3]) {
  // On false, the leading numbers that did parse are already stored.
  return std::sscanf(text.c_str(), "(%lf,%lf,%lf)", &out[0], &out[1], &out[2]) == 3;
}

}  // namespace vexlo_test
