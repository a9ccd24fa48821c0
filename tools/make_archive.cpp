// make_archive: writes an archive of many small varied drawings with texts
// (rooms, sheet titles, notes, a title block with a job number each), a
// hundred a folder, for measuring the catalogue.
//
//   make_archive FOLDER [COUNT]     (1000 drawings by default)
//
// Then, for example:
//   build/bin/vexlo index --db /tmp/a.sqlite FOLDER && build/bin/vexlo search --db /tmp/a.sqlite
//   J000123
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/lib/archive_drawing.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: make_archive FOLDER [COUNT]\n");
    return 2;
  }
  unsigned long long count = 1000;
  if (argc == 3) {
    char* end = nullptr;
    count = std::strtoull(argv[2], &end, 10);
    if (end == argv[2] || *end != '\0' || count > 100000000ull) {
      std::fprintf(stderr, "make_archive: \"%s\" is not a count of drawings (0 to 100000000)\n",
                   argv[2]);
      return 2;
    }
  }
  namespace fs = std::filesystem;
  for (unsigned long long n = 0; n < count; ++n) {
    const fs::path path = fs::path(argv[1]) / vexlo_tools::ArchivePath(n);
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    const auto bytes = vexlo_tools::BuildArchiveDrawing(n);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "make_archive: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
