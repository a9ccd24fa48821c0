// Runs the fuzz target over files given on the command line and says what
// each drew and how long it took: for reproducing what the fuzzer found.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "fuzz/drawing_target.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string bytes = s.str();
    auto start = std::chrono::steady_clock::now();
    long vectors = DrawDrawingBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%8ld vectors %9.1f ms  %s\n", vectors, ms, argv[i]);
  }
  return 0;
}
