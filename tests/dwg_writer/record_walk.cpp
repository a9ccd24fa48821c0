/*
 * Decodes entity records straight from a drawing's bytes, so that tests can hold each record's
 * fields against its stated length and check bytes. FormatOfFile picks the layout from the file
 * header, ParseRecord reads the 8-byte record header, the optional common fields and the type's
 * data, and WalkRecords chains records from start to end. Within a record the reads share one
 * Fields cursor, so their order in the code must match the stored order exactly.
 */
#include "tests/dwg_writer/record_walk.h"

#include <cstring>

namespace dwg_test {

// Little-endian and signed: bytes 34 12 give 0x1234, FF FF give -1. The caller must keep the
// offset in bounds.
int16_t I16At(const std::vector<uint8_t>& file, size_t at) {
  return static_cast<int16_t>(file[at] | (file[at + 1] << 8));
}

int32_t I32At(const std::vector<uint8_t>& file, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | file[at + i];
  return static_cast<int32_t>(v);
}

double F64At(const std::vector<uint8_t>& file, size_t at) {
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | file[at + i];
  double v = 0.0;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

uint16_t Crc16(const uint8_t* data, size_t size) {
  uint16_t crc = 0xC0C1;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  return crc;
}

WalkFormat FormatOfFile(const std::vector<uint8_t>& file) {
  WalkFormat f;
  const std::string version(file.begin(), file.begin() + 6);
  // Versions compare as text, which works for codes of equal length: AC1004 sets neither flag,
  // AC1006 only the first, AC1009 both.
  f.ac1006_layout = version >= "AC1006";
  f.r11 = version >= "AC1009";
  f.extra_start = static_cast<uint32_t>(I32At(file, 0x24));
  return f;
}

namespace {

// Reads fields off a record, never past its own end; a read that would go
// past marks the record as overrun.
class Fields {
 public:
  Fields(const std::vector<uint8_t>& file, size_t at, size_t end)
      : file_(file), at_(at), end_(end) {}
  bool Fits(size_t n) {
    // Once set, the flag blocks every later read, even one that would fit, so the cursor stays
    // where the first failure found it and the remaining fields come back as zero or empty.
    if (at_ + n > end_) overrun_ = true;
    return !overrun_;
  }
  int U8() { return Fits(1) ? file_[at_++] : 0; }
  int I16() {
    if (!Fits(2)) return 0;
    at_ += 2;
    return I16At(file_, at_ - 2);
  }
  double F64() {
    if (!Fits(8)) return 0.0;
    at_ += 8;
    return F64At(file_, at_ - 8);
  }
  std::vector<uint8_t> Raw(size_t n) {
    if (!Fits(n)) return {};
    at_ += n;
    return {file_.begin() + (at_ - n), file_.begin() + at_};
  }
  std::string Str() {
    const int n = I16();
    const std::vector<uint8_t> bytes = Raw(n < 0 ? 0 : n);
    return {bytes.begin(), bytes.end()};
  }
  size_t At() const { return at_; }
  bool Overrun() const { return overrun_; }

 private:
  const std::vector<uint8_t>& file_;
  size_t at_ = 0;
  size_t end_ = 0;
  bool overrun_ = false;
};

void Numbers(ParsedRecord& r, Fields& f, int n) {
  for (int i = 0; i < n; ++i) r.numbers.push_back(f.F64());
}

void Ints(ParsedRecord& r, int v) {
  r.integers.push_back(v);
}

void Alignment(ParsedRecord& r, Fields& f) {
  Ints(r, f.U8());
  Numbers(r, f, 2);
}

void Pair(ParsedRecord& r, Fields& f) {
  Ints(r, f.I16());
  Ints(r, f.I16());
}

// The type's own data; false for types whose fields are not known.
bool TypeData(ParsedRecord& r, Fields& f, const WalkFormat& w, bool with_z) {
  const uint16_t o = r.options;
  const auto opt = [o](int bit) { return (o >> bit) & 1; };
  switch (r.type) {
    case 1:
    case 2:
      Numbers(r, f, (r.type == 1 ? 2 : 1) * (with_z ? 3 : 2));
      if (opt(0)) Numbers(r, f, 3);
      return true;
    case 3:
    case 8:
      Numbers(r, f, r.type == 3 ? 3 : 5);
      if (opt(0)) Numbers(r, f, 3);
      return true;
    case 9:
    case 11:
      Numbers(r, f, 8);
      if (opt(0)) Numbers(r, f, 3);
      return true;
    case 7:
      Numbers(r, f, 3);
      r.strings.push_back(f.Str());
      for (int bit = 0; bit < 3; ++bit)
        if (opt(bit)) Numbers(r, f, 1);
      if (opt(3)) Ints(r, f.U8());
      if (opt(4)) Ints(r, f.U8());
      if (opt(5) || opt(6)) Alignment(r, f);
      if (opt(7)) Numbers(r, f, 3);
      if (w.r11 && opt(8)) Ints(r, f.U8());
      return true;
    case 12:
      Numbers(r, f, 2);
      if (w.r11 && opt(2)) r.strings.push_back(f.Str());
      return true;
    case 13:
    case 18:
      return true;
    case 14:
      Ints(r, f.I16());
      Numbers(r, f, 2);
      for (int bit = 0; bit < 4; ++bit)
        if (opt(bit)) Numbers(r, f, 1);
      // The pattern 0x50 or 0xA0 in bits 4 to 7 brings one word and one double, 0xF0 two of each
      // with both words first; other patterns add nothing.
      if ((o & 0xF0) == 0x50 || (o & 0xF0) == 0xA0) {
        Ints(r, f.I16());
        Numbers(r, f, 1);
      }
      if ((o & 0xF0) == 0xF0) {
        Ints(r, f.I16());
        Ints(r, f.I16());
        Numbers(r, f, 2);
      }
      if (opt(8)) Numbers(r, f, 3);
      return true;
    case 15:
    case 16:
      Numbers(r, f, 3);
      r.strings.push_back(f.Str());
      if (r.type == 15) r.strings.push_back(f.Str());
      r.strings.push_back(f.Str());
      Ints(r, f.U8());
      if (opt(0)) Ints(r, f.U8());
      for (int bit = 1; bit < 4; ++bit)
        if (opt(bit)) Numbers(r, f, 1);
      if (opt(4)) Ints(r, f.U8());
      if (opt(5)) Ints(r, f.U8());
      if (opt(6) || opt(7)) Alignment(r, f);
      if (w.r11 && opt(9)) Ints(r, f.U8());
      return true;
    case 17:
      // Low word first: 0x1234 and 0x0001 join to 0x11234. The mask keeps a low word above 0x7FFF
      // from filling the upper half with sign bits.
      Ints(r, f.I16() & 0xFFFF);
      r.integers.back() |= f.I16() << 16;  // the owner's offset
      return true;
    case 19:
      if (opt(0)) Ints(r, f.U8());
      if (opt(1)) Numbers(r, f, 1);
      if (opt(2)) Numbers(r, f, 1);
      if (opt(3)) Numbers(r, f, 3);
      if (o & 0x30) Pair(r, f);
      if (o & 0xC0) Pair(r, f);
      if (opt(8)) Ints(r, f.I16());
      return true;
    case 20:
      Numbers(r, f, 2);
      for (int bit = 0; bit < 3; ++bit)
        if (opt(bit)) Numbers(r, f, 1);
      if (opt(3)) Ints(r, f.U8());
      if (opt(4)) Numbers(r, f, 1);
      return true;
    case 21:
    case 22:
      for (int i = 0; i < (r.type == 21 ? 2 : 4); ++i) {
        Numbers(r, f, 2);
        // with_z gives every point a third double. In the older layout bit i decides it for point
        // i alone, so options 0x5 adds one to points 0 and 2.
        if (with_z || (!w.ac1006_layout && opt(i))) Numbers(r, f, 1);
      }
      if (r.type == 22 && w.ac1006_layout && opt(0)) {
        Ints(r, f.U8());
        Ints(r, f.U8());
      }
      return true;
    case 23: {
      Ints(r, f.I16());
      Numbers(r, f, w.ac1006_layout ? 5 : 4);
      if (opt(0)) Numbers(r, f, 2);
      if (opt(1)) Ints(r, f.U8());
      if (opt(2)) r.strings.push_back(f.Str());
      for (int bit = 3; bit <= 6; ++bit)
        if (opt(bit)) Numbers(r, f, 3);
      for (int bit : {7, 8, 9, 10, 11, 13})
        if (opt(bit)) Numbers(r, f, 1);
      if (opt(14)) Numbers(r, f, 3);
      return true;
    }
    case 24:
      Numbers(r, f, 5);
      Ints(r, f.I16());
      return true;
    default:
      return false;
  }
}

}  // namespace

std::optional<ParsedRecord> ParseRecord(const std::vector<uint8_t>& file, uint32_t offset,
                                        const WalkFormat& w) {
  if (static_cast<size_t>(offset) + 8 > file.size()) return std::nullopt;
  ParsedRecord r;
  r.offset = offset;
  r.type = file[offset] & 0x7F;
  r.deleted = (file[offset] & 0x80) != 0;
  r.flags = file[offset + 1];
  r.length = static_cast<uint16_t>(I16At(file, offset + 2));
  r.layer = I16At(file, offset + 4);
  r.options = static_cast<uint16_t>(I16At(file, offset + 6));
  const size_t end = std::min(file.size(), static_cast<size_t>(offset) + r.length);
  Fields f(file, offset + 8, end);
  if (w.r11 && (r.flags & 0x40)) {
    r.space_bits = f.U8();
    if (r.space_bits & 0x02) r.eed = f.Raw(f.I16());
  }
  if (r.flags & 0x01) r.colour = f.U8();
  if (r.flags & 0x02) r.linetype = w.r11 ? f.I16() & 0xFFFF : f.U8();
  // For types 1, 2, 21 and 22 in this layout a clear flag 0x04 means each point carries its own z;
  // a set one means two coordinates per point, and no elevation is read.
  const bool rule_3d = w.ac1006_layout && (r.type % 20 == 1 || r.type % 20 == 2);
  if ((r.flags & 0x04) && !rule_3d) r.elevation = f.F64();
  if (r.flags & 0x08) r.thickness = f.F64();
  if (r.flags & 0x20) r.handle = f.Raw(f.U8());
  if (w.r11 && (r.space_bits & 0x04)) r.viewport = f.I16();
  r.known = TypeData(r, f, w, rule_3d && !(r.flags & 0x04));
  if (r.type == 18) {
    // The layer word holds the low 16 bits of the target and the low byte of options the next 8.
    // Layer 0x0010, options 0x8002 and extra_start 0x1000 give 0x10 + 0x20000 + 0x1000 = 0x21010.
    r.jump_target = static_cast<uint16_t>(r.layer) + 65536u * (r.options & 0xFF);
    if (r.options & 0x8000) r.jump_target += w.extra_start;
  }
  if (w.r11) {
    // Must be read right after the type's data. The sum covers the record from its first header
    // byte up to these two bytes; after an overrun check_ok stays false.
    const int check = f.I16() & 0xFFFF;
    if (!f.Overrun()) {
      r.check = static_cast<uint16_t>(check);
      r.check_ok = r.length >= 2 && offset + r.length <= file.size() &&
                   Crc16(file.data() + offset, r.length - 2) == check;
    }
  }
  // An overrun reports length + 1, which can never equal length, so the walk sees it as a
  // mismatch.
  r.consumed = f.Overrun() ? r.length + 1 : f.At() - offset;
  return r;
}

Walk WalkRecords(const std::vector<uint8_t>& file, uint32_t start, uint32_t end,
                 const WalkFormat& w, bool follow_jumps) {
  Walk walk;
  uint32_t at = start;
  // Only landing exactly on end finishes the walk: equal start and end give a clean, empty one,
  // while a record that steps across end does not stop it.
  while (at != end) {
    std::optional<ParsedRecord> r = ParseRecord(file, at, w);
    // A length under 8 is shorter than the header; refusing it also keeps a zero length from
    // holding the walk in place.
    if (!r || r->length < 8 || at + r->length > file.size()) {
      walk.problem = "bad record at " + std::to_string(at);
      return walk;
    }
    // Deleted records and unknown types skip this test and are passed over by length alone, though
    // the release 11 check below still applies to them.
    if (r->known && !r->deleted && r->consumed != r->length) {
      walk.problem = "record at " + std::to_string(at) + " of type " + std::to_string(r->type) +
                     ": fields take " + std::to_string(r->consumed) + " bytes, length says " +
                     std::to_string(r->length);
      return walk;
    }
    if (w.r11 && !r->check_ok) {
      walk.problem = "wrong check bytes at " + std::to_string(at);
      return walk;
    }
    walk.records.push_back(*r);
    at = (follow_jumps && r->type == 18 && !r->deleted) ? r->jump_target : at + r->length;
    // Jumps can lead back to earlier records, so this count is what ends a loop.
    if (walk.records.size() > 1000000) {
      walk.problem = "endless walk";
      return walk;
    }
  }
  walk.clean = true;
  return walk;
}

}  // namespace dwg_test
