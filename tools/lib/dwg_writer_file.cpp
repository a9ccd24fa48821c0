// The file around the records: header, tables, sentinels and trailer, laid
// out where the real files put them.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

#include "tools/lib/dwg_detail.h"
#include "tools/lib/dwg_writer.h"

namespace vexlo_tools {

using namespace dwg_detail;

namespace {

// The sentinels that open each part of a release 11 file; the part ends with
// the same 16 bytes inverted.
constexpr const char* kEntitySentinel = "c46e6854f86e3330633ec1852adc9401";
constexpr const char* kBlockSectionSentinel = "722b7dec3e8c886c7a720afdc86c8426";
constexpr const char* kExtraSentinel = "d5f9d3bb0aa969a6cd1c87c7ee804b17";
constexpr const char* kTrailerSentinel = "298dd149a9731fea99de32f94d0ae019";

// The tables of a release 11 file in file order: their number in the trailer,
// where the header keeps their descriptor, their entry size and sentinel.
struct TableKind {
  int16_t id;
  size_t descriptor;
  int16_t entry_size;
  const char* sentinel;
};
constexpr TableKind kR11Tables[] = {
    {1, 0x2C, 45, "dbefb3f0c73e6da6c9b6245c4c6f32cb"},     // blocks
    {2, 0x36, 41, "0ec4646fbb1dd38b0049c2ef18ea6ffb"},     // layers
    {3, 0x40, 198, "e23ec182439f617750abc76696000618"},    // text styles
    {5, 0x4A, 191, "ac901aca1cbd951516164c14ce1888af"},    // linetypes
    {6, 0x54, 153, "c13caa5668f4b41e4b74f408424dbfa5"},    // views
    {7, 0x3EF, 109, "604afa3d8490cc5befe7d6a57f1e61cd"},   // user coordinate systems
    {8, 0x500, 253, "f6ed44612adce47b4eb92bbb6660638d"},   // viewports
    {9, 0x512, 37, "e125c25036686c0c3bd35d56c1791c3a"},    // application names
    {10, 0x522, 324, "b4183e42c99fffe5b6e2cbb375c3c3b0"},  // dimension styles
    {11, 0x69F, 43, "e0ca367ccee7586f2b7d745505f1447f"},   // viewport entity headers
};
constexpr size_t kTrailerBody = 138;
constexpr size_t kHeaderVariablesEnd = 0x239 + 24;  // the stored view direction is the last

void PutSentinel(std::vector<uint8_t>& out, size_t at, const char* hex, bool end) {
  for (int i = 0; i < 16; ++i) {
    const uint8_t b = static_cast<uint8_t>(std::stoi(std::string(hex + 2 * i, 2), nullptr, 16));
    out[at + i] = end ? static_cast<uint8_t>(~b) : b;
  }
}

// One table as it goes into the file.
struct TablePlace {
  const TableKind* kind = nullptr;  // null before release 11
  size_t descriptor = 0;
  int16_t entry_size = 0;
  int16_t count = 0;
  int32_t start = 0;
  // The bytes it takes: a test may give an entry size no table can have.
  int32_t Extent() const { return count * std::max<int32_t>(entry_size, 0); }
};

// The tables in file order with their places, from the entity section end on.
std::vector<TablePlace> PlaceTables(const DwgFormat& f, const std::string& version, int16_t blocks,
                                    int16_t layers, int32_t at) {
  std::vector<TablePlace> tables;
  if (f.r11_tables) {
    at += 16;  // the end of the entity section
    for (const TableKind& kind : kR11Tables) {
      TablePlace t{&kind, kind.descriptor, kind.entry_size, 0, 0};
      if (kind.id == 1) {
        t.entry_size = f.block_entry_size;
        t.count = blocks;
      } else if (kind.id == 2) {
        t.entry_size = f.layer_entry_size;
        t.count = layers;
      }
      t.start = at + 16;
      at = t.start + t.Extent() + 16;
      tables.push_back(t);
    }
    return tables;
  }
  // Before release 11 the tables follow one another without anything between.
  const bool r10 = AtLeast(version, "AC1006"), r9 = AtLeast(version, "AC1004");
  const int16_t sizes[] = {f.block_entry_size, f.layer_entry_size, 194,
                           static_cast<int16_t>(r9 ? 187 : 188),
                           static_cast<int16_t>(r10  ? 149
                                                : r9 ? 91
                                                     : 92)};
  const int16_t counts[] = {blocks, layers, 0, 0, 0};
  for (int i = 0; i < 5; ++i) {
    tables.push_back({nullptr, static_cast<size_t>(0x2C + 10 * i), sizes[i], counts[i], at});
    at += tables.back().Extent();
  }
  return tables;
}

}  // namespace

uint32_t DwgWriter::Offset(DwgMark mark) const {
  const int32_t base = mark.section == DwgSection::kEntities ? layout_.entity_start
                       : mark.section == DwgSection::kBlocks ? layout_.block_start
                                                             : layout_.extra_start;
  return static_cast<uint32_t>(base) + mark.offset;
}

std::vector<uint8_t> DwgWriter::Build() {
  const bool r11 = format_.r11_tables;
  const size_t min_start = kHeaderVariablesEnd + (r11 ? 18 : 0);
  DwgLayout& l = layout_;
  l = DwgLayout{};
  l.entity_start = std::max<int32_t>(format_.entity_start, static_cast<int32_t>(min_start));
  const auto size_of = [this](DwgSection s) {
    return static_cast<int32_t>(sections_[static_cast<int>(s)].bytes.size());
  };
  l.entity_end = l.entity_start + size_of(DwgSection::kEntities);
  const std::vector<TablePlace> tables =
      PlaceTables(format_, version_, static_cast<int16_t>(blocks_.size()),
                  static_cast<int16_t>(layers_.size()), l.entity_end);
  l.block_table = tables[0].start;
  l.layer_table = tables[1].start;
  const TablePlace& last = tables.back();
  l.block_start = last.start + last.Extent() + (r11 ? 32 : 0);
  l.block_end = l.block_start + size_of(DwgSection::kBlocks);
  l.extra_start = l.block_end + (r11 ? 32 : 0);
  l.extra_end = l.extra_start + size_of(DwgSection::kExtra);
  const size_t trailer = l.extra_end + 16;
  l.file_size = r11 ? trailer + 32 + kTrailerBody : l.extra_end;

  std::vector<uint8_t> out(l.file_size, 0);
  const int32_t starts[] = {l.entity_start, l.block_start, l.extra_start};
  for (int i = 0; i < 3; ++i) {
    std::vector<uint8_t> bytes = sections_[i].bytes;
    for (const Fixup& f : fixups_) {
      if (static_cast<int>(f.section) != i) continue;
      uint32_t target = Offset(f.target);
      if (!f.jump) {
        PutU32(bytes, f.pos, target);
        continue;
      }
      if (f.relative) target -= static_cast<uint32_t>(l.extra_start);
      PutU16(bytes, f.pos + 4, target & 0xFFFF);
      const uint16_t options = bytes[f.pos + 6] | (bytes[f.pos + 7] << 8);
      PutU16(bytes, f.pos + 6, options | ((target >> 16) & 0xFF) | (f.relative ? 0x8000 : 0));
    }
    if (format_.r11_records) {
      for (const Span& s : sections_[i].records) {
        if (s.size < 2) continue;
        PutU16(bytes, s.start + s.size - 2,
               s.check.value_or(Crc16(bytes.data() + s.start, s.size - 2)));
      }
    }
    std::copy(bytes.begin(), bytes.end(), out.begin() + starts[i]);
  }

  WriteHeader(out);
  // Table descriptors: entry size, count, a flags word we leave 0, start.
  for (const TablePlace& t : tables) {
    if (t.descriptor + 10 > static_cast<size_t>(l.entity_start) - (r11 ? 18 : 0)) continue;
    PutU16(out, t.descriptor, t.entry_size);
    PutU16(out, t.descriptor + 2, t.count);
    PutU32(out, t.descriptor + 6, t.start);
  }
  WriteTables(out);
  if (r11) {
    PutU16(out, l.entity_start - 18, Crc16(out.data(), l.entity_start - 18));
    PutSentinel(out, l.entity_start - 16, kEntitySentinel, false);
    PutSentinel(out, l.entity_end, kEntitySentinel, true);
    for (const TablePlace& t : tables) {
      PutSentinel(out, t.start - 16, t.kind->sentinel, false);
      PutSentinel(out, t.start + t.Extent(), t.kind->sentinel, true);
    }
    PutSentinel(out, l.block_start - 16, kBlockSectionSentinel, false);
    PutSentinel(out, l.block_end, kBlockSectionSentinel, true);
    PutSentinel(out, l.extra_start - 16, kExtraSentinel, false);
    PutSentinel(out, l.extra_end, kExtraSentinel, true);
    // The trailer repeats the section offsets and the table descriptors.
    PutSentinel(out, trailer, kTrailerSentinel, false);
    size_t p = trailer + 16;
    const auto u16 = [&](uint16_t v) {
      PutU16(out, p, v);
      p += 2;
    };
    const auto u32 = [&](uint32_t v) {
      PutU32(out, p, v);
      p += 4;
    };
    u16(0x10);  // as in the real files
    u16(kTrailerBody);
    for (int32_t v : {l.entity_start, l.entity_end, l.block_start, l.extra_start}) u32(v);
    u16(handle_seed_ != 0 ? 1 : 0);
    for (int i = 7; i >= 0; --i) out[p++] = (handle_seed_ >> (8 * i)) & 0xFF;
    u16(static_cast<uint16_t>(tables.size()));
    for (const TablePlace& t : tables) {
      u16(t.kind->id);
      u16(t.entry_size);
      u16(t.count);
      u32(t.start);
    }
    u32(static_cast<uint32_t>(trailer));
    PutU16(out, p, Crc16(out.data() + trailer + 16, kTrailerBody - 2));
    PutSentinel(out, trailer + 16 + kTrailerBody, kTrailerSentinel, true);
  }
  for (const auto& [offset, bytes] : patches_) {
    if (offset + bytes.size() > out.size()) out.resize(offset + bytes.size(), 0);
    std::copy(bytes.begin(), bytes.end(), out.begin() + offset);
  }
  out.insert(out.end(), appended_.begin(), appended_.end());
  l.file_size = out.size();
  return out;
}

void DwgWriter::WriteHeader(std::vector<uint8_t>& out) const {
  const DwgLayout& l = layout_;
  for (size_t i = 0; i < 6 && i < version_.size(); ++i) out[i] = version_[i];
  // What the real files hold after the version; the reader passes over it.
  out[12] = 0x01;
  out[13] = 0x03;
  out[15] = 0x05;
  out[17] = AtLeast(version_, "AC1009")   ? 0xCD
            : AtLeast(version_, "AC1006") ? 0x9E
            : AtLeast(version_, "AC1004") ? 0x81
                                          : 0x7A;
  PutU32(out, 0x14, l.entity_start);
  PutU32(out, 0x18, l.entity_end);
  PutU32(out, 0x1C, l.block_start);
  PutU32(out, 0x20, 0x40000000u | static_cast<uint32_t>(l.block_end - l.block_start));
  PutU32(out, 0x24, l.extra_start);
  PutU32(out, 0x28, 0x80000000u | static_cast<uint32_t>(l.extra_end - l.extra_start));

  // Extents: those given, else those of the drawing, else unset like an empty drawing's.
  DwgPoint min{1e20, 1e20, 1e20}, max{-1e20, -1e20, -1e20};
  if (extents_min_) {
    min = *extents_min_;
    max = *extents_max_;
  } else if (drawing_bounds_.any) {
    min = drawing_bounds_.min;
    max = drawing_bounds_.max;
  }
  PutXyz(out, 0x78, min);
  PutXyz(out, 0x90, max);
  for (int i = 0; i < 4; ++i) PutF64(out, 0xA8 + 8 * i, limits_[i]);
  DwgPoint view{6.0, 4.5, 9.0};
  double aspect = 4.0 / 3.0;
  if (view_) {
    view = *view_;
    aspect = view_aspect_;
  } else if (extents_min_ || drawing_bounds_.any) {
    // The extents box as the stored direction shows it: the viewer takes the
    // view centre in view-plane coordinates (world x and y in a plan view).
    DwgPoint right{1, 0, 0}, up{0, 1, 0};
    const DwgPoint d = view_direction_;
    if (d.x != 0.0 || d.y != 0.0) {
      right = Unit(Cross({0, 0, 1}, Unit(d)));
      up = Cross(Unit(d), right);
    }
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (int corner = 0; corner < 8; ++corner) {
      const DwgPoint p{(corner & 1) ? max.x : min.x, (corner & 2) ? max.y : min.y,
                       (corner & 4) ? max.z : min.z};
      const double v[2] = {Dot(p, right), Dot(p, up)};
      for (int i = 0; i < 2; ++i) {
        lo[i] = std::min(lo[i], v[i]);
        hi[i] = std::max(hi[i], v[i]);
      }
    }
    const double width = hi[0] - lo[0], height = hi[1] - lo[1];
    view = {(lo[0] + hi[0]) / 2.0, (lo[1] + hi[1]) / 2.0, height > 0.0 ? height : 1.0};
    aspect = width > 0.0 && height > 0.0 ? width / height : 1.0;
  }
  PutF64(out, 0xC8, view.x);
  PutF64(out, 0xD0, view.y);
  PutF64(out, 0xE0, view.z);
  PutF64(out, 0x15C, aspect);
  PutXyz(out, 0x239, view_direction_);
}

void DwgWriter::WriteTables(std::vector<uint8_t>& out) const {
  const bool r11 = format_.r11_tables;
  // Fields that do not fit into an entry of the chosen size are left out, and
  // so are the check bytes of an entry too small to hold them after its fields.
  const auto entry = [](int16_t size) {
    return std::vector<uint8_t>(std::max<int16_t>(size, 0), 0);
  };
  const auto place = [&](std::vector<uint8_t>& e, int32_t table, size_t i, size_t fields_end) {
    if (r11 && e.size() >= fields_end + 2) PutU16(e, e.size() - 2, Crc16(e.data(), e.size() - 2));
    std::copy(e.begin(), e.end(), out.begin() + table + i * e.size());
  };
  const auto put16 = [](std::vector<uint8_t>& e, size_t at, uint16_t v) {
    if (at + 2 <= e.size()) PutU16(e, at, v);
  };
  const auto name = [](std::vector<uint8_t>& e, const std::string& text) {
    for (size_t i = 0; i < 32 && i < text.size() && i + 1 < e.size(); ++i) e[1 + i] = text[i];
  };
  const size_t field = r11 ? 35 : 33;  // release 11 keeps a use count after the name
  for (size_t i = 0; i < layers_.size(); ++i) {
    const DwgLayer& layer = layers_[i];
    std::vector<uint8_t> e = entry(format_.layer_entry_size);
    name(e, layer.name);
    if (!e.empty()) e[0] = layer.flags;
    if (r11) put16(e, 33, 0xFFFF);
    put16(e, field, static_cast<uint16_t>(layer.colour));
    put16(e, field + 2, static_cast<uint16_t>(layer.linetype));
    place(e, layout_.layer_table, i, field + 4);
  }
  for (size_t i = 0; i < blocks_.size(); ++i) {
    const DwgBlockEntry& block = blocks_[i];
    std::vector<uint8_t> e = entry(format_.block_entry_size);
    name(e, block.name);
    if (!e.empty()) e[0] = block.flags;
    const uint32_t offset = block.raw_offset.value_or(Offset(block.start) - layout_.block_start);
    if (r11) put16(e, 33, 0xFFFF);
    put16(e, field, offset & 0xFFFF);
    if (field + 4 <= e.size()) {
      e[field + 2] = (offset >> 16) & 0xFF;
      e[field + 3] = 0x40;
    }
    if (r11) {
      put16(e, field + 4, 0xFFFF);
      put16(e, field + 6, 0xFFFF);
    }
    place(e, layout_.block_table, i, field + (r11 ? 8 : 4));
  }
}

bool DwgWriter::WriteFile(const std::string& path) {
  const std::vector<uint8_t> bytes = Build();
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

}  // namespace vexlo_tools
