// libFuzzer's entry over the viewer driven by keys: a drawing or a slide,
// perhaps plot settings of its own, and the keys typed at the viewer (zoom,
// pan, layouts, lists, the camera, the plot and its settings screen).
//
// The input: one byte of flags (1: the file is a slide; 2: settings follow),
// two bytes of the file's length (little-endian), the plot settings record
// when flagged, the file, and the keys, one item a byte.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/plot_records.h"
#include "fuzz/key_run.h"

namespace {

constexpr size_t kMaxInput = 64 * 1024;

std::string ProgramFolder() {
  char buffer[4096];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) std::abort();
  std::string path(buffer, size_t(n));
  return path.substr(0, path.rfind('/'));
}

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::vector<uint8_t> bytes;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  uint8_t buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
    bytes.insert(bytes.end(), buffer, buffer + n);
  close(fd);
  return bytes;
}

void WriteAll(const std::string& path, const uint8_t* data, size_t size) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) std::abort();
  if (write(fd, data, size) != ssize_t(size)) std::abort();
  close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size > kMaxInput) return -1;
  // The settings the plot program keeps beside itself: the ones of the
  // build, or the input's record.
  static const std::string settings_path = ProgramFolder() + "/VEXLO-A.CFG";
  static const std::vector<uint8_t> initial = ReadAll(settings_path);
  uint8_t flags = data[0];
  size_t length = size_t(data[1]) | size_t(data[2]) << 8;
  data += 3;
  size -= 3;
  if (flags & 2) {
    if (size < sizeof(PlotSettings)) return -1;
    WriteAll(settings_path, data, sizeof(PlotSettings));
    data += sizeof(PlotSettings);
    size -= sizeof(PlotSettings);
  } else {
    WriteAll(settings_path, initial.data(), initial.size());
  }
  if (length > size) length = size;
  const char* name = (flags & 1) ? "F.SLD" : "F.DWG";
  fuzz_target::EmptyScratchFolder();
  fuzz_target::WriteScratchFile(name, data, length);
  fuzz_target::RunVexloadi(std::string("C:\\") + name,
                           fuzz_target::KeysFromBytes(data + length, size - length));
  return 0;
}
