// Runs the fuzz targets over files given on the command line and says what
// each drew and how long it took: for reproducing what the fuzzer found.
// Files named .sld go to the slide target, the others to the drawing's.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "fuzz/drawing_target.h"
#include "fuzz/slide_target.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string bytes = s.str();
    auto start = std::chrono::steady_clock::now();
    std::string name = argv[i];
    bool slide = name.size() > 4 && (name.ends_with(".sld") || name.ends_with(".SLD"));
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    long vectors =
        slide ? DrawSlideBytes(data, bytes.size()) : DrawDrawingBytes(data, bytes.size());
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%8ld vectors %9.1f ms  %s\n", vectors, ms, argv[i]);
  }
  return 0;
}
