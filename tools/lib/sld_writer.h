// SldWriter builds slide files in memory, for tests and fixtures: either
// header form, either byte order, every record kind, and what real slides
// never hold (any header field, stray words, a missing end) so that the
// reader can be tried on broken files.
//
//   SldWriter w({.high_x = 639, .high_y = 349, .aspect = 1.5});
//   w.Colour(7);
//   w.Vector(0, 0, 639, 349);
//   w.CommonEndpoint(-10, 4);
//   w.Polygon({{10, 10}, {50, 10}, {30, 40}});
//   std::vector<uint8_t> bytes = w.Build();  // ends with the end record
//
// Coordinates are slide pixels; the writer does not check that a vector's
// first word stays below the record kinds (0xFB00).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vexlo_tools {

enum class SldForm : uint8_t {
  kNew,  // level 2: 31-byte header with the aspect times 10,000,000 and a test number
  kOld,  // level 1: 34-byte header with the aspect as a double, no test number
};

enum class SldByteOrder : uint8_t { kLsbFirst, kMsbFirst };

struct SldHeader {
  SldForm form = SldForm::kNew;
  SldByteOrder order = SldByteOrder::kLsbFirst;
  int16_t high_x = 0;
  int16_t high_y = 0;
  double aspect = 1.0;
  // Written as they stand when set: the aspect times 10,000,000 (newer form)
  // and the test number (0x1234 in the file's byte order by default).
  std::optional<int32_t> aspect_e7{};
  std::optional<uint16_t> test_number{};
  std::string id_text = "AutoCAD Slide\r\n\x1a";  // padded with NULs to 17 bytes
  uint8_t type = 0x56;
  std::optional<uint8_t> level{};  // 2 for the newer form, 1 for the old
  int16_t fill = 2;
  uint8_t old_filler = 0;
};

class SldWriter {
 public:
  explicit SldWriter(const SldHeader& header);

  void Vector(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
  // Both ends relative to the last point (the start of the last vector).
  void OffsetVector(int8_t dx1, int8_t dy1, int8_t dx2, int8_t dy2);
  // Relative to the last point; draws back to the last vector's start.
  void CommonEndpoint(int8_t dx, int8_t dy);
  void Colour(uint8_t colour);
  // One solid fill record as it stands.
  void SolidFill(int16_t x, int16_t y);
  // A solid fill: the opening record (announcing the vertex count), the
  // vertices, the closing record.
  void Polygon(const std::vector<std::pair<int16_t, int16_t>>& vertices);
  // A 2-byte record with high byte 0xFC that is not the end.
  void PassOver(uint8_t low);
  void Word(uint16_t word);
  void Byte(uint8_t byte);
  // The end record; Build writes it unless a test has or asks not to.
  void End();

  std::vector<uint8_t> Build(bool end = true) const;
  std::vector<uint8_t> Header() const;

 private:
  void Put16(uint16_t w, std::vector<uint8_t>& out) const;
  SldHeader header_;
  std::vector<uint8_t> records_;
  bool ended_ = false;
};

// One record of a slide, as a reader of the file sees it; words already in
// this machine's order.
struct SldRecord {
  uint8_t kind = 0;  // the high byte of the first word (below 0xFB: a vector)
  uint16_t word = 0;
  int16_t values[4] = {0, 0, 0, 0};  // the fields after the first word
};

// Splits a slide into its header and records by the record sizes alone,
// up to the end record or the end of the bytes; false when the header is
// not there. For rebuilding real slides with the writer.
bool ParseSlide(const std::vector<uint8_t>& bytes, SldHeader& header,
                std::vector<SldRecord>& records, std::vector<uint8_t>& trailing);
// Writes the records with the writer.
void WriteRecords(SldWriter& w, const std::vector<SldRecord>& records);

// The members of a slide library: name and where the member's slide starts.
struct SlbMember {
  std::string name;
  uint32_t offset = 0;
};
std::vector<SlbMember> SlideLibraryMembers(const std::vector<uint8_t>& library);

}  // namespace vexlo_tools
