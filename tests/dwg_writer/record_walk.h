// A small decoder of DWG entity records for the writer's tests. It reads the
// records by the layout of the entity stream (with what release 11 files
// add), on its own code, so a test can tell whether what the writer wrote is
// what a reader will find.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dwg_test {

struct WalkFormat {
  bool ac1006_layout = false;
  bool r11 = false;
  uint32_t extra_start = 0;  // base of relative jumps
};

WalkFormat FormatOfFile(const std::vector<uint8_t>& file);

struct ParsedRecord {
  uint32_t offset = 0;
  uint8_t type = 0;  // without the deleted bit
  bool deleted = false;
  uint8_t flags = 0;
  uint16_t length = 0;
  int16_t layer = 0;
  uint16_t options = 0;
  bool known = false;   // a type whose fields are decoded
  size_t consumed = 0;  // bytes its fields took, check bytes included
  // Common fields.
  uint8_t space_bits = 0;
  std::vector<uint8_t> eed;
  std::optional<uint8_t> colour;
  std::optional<uint16_t> linetype;
  std::optional<double> elevation;
  std::optional<double> thickness;
  std::optional<std::vector<uint8_t>> handle;
  std::optional<int16_t> viewport;
  // The type's data in order: every double, every string, every byte or word.
  std::vector<double> numbers;
  std::vector<std::string> strings;
  std::vector<int> integers;
  std::optional<uint16_t> check;  // stored check bytes, release 11
  bool check_ok = false;
  uint32_t jump_target = 0;  // jumps only
};

uint16_t Crc16(const uint8_t* data, size_t size);

// Decodes the record at offset; nothing when its header does not fit in the file.
std::optional<ParsedRecord> ParseRecord(const std::vector<uint8_t>& file, uint32_t offset,
                                        const WalkFormat& format);

struct Walk {
  std::vector<ParsedRecord> records;
  bool clean = false;  // ended exactly at the end with every record sound
  std::string problem;
};

// Walks from start to end, following jumps when asked; gives up on a record
// that is too short, runs past the file or whose fields disagree with its length.
Walk WalkRecords(const std::vector<uint8_t>& file, uint32_t start, uint32_t end,
                 const WalkFormat& format, bool follow_jumps);

int16_t I16At(const std::vector<uint8_t>& file, size_t at);
int32_t I32At(const std::vector<uint8_t>& file, size_t at);
double F64At(const std::vector<uint8_t>& file, size_t at);

}  // namespace dwg_test
