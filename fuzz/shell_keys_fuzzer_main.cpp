// libFuzzer's entry over the file manager driven by keys, on a scratch
// drive of a few drawings and slides in two folders. Whatever the keys do,
// no file is damaged: every file there afterwards holds what one of the
// files held before (left alone, copied or renamed), the programs' own
// files aside, and no hidden file is left behind. Else the run aborts, and
// libFuzzer keeps the keys.
//
// The input: two bytes of a drawing's length (little-endian), the drawing
// (the first file of the drive), and the keys, one item a byte.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "fuzz/key_run.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxInput = 64 * 1024;

// The files the programs write of their own, which hold nothing of a user's.
bool OwnFile(const std::string& name) {
  std::string upper;
  for (char c : name) upper += char(std::toupper(uint8_t(c)));
  return upper == "$PF.TMP" || upper == "VEXLO-A.SCR" ||
         (upper.size() > 4 && upper.compare(upper.size() - 4, 4, ".LST") == 0);
}

std::map<std::string, std::string> Contents() {
  std::map<std::string, std::string> files;
  const std::string& root = fuzz_target::ScratchFolder();
  std::error_code code;
  for (auto it = fs::recursive_directory_iterator(root, code); it != fs::end(it);
       it.increment(code)) {
    if (code) break;
    if (!it->is_regular_file()) continue;
    std::ifstream in(it->path(), std::ios::binary);
    files[it->path().string().substr(root.size() + 1)] =
        std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > kMaxInput) return -1;
  size_t length = size_t(data[0]) | size_t(data[1]) << 8;
  data += 2;
  size -= 2;
  if (length > size) length = size;
  static const uint8_t kSlide[] = "AutoCAD Slide\r\n\x1a";
  fuzz_target::EmptyScratchFolder();
  fuzz_target::WriteScratchFile("PLAN.DWG", data, length);
  fuzz_target::WriteScratchFile("NOTE.SLD", kSlide, sizeof kSlide);
  fs::create_directory(fuzz_target::ScratchFolder() + "/SUB");
  fuzz_target::WriteScratchFile("SUB/PART.DWG", data, length / 2);
  fuzz_target::WriteScratchFile("SUB/README.TXT", kSlide, 5);
  const std::map<std::string, std::string> before = Contents();
  std::set<std::string> held;
  for (const auto& [name, bytes] : before) held.insert(bytes);

  fuzz_target::RunVexloadi("", fuzz_target::KeysFromBytes(data + length, size - length));

  const std::map<std::string, std::string> after = Contents();
  for (const auto& [name, bytes] : after) {
    if (fs::path(name).filename().string()[0] == '.') {
      std::fprintf(stderr, "a hidden file was left: %s\n", name.c_str());
      std::abort();
    }
    if (OwnFile(fs::path(name).filename().string())) continue;
    if (held.count(bytes) == 0) {
      std::fprintf(stderr, "%s holds what no file held before (%zu bytes)\n", name.c_str(),
                   bytes.size());
      std::abort();
    }
  }
  return 0;
}
