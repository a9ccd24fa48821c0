// make_large_drawing: writes a generated drawing of many entities, for
// measuring the programs on drawings larger than any real one.
//
//   make_large_drawing FILE [ENTITIES]     (1000000 entities by default)
//
// Then, for example:
//   VEXLO_HOST=headless VEXLO_KEYS={Esc} /usr/bin/time -v build/bin/vexloadi FILE
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "tools/lib/generated_drawing.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: make_large_drawing FILE [ENTITIES]\n");
    return 2;
  }
  long long entities = 1000000;
  if (argc == 3) {
    char* end = nullptr;
    entities = std::strtoll(argv[2], &end, 10);
    if (end == argv[2] || *end != '\0' || entities < 0 || entities > 100000000) {
      std::fprintf(stderr,
                   "make_large_drawing: \"%s\" is not a count of entities (0 to 100000000)\n",
                   argv[2]);
      return 2;
    }
  }
  const std::vector<uint8_t> bytes = vexlo_tools::BuildGeneratedDrawing(entities);
  std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  file.close();
  if (!file) {
    std::fprintf(stderr, "make_large_drawing: cannot write %s: %s\n", argv[1],
                 std::strerror(errno));
    return 1;
  }
  std::printf("%s: %lld entities, %zu bytes\n", argv[1], entities, bytes.size());
  return 0;
}
