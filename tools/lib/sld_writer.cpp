/*
 * Encodes slides into a byte buffer record by record, and splits finished slides back into the
 * same kinds of record. SldWriter appends records in call order, already in the header's byte
 * order; Build then puts a freshly encoded header in front and, if End was not called, an end
 * record behind. ParseSlide goes the other way, and WriteRecords feeds its records to a writer to
 * rebuild the slide. SlideLibraryMembers stands apart and reads only a library's directory.
 */
#include "tools/lib/sld_writer.h"

#include <cmath>
#include <cstring>

namespace vexlo_tools {

namespace {

constexpr uint16_t kTestNumber = 0x1234;
constexpr size_t kNewHeaderBytes = 31;
constexpr size_t kOldHeaderBytes = 34;

bool MsbFirst(const SldHeader& h) {
  return h.order == SldByteOrder::kMsbFirst;
}

}  // namespace

SldWriter::SldWriter(const SldHeader& header) : header_(header) {}

// 0xFB05 goes out as FB 05 in most significant first order and as 05 FB otherwise.
void SldWriter::Put16(uint16_t w, std::vector<uint8_t>& out) const {
  if (MsbFirst(header_)) {
    out.push_back(uint8_t(w >> 8));
    out.push_back(uint8_t(w));
  } else {
    out.push_back(uint8_t(w));
    out.push_back(uint8_t(w >> 8));
  }
}

std::vector<uint8_t> SldWriter::Header() const {
  const SldHeader& h = header_;
  std::vector<uint8_t> out(17, 0);
  // Longer text is cut at 17 bytes, so that the type byte stays at offset 17.
  std::memcpy(out.data(), h.id_text.data(), std::min<size_t>(17, h.id_text.size()));
  out.push_back(h.type);
  bool old_form = h.form == SldForm::kOld;
  // A level set by hand changes only this byte, not the layout below; ParseSlide picks the layout
  // from this byte.
  out.push_back(h.level.value_or(old_form ? 1 : 2));
  Put16(uint16_t(h.high_x), out);
  Put16(uint16_t(h.high_y), out);
  if (old_form) {
    uint8_t d[8];
    std::memcpy(d, &h.aspect, sizeof d);
    // On a little-endian host d[0] is the least significant byte, so the other order is the same
    // bytes backwards.
    for (int i = 0; i < 8; ++i) out.push_back(MsbFirst(h) ? d[7 - i] : d[i]);
    Put16(uint16_t(h.fill), out);
    out.push_back(h.old_filler);
    return out;
  }
  // The aspect is always least significant byte first, whatever the order
  // of the rest.
  uint32_t aspect = uint32_t(h.aspect_e7.value_or(int32_t(std::lround(h.aspect * 10000000.0))));
  // An aspect of 1.5 is 15000000, or 0x00E4E1C0, and goes out as C0 E1 E4 00.
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(aspect >> (8 * i)));
  Put16(uint16_t(h.fill), out);
  // A number set by hand skips the header's order and goes out low byte first, just as ParseSlide
  // reads it: 0x3412 from a most significant first slide goes back as 12 34.
  if (h.test_number) {
    out.push_back(uint8_t(*h.test_number));
    out.push_back(uint8_t(*h.test_number >> 8));
  } else {
    Put16(kTestNumber, out);
  }
  return out;
}

void SldWriter::Word(uint16_t word) {
  Put16(word, records_);
}

void SldWriter::Byte(uint8_t byte) {
  records_.push_back(byte);
}

void SldWriter::Vector(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  Word(uint16_t(x1));
  Word(uint16_t(y1));
  Word(uint16_t(x2));
  Word(uint16_t(y2));
}

void SldWriter::OffsetVector(int8_t dx1, int8_t dy1, int8_t dx2, int8_t dy2) {
  // The first offset shares a word with the kind. The cast to uint8_t keeps the sign bits of a
  // negative offset out of the kind byte: -10 gives 0xFBF6.
  Word(uint16_t(0xFB00 | uint8_t(dx1)));
  Byte(uint8_t(dy1));
  Byte(uint8_t(dx2));
  Byte(uint8_t(dy2));
}

void SldWriter::CommonEndpoint(int8_t dx, int8_t dy) {
  Word(uint16_t(0xFE00 | uint8_t(dx)));
  Byte(uint8_t(dy));
}

void SldWriter::Colour(uint8_t colour) {
  Word(uint16_t(0xFF00 | colour));
}

void SldWriter::SolidFill(int16_t x, int16_t y) {
  Word(0xFD00);
  Word(uint16_t(x));
  Word(uint16_t(y));
}

void SldWriter::Polygon(const std::vector<std::pair<int16_t, int16_t>>& vertices) {
  // The opening record holds the negated count in y, so a triangle begins with (0, -3) and takes
  // five records in all.
  SolidFill(0, int16_t(-int(vertices.size())));
  for (const auto& [x, y] : vertices) SolidFill(x, y);
  // The closing record repeats the last vertex with y made negative, as
  // the real slides have it.
  int16_t x = vertices.empty() ? 0 : vertices.back().first;
  int16_t y = vertices.empty() ? 0 : vertices.back().second;
  // A last vertex of (30, 40) closes with (30, -40). A y of 0 or below becomes -1, so the closing
  // y is negative in every case.
  SolidFill(x, y > 0 ? int16_t(-y) : int16_t(-1));
}

void SldWriter::PassOver(uint8_t low) {
  // A low byte of 0 would make this the end record, so 1 is written instead.
  Word(uint16_t(0xFC00 | (low == 0 ? 1 : low)));
}

void SldWriter::End() {
  Word(0xFC00);
  // Only stops Build from adding a second end record; later calls still append after this one.
  ended_ = true;
}

std::vector<uint8_t> SldWriter::Build(bool end) const {
  std::vector<uint8_t> out = Header();
  out.insert(out.end(), records_.begin(), records_.end());
  if (end && !ended_) Put16(0xFC00, out);
  return out;
}

// On false, records and trailing are empty; header is untouched below 19 bytes but partly filled
// when the bytes end inside the longer header.
bool ParseSlide(const std::vector<uint8_t>& b, SldHeader& header, std::vector<SldRecord>& records,
                std::vector<uint8_t>& trailing) {
  records.clear();
  trailing.clear();
  if (b.size() < 19) return false;
  header = SldHeader{};
  header.id_text.assign(reinterpret_cast<const char*>(b.data()), 17);
  header.type = b[17];
  header.level = b[18];
  bool old_form = b[18] <= 1;
  size_t start = old_form ? kOldHeaderBytes : kNewHeaderBytes;
  if (b.size() < start) return false;
  auto lsb16 = [&](size_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); };
  bool msb = false;
  if (old_form) {
    header.form = SldForm::kOld;
    std::memcpy(&header.aspect, &b[23], 8);
    header.fill = int16_t(lsb16(31));
    header.old_filler = b[33];
  } else {
    header.form = SldForm::kNew;
    uint16_t test = lsb16(29);
    // Any value but 0x1234 counts as most significant byte first, not just the swapped 0x3412. The
    // old form has no such number and is read least significant byte first.
    msb = test != kTestNumber;
    header.test_number = test;
    header.aspect_e7 = int32_t(uint32_t(b[23]) | (uint32_t(b[24]) << 8) | (uint32_t(b[25]) << 16) |
                               (uint32_t(b[26]) << 24));
    uint16_t fill = lsb16(27);
    header.fill = int16_t(msb ? uint16_t((fill >> 8) | (fill << 8)) : fill);
  }
  header.order = msb ? SldByteOrder::kMsbFirst : SldByteOrder::kLsbFirst;
  auto word = [&](size_t at) {
    uint16_t w = lsb16(at);
    return msb ? uint16_t((w >> 8) | (w << 8)) : w;
  };
  // These come before the test number in the file but can only be decoded once it has settled the
  // order.
  header.high_x = int16_t(word(19));
  header.high_y = int16_t(word(21));

  size_t p = start;
  while (p + 2 <= b.size()) {
    SldRecord r;
    r.word = word(p);
    r.kind = uint8_t(r.word >> 8);
    size_t size = r.kind == 0xFB                     ? 5
                  : r.kind == 0xFC || r.kind == 0xFF ? 2
                  : r.kind == 0xFD                   ? 6
                  : r.kind == 0xFE                   ? 3
                                                     : 8;
    // A record cut short is not kept; its bytes go to trailing, as does a single byte left over at
    // the end.
    if (p + size > b.size()) break;
    // The first offset stays in the low byte of word, so values begins with dy1 for 0xFB and dy
    // for 0xFE.
    if (r.kind == 0xFB || r.kind == 0xFE) {
      for (size_t i = 2; i < size; ++i) r.values[i - 2] = int8_t(b[p + i]);
    } else {
      for (size_t i = 2; i + 1 < size; i += 2) r.values[(i - 2) / 2] = int16_t(word(p + i));
    }
    records.push_back(r);
    p += size;
    // The end record itself is kept in records; whatever follows it becomes trailing.
    if (r.word == 0xFC00) break;
  }
  trailing.assign(b.begin() + std::ptrdiff_t(p), b.end());
  return true;
}

void WriteRecords(SldWriter& w, const std::vector<SldRecord>& records) {
  for (const SldRecord& r : records) {
    const int16_t* v = r.values;
    switch (r.kind) {
      case 0xFB:
        w.OffsetVector(int8_t(r.word & 0xFF), int8_t(v[0]), int8_t(v[1]), int8_t(v[2]));
        break;
      case 0xFC:
        // End also sets ended_, so Build adds no second end record.
        if (r.word == 0xFC00)
          w.End();
        else
          w.PassOver(uint8_t(r.word));
        break;
      case 0xFD:
        // Written word by word because SolidFill would set the low byte of the first word to 0.
        w.Word(r.word);
        w.Word(uint16_t(v[0]));
        w.Word(uint16_t(v[1]));
        break;
      case 0xFE:
        w.CommonEndpoint(int8_t(r.word & 0xFF), int8_t(v[0]));
        break;
      case 0xFF:
        w.Colour(uint8_t(r.word));
        break;
      default:
        w.Vector(int16_t(r.word), v[0], v[1], v[2]);
        break;
    }
  }
}

std::vector<SlbMember> SlideLibraryMembers(const std::vector<uint8_t>& library) {
  // A 32-byte title, then entries of a 32-byte name and a 4-byte offset
  // until an empty name.
  std::vector<SlbMember> members;
  for (size_t at = 32; at + 36 <= library.size(); at += 36) {
    if (library[at] == 0) break;
    SlbMember m;
    // A name may fill all 32 bytes with no NUL after it, hence the bounded length.
    m.name.assign(reinterpret_cast<const char*>(&library[at]),
                  strnlen(reinterpret_cast<const char*>(&library[at]), 32));
    const uint8_t* o = &library[at + 32];
    m.offset =
        uint32_t(o[0]) | (uint32_t(o[1]) << 8) | (uint32_t(o[2]) << 16) | (uint32_t(o[3]) << 24);
    members.push_back(m);
  }
  return members;
}

}  // namespace vexlo_tools
