#include "tools/lib/dwg_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace vexlo_tools {

namespace {

// The checksum of release 11 records, table entries, header and trailer.
uint16_t Crc16(const uint8_t* data, size_t size) {
  uint16_t crc = 0xC0C1;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  return crc;
}

void PutU16(std::vector<uint8_t>& v, size_t at, uint16_t value) {
  v[at] = value & 0xFF;
  v[at + 1] = value >> 8;
}

void PutU32(std::vector<uint8_t>& v, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) v[at + i] = (value >> (8 * i)) & 0xFF;
}

void PutF64(std::vector<uint8_t>& v, size_t at, double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 8; ++i) v[at + i] = (bits >> (8 * i)) & 0xFF;
}

void PutXyz(std::vector<uint8_t>& v, size_t at, DwgPoint p) {
  PutF64(v, at, p.x);
  PutF64(v, at + 8, p.y);
  PutF64(v, at + 16, p.z);
}

// A growing little-endian byte string.
class Bytes {
 public:
  void U8(uint8_t value) { bytes_.push_back(value); }
  void U16(uint16_t value) {
    U8(value & 0xFF);
    U8(value >> 8);
  }
  void I16(int16_t value) { U16(static_cast<uint16_t>(value)); }
  void U32(uint32_t value) {
    bytes_.resize(bytes_.size() + 4);
    PutU32(bytes_, bytes_.size() - 4, value);
  }
  void F64(double value) {
    bytes_.resize(bytes_.size() + 8);
    PutF64(bytes_, bytes_.size() - 8, value);
  }
  void Xy(DwgPoint p) {
    F64(p.x);
    F64(p.y);
  }
  void Xyz(DwgPoint p) {
    Xy(p);
    F64(p.z);
  }
  void Str(const std::string& text) {
    I16(static_cast<int16_t>(text.size()));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
  }
  void Raw(const std::vector<uint8_t>& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  }
  size_t Size() const { return bytes_.size(); }
  std::vector<uint8_t>& Vec() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// Compares version strings byte by byte over six characters, as the reader does.
bool AtLeast(const std::string& version, const char* than) {
  std::string v = version.substr(0, 6);
  v.resize(6, '\0');
  return std::memcmp(v.data(), than, 6) >= 0;
}

// The sentinels that open each part of a release 11 file; the part ends with
// the same 16 bytes inverted.
using Sentinel = uint8_t[16];
constexpr Sentinel kEntitySentinel = {0xC4, 0x6E, 0x68, 0x54, 0xF8, 0x6E, 0x33, 0x30,
                                      0x63, 0x3E, 0xC1, 0x85, 0x2A, 0xDC, 0x94, 0x01};
constexpr Sentinel kBlockSectionSentinel = {0x72, 0x2B, 0x7D, 0xEC, 0x3E, 0x8C, 0x88, 0x6C,
                                            0x7A, 0x72, 0x0A, 0xFD, 0xC8, 0x6C, 0x84, 0x26};
constexpr Sentinel kExtraSentinel = {0xD5, 0xF9, 0xD3, 0xBB, 0x0A, 0xA9, 0x69, 0xA6,
                                     0xCD, 0x1C, 0x87, 0xC7, 0xEE, 0x80, 0x4B, 0x17};
constexpr Sentinel kTrailerSentinel = {0x29, 0x8D, 0xD1, 0x49, 0xA9, 0x73, 0x1F, 0xEA,
                                       0x99, 0xDE, 0x32, 0xF9, 0x4D, 0x0A, 0xE0, 0x19};

// The tables of a release 11 file in file order: their number in the trailer,
// where the header keeps their descriptor, their entry size and sentinel.
struct TableKind {
  int16_t id;
  size_t descriptor;
  int16_t entry_size;
  Sentinel sentinel;
};
constexpr TableKind kR11Tables[] = {
    {1, 0x2C, 45, {0xDB, 0xEF, 0xB3, 0xF0, 0xC7, 0x3E, 0x6D, 0xA6, 0xC9, 0xB6, 0x24, 0x5C, 0x4C, 0x6F, 0x32, 0xCB}},
    {2, 0x36, 41, {0x0E, 0xC4, 0x64, 0x6F, 0xBB, 0x1D, 0xD3, 0x8B, 0x00, 0x49, 0xC2, 0xEF, 0x18, 0xEA, 0x6F, 0xFB}},
    {3, 0x40, 198, {0xE2, 0x3E, 0xC1, 0x82, 0x43, 0x9F, 0x61, 0x77, 0x50, 0xAB, 0xC7, 0x66, 0x96, 0x00, 0x06, 0x18}},
    {5, 0x4A, 191, {0xAC, 0x90, 0x1A, 0xCA, 0x1C, 0xBD, 0x95, 0x15, 0x16, 0x16, 0x4C, 0x14, 0xCE, 0x18, 0x88, 0xAF}},
    {6, 0x54, 153, {0xC1, 0x3C, 0xAA, 0x56, 0x68, 0xF4, 0xB4, 0x1E, 0x4B, 0x74, 0xF4, 0x08, 0x42, 0x4D, 0xBF, 0xA5}},
    {7, 0x3EF, 109, {0x60, 0x4A, 0xFA, 0x3D, 0x84, 0x90, 0xCC, 0x5B, 0xEF, 0xE7, 0xD6, 0xA5, 0x7F, 0x1E, 0x61, 0xCD}},
    {8, 0x500, 253, {0xF6, 0xED, 0x44, 0x61, 0x2A, 0xDC, 0xE4, 0x7B, 0x4E, 0xB9, 0x2B, 0xBB, 0x66, 0x60, 0x63, 0x8D}},
    {9, 0x512, 37, {0xE1, 0x25, 0xC2, 0x50, 0x36, 0x68, 0x6C, 0x0C, 0x3B, 0xD3, 0x5D, 0x56, 0xC1, 0x79, 0x1C, 0x3A}},
    {10, 0x522, 324, {0xB4, 0x18, 0x3E, 0x42, 0xC9, 0x9F, 0xFF, 0xE5, 0xB6, 0xE2, 0xCB, 0xB3, 0x75, 0xC3, 0xC3, 0xB0}},
    {11, 0x69F, 43, {0xE0, 0xCA, 0x36, 0x7C, 0xCE, 0xE7, 0x58, 0x6F, 0x2B, 0x7D, 0x74, 0x55, 0x05, 0xF1, 0x44, 0x7F}},
};
constexpr size_t kTrailerBody = 138;
constexpr size_t kHeaderVariablesEnd = 0x239 + 24;  // the stored view direction is the last we write

void PutSentinel(std::vector<uint8_t>& out, size_t at, const Sentinel& s, bool end) {
  for (int i = 0; i < 16; ++i) out[at + i] = end ? static_cast<uint8_t>(~s[i]) : s[i];
}

// One table as it goes into the file.
struct TablePlace {
  const TableKind* kind = nullptr;  // null before release 11
  size_t descriptor = 0;
  int16_t entry_size = 0;
  int16_t count = 0;
  int32_t start = 0;
};

}  // namespace

DwgFormat FormatFor(const std::string& version) {
  DwgFormat f;
  f.ac1006_layout = AtLeast(version, "AC1006");
  f.r11_records = f.r11_tables = AtLeast(version, "AC1009");
  const bool r9 = AtLeast(version, "AC1004");
  f.entity_start = f.r11_tables ? 1743 : f.ac1006_layout ? 1298 : r9 ? 1007 : 981;
  f.layer_entry_size = f.r11_tables ? 41 : r9 ? 37 : 38;
  f.block_entry_size = f.r11_tables ? 45 : r9 ? 37 : 38;
  return f;
}

std::vector<uint8_t> DwgHandle(uint64_t value) {
  std::vector<uint8_t> bytes;
  do {
    bytes.insert(bytes.begin(), value & 0xFF);
    value >>= 8;
  } while (value != 0);
  return bytes;
}

// One record being put together: its type, the bits it sets, its own data,
// and what the file layout decides about its z.
class DwgWriter::Rec {
 public:
  Rec(uint8_t type, const DwgCommon& common) : type(type), common(common) {}
  uint8_t type = 0;
  const DwgCommon& common;
  uint8_t flags = 0;
  uint16_t options = 0;
  Bytes data;
  bool rule_3d = false;          // a type whose z lives in its points from "AC1006" on
  bool with_z = false;           // and they are there
  std::optional<double> z;       // otherwise it goes into the elevation field
  bool no_handle = false;
  std::optional<size_t> owner_at;  // data offset of a record offset to fill in
  DwgMark owner;
  std::optional<bool> jump_relative;  // a jump; its target is owner

  // Sets the option bit of a field that is there.
  template <typename T>
  bool Has(unsigned bit, const std::optional<T>& field) {
    if (field) options |= static_cast<uint16_t>(bit);
    return field.has_value();
  }
};

void DwgWriter::Bounds::Add(DwgPoint p) {
  if (!any) {
    min = max = p;
    any = true;
    return;
  }
  min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
  max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

DwgWriter::DwgWriter(const std::string& version) : DwgWriter(version, FormatFor(version)) {}

DwgWriter::DwgWriter(const std::string& version, const DwgFormat& format)
    : version_(version), format_(format) {
  layers_.push_back({0, "0", 7, 0});
}

void DwgWriter::SetExtents(DwgPoint min, DwgPoint max) {
  extents_min_ = min;
  extents_max_ = max;
}

void DwgWriter::SetView(double centre_x, double centre_y, double height, double aspect) {
  view_ = DwgPoint{centre_x, centre_y, height};
  view_aspect_ = aspect;
}

void DwgWriter::SetViewDirection(DwgPoint direction) { view_direction_ = direction; }

void DwgWriter::SetLimits(double min_x, double min_y, double max_x, double max_y) {
  limits_[0] = min_x;
  limits_[1] = min_y;
  limits_[2] = max_x;
  limits_[3] = max_y;
}

int DwgWriter::AddLayer(const std::string& name, int16_t colour, uint8_t flags) {
  layers_.push_back({flags, name, colour, 0});
  return static_cast<int>(layers_.size()) - 1;
}

DwgMark DwgWriter::Here() const {
  const Section& s = sections_[static_cast<int>(section_)];
  return {section_, static_cast<uint32_t>(s.bytes.size())};
}

DwgMark DwgWriter::Emit(Rec& r) {
  const DwgCommon& c = r.common;
  const bool r11 = format_.r11_records;
  uint8_t flags = r.flags | c.extra_flags;
  bool has_elevation = c.elevation.has_value();
  double elevation = c.elevation.value_or(0.0);
  if (r.rule_3d && format_.ac1006_layout) {
    // These types carry no elevation field here; bit 2 says their points have no z.
    has_elevation = false;
    if (!r.with_z) flags |= 0x04;
  } else if (!has_elevation && r.z.value_or(0.0) != 0.0) {
    has_elevation = true;
    elevation = *r.z;
  }
  std::optional<std::vector<uint8_t>> handle = c.handle;
  if (!handle && next_handle_ && !r.no_handle) handle = DwgHandle((*next_handle_)++);
  if (handle) {
    uint64_t value = 0;
    for (uint8_t b : *handle) value = (value << 8) | b;
    handle_seed_ = std::max(handle_seed_, value + 1);
  }
  const bool space = r11 && (c.paper_space || c.eed || c.viewport || c.space_bits);
  if (c.colour) flags |= 0x01;
  if (c.linetype) flags |= 0x02;
  if (has_elevation) flags |= 0x04;
  if (c.thickness) flags |= 0x08;
  if (handle) flags |= 0x20;
  if (space) flags |= 0x40;

  Bytes b;
  b.U8(r.type | (c.deleted ? 0x80 : 0));
  b.U8(flags);
  b.U16(0);
  b.I16(c.layer);
  b.U16(r.options | c.extra_options);
  if (space) {
    b.U8(c.space_bits | (c.eed ? 0x02 : 0) | (c.viewport ? 0x04 : 0));
    if (c.eed) {
      b.I16(static_cast<int16_t>(c.eed->size()));
      b.Raw(*c.eed);
    }
  }
  if (c.colour) b.U8(*c.colour);
  if (c.linetype) r11 ? b.U16(*c.linetype) : b.U8(static_cast<uint8_t>(*c.linetype));
  if (has_elevation) b.F64(elevation);
  if (c.thickness) b.F64(*c.thickness);
  if (handle) {
    b.U8(static_cast<uint8_t>(handle->size()));
    b.Raw(*handle);
  }
  if (r11 && c.viewport) b.I16(*c.viewport);
  const size_t data_at = b.Size();
  b.Raw(r.data.Vec());
  b.Raw(c.tail);
  if (r11) b.U16(0);  // the check bytes, computed when the file is built
  PutU16(b.Vec(), 2, c.length.value_or(static_cast<uint16_t>(b.Size())));

  Section& s = Current();
  const DwgMark mark = Here();
  if (r.jump_relative) {
    fixups_.push_back({section_, mark.offset, true, r.owner, *r.jump_relative});
  } else if (r.owner_at) {
    fixups_.push_back({section_, mark.offset + data_at + *r.owner_at, false, r.owner, false});
  }
  s.records.push_back({mark.offset, b.Size(), c.check});
  s.bytes.insert(s.bytes.end(), b.Vec().begin(), b.Vec().end());
  return mark;
}

void DwgWriter::Track(DwgPoint p) {
  if (section_ == DwgSection::kBlocks) {
    if (open_block_ >= 0) block_info_[open_block_].bounds.Add(p);
  } else {
    drawing_bounds_.Add(p);
  }
}

void DwgWriter::TrackInsert(int block, DwgPoint at, const DwgInsertOptions& o) {
  if (block < 0 || block >= static_cast<int>(block_info_.size()) ||
      !block_info_[block].bounds.any) {
    Track(at);
    return;
  }
  const BlockInfo& info = block_info_[block];
  const double sx = o.x_scale.value_or(1.0), sy = o.y_scale.value_or(1.0);
  const double sz = o.z_scale.value_or(1.0), angle = o.rotation.value_or(0.0);
  const DwgArray columns = o.columns.value_or(DwgArray{}), rows = o.rows.value_or(DwgArray{});
  // The corners of the block's box, carried like the block, in the corner cells of the array.
  for (int corner = 0; corner < 8; ++corner) {
    const DwgPoint& lo = info.bounds.min;
    const DwgPoint& hi = info.bounds.max;
    const double x = ((corner & 1) ? hi.x : lo.x) - info.base.x;
    const double y = ((corner & 2) ? hi.y : lo.y) - info.base.y;
    const double z = ((corner & 4) ? hi.z : lo.z) - info.base.z;
    const double rx = x * sx * std::cos(angle) - y * sy * std::sin(angle);
    const double ry = x * sx * std::sin(angle) + y * sy * std::cos(angle);
    for (int column : {0, std::max(columns.count - 1, 0)}) {
      for (int row : {0, std::max(rows.count - 1, 0)}) {
        Track({at.x + rx + column * columns.spacing, at.y + ry + row * rows.spacing,
               at.z + z * sz});
      }
    }
  }
}

int DwgWriter::BeginBlock(const std::string& name, DwgPoint base, const DwgCommon& c,
                          const DwgBlockOptions& o) {
  if (section_ != DwgSection::kBlocks) section_before_block_ = section_;
  section_ = DwgSection::kBlocks;
  const int index = static_cast<int>(blocks_.size());
  blocks_.push_back({o.table_flags, name, Here(), std::nullopt});
  block_info_.push_back({Bounds{}, base});
  open_block_ = index;
  Rec r(12, c);
  r.z = base.z;
  r.data.Xy(base);
  if (o.name_in_record.value_or(format_.r11_records)) {
    r.options |= 0x04;
    r.data.Str(name);
  }
  Emit(r);
  return index;
}

DwgMark DwgWriter::EndBlock(const DwgCommon& c) {
  Rec r(13, c);
  const DwgMark mark = Emit(r);
  open_block_ = -1;
  section_ = section_before_block_;
  return mark;
}

DwgMark DwgWriter::Line(DwgPoint a, DwgPoint b, const DwgCommon& c, const DwgLineOptions& o) {
  Rec r(1, c);
  r.rule_3d = true;
  r.with_z = o.with_z.value_or(a.z != 0.0 || b.z != 0.0);
  r.z = a.z;
  const bool z = format_.ac1006_layout && r.with_z;
  z ? r.data.Xyz(a) : r.data.Xy(a);
  z ? r.data.Xyz(b) : r.data.Xy(b);
  if (r.Has(0x01, o.extrusion)) r.data.Xyz(*o.extrusion);
  Track(a);
  Track(b);
  return Emit(r);
}

DwgMark DwgWriter::Point(DwgPoint p, const DwgCommon& c, const DwgPointOptions& o) {
  Rec r(2, c);
  r.rule_3d = true;
  r.with_z = o.with_z.value_or(p.z != 0.0);
  r.z = p.z;
  (format_.ac1006_layout && r.with_z) ? r.data.Xyz(p) : r.data.Xy(p);
  if (r.Has(0x01, o.extrusion)) r.data.Xyz(*o.extrusion);
  Track(p);
  return Emit(r);
}

DwgMark DwgWriter::Circle(DwgPoint centre, double radius, const DwgCommon& c,
                          const DwgCircleOptions& o) {
  Rec r(3, c);
  r.z = centre.z;
  r.data.Xy(centre);
  r.data.F64(radius);
  if (r.Has(0x01, o.extrusion)) r.data.Xyz(*o.extrusion);
  Track({centre.x - radius, centre.y - radius, centre.z});
  Track({centre.x + radius, centre.y + radius, centre.z});
  return Emit(r);
}

DwgMark DwgWriter::Arc(DwgPoint centre, double radius, double start_angle, double end_angle,
                       const DwgCommon& c, const DwgCircleOptions& o) {
  Rec r(8, c);
  r.z = centre.z;
  r.data.Xy(centre);
  r.data.F64(radius);
  r.data.F64(start_angle);
  r.data.F64(end_angle);
  if (r.Has(0x01, o.extrusion)) r.data.Xyz(*o.extrusion);
  // The whole circle: close enough for the extents of a test drawing.
  Track({centre.x - radius, centre.y - radius, centre.z});
  Track({centre.x + radius, centre.y + radius, centre.z});
  return Emit(r);
}

DwgMark DwgWriter::Text(DwgPoint at, double height, const std::string& text, const DwgCommon& c,
                        const DwgTextOptions& o) {
  Rec r(7, c);
  r.z = at.z;
  r.data.Xy(at);
  r.data.F64(height);
  r.data.Str(text);
  if (r.Has(0x01, o.rotation)) r.data.F64(*o.rotation);
  if (r.Has(0x02, o.width_factor)) r.data.F64(*o.width_factor);
  if (r.Has(0x04, o.oblique)) r.data.F64(*o.oblique);
  if (r.Has(0x08, o.style)) r.data.U8(*o.style);
  if (r.Has(0x10, o.generation)) r.data.U8(*o.generation);
  if (r.Has(0x60, o.alignment)) {
    r.data.U8(o.alignment->type);
    r.data.Xy(o.alignment->point);
  }
  if (r.Has(0x80, o.extrusion)) r.data.Xyz(*o.extrusion);
  if (r.Has(0x100, o.vertical_alignment)) r.data.U8(*o.vertical_alignment);
  Track(at);
  Track({at.x + height * o.width_factor.value_or(1.0) * text.size(), at.y + height, at.z});
  return Emit(r);
}

DwgMark DwgWriter::Quad(uint8_t type, const DwgPoint (&p)[4], const DwgCommon& c,
                        const DwgQuadOptions& o) {
  Rec r(type, c);
  r.z = p[0].z;
  for (const DwgPoint& corner : p) {
    r.data.Xy(corner);
    Track(corner);
  }
  if (r.Has(0x01, o.extrusion)) r.data.Xyz(*o.extrusion);
  return Emit(r);
}

DwgMark DwgWriter::Trace(DwgPoint p1, DwgPoint p2, DwgPoint p3, DwgPoint p4, const DwgCommon& c,
                         const DwgQuadOptions& o) {
  return Quad(9, {p1, p2, p3, p4}, c, o);
}

DwgMark DwgWriter::Solid(DwgPoint p1, DwgPoint p2, DwgPoint p3, DwgPoint p4, const DwgCommon& c,
                         const DwgQuadOptions& o) {
  return Quad(11, {p1, p2, p3, p4}, c, o);
}

DwgMark DwgWriter::Insert(int block, DwgPoint at, const DwgCommon& c, const DwgInsertOptions& o) {
  Rec r(14, c);
  r.z = at.z;
  if (!o.attributes.empty()) r.flags |= 0x80;
  r.data.I16(static_cast<int16_t>(block));
  r.data.Xy(at);
  if (r.Has(0x01, o.x_scale)) r.data.F64(*o.x_scale);
  if (r.Has(0x02, o.y_scale)) r.data.F64(*o.y_scale);
  if (r.Has(0x04, o.rotation)) r.data.F64(*o.rotation);
  if (r.Has(0x08, o.z_scale)) r.data.F64(*o.z_scale);
  if (o.columns && o.rows) {
    r.options |= 0xF0;
    r.data.I16(o.columns->count);
    r.data.I16(o.rows->count);
    r.data.F64(o.columns->spacing);
    r.data.F64(o.rows->spacing);
  } else if (o.columns || o.rows) {
    const DwgArray& array = o.columns ? *o.columns : *o.rows;
    r.options |= o.columns ? 0x50 : 0xA0;
    r.data.I16(array.count);
    r.data.F64(array.spacing);
  }
  if (r.Has(0x100, o.extrusion)) r.data.Xyz(*o.extrusion);
  TrackInsert(block, at, o);
  const DwgMark mark = Emit(r);
  if (!o.attributes.empty()) {
    for (const DwgAttribute& a : o.attributes) Attribute(a);
    SequenceEnd({.layer = c.layer}, mark);
  }
  return mark;
}

void DwgWriter::AttributeTail(Rec& r, const DwgAttributeOptions& o) const {
  if (r.Has(0x01, o.field_length)) r.data.U8(*o.field_length);
  if (r.Has(0x02, o.rotation)) r.data.F64(*o.rotation);
  if (r.Has(0x04, o.width_factor)) r.data.F64(*o.width_factor);
  if (r.Has(0x08, o.oblique)) r.data.F64(*o.oblique);
  if (r.Has(0x10, o.style)) r.data.U8(*o.style);
  if (r.Has(0x20, o.generation)) r.data.U8(*o.generation);
  if (r.Has(0xC0, o.alignment)) {
    r.data.U8(o.alignment->type);
    r.data.Xy(o.alignment->point);
  }
  if (r.Has(0x200, o.vertical_alignment)) r.data.U8(*o.vertical_alignment);
}

DwgMark DwgWriter::AttributeDefinition(DwgPoint at, double height, const std::string& value,
                                       const std::string& prompt, const std::string& tag,
                                       uint8_t flags, const DwgCommon& c,
                                       const DwgAttributeOptions& o) {
  Rec r(15, c);
  r.z = at.z;
  r.data.Xy(at);
  r.data.F64(height);
  r.data.Str(value);
  r.data.Str(prompt);
  r.data.Str(tag);
  r.data.U8(flags);
  AttributeTail(r, o);
  Track(at);
  return Emit(r);
}

DwgMark DwgWriter::Attribute(const DwgAttribute& a) {
  Rec r(16, a.common);
  r.z = a.at.z;
  r.data.Xy(a.at);
  r.data.F64(a.height);
  r.data.Str(a.value);
  r.data.Str(a.tag);
  r.data.U8(a.flags);
  AttributeTail(r, a.options);
  Track(a.at);
  return Emit(r);
}

DwgMark DwgWriter::PolylineStart(const DwgCommon& c, const DwgPolylineOptions& o) {
  Rec r(19, c);
  if (o.vertices_follow) r.flags |= 0x80;
  if (r.Has(0x01, o.flags)) r.data.U8(*o.flags);
  if (r.Has(0x02, o.start_width)) r.data.F64(*o.start_width);
  if (r.Has(0x04, o.end_width)) r.data.F64(*o.end_width);
  if (r.Has(0x08, o.extrusion)) r.data.Xyz(*o.extrusion);
  if (r.Has(0x30, o.mesh)) r.data.I16(o.mesh->m), r.data.I16(o.mesh->n);
  if (r.Has(0xC0, o.mesh_again)) {
    r.data.I16(o.mesh_again->m);
    r.data.I16(o.mesh_again->n);
  }
  if (r.Has(0x100, o.curve_type)) r.data.I16(*o.curve_type);
  return Emit(r);
}

DwgMark DwgWriter::Vertex(const DwgVertex& v) {
  Rec r(20, v.common);
  r.z = v.at.z;
  r.data.Xy(v.at);
  if (r.Has(0x01, v.start_width)) r.data.F64(*v.start_width);
  if (r.Has(0x02, v.end_width)) r.data.F64(*v.end_width);
  if (r.Has(0x04, v.bulge)) r.data.F64(*v.bulge);
  if (r.Has(0x08, v.flags)) r.data.U8(*v.flags);
  if (r.Has(0x10, v.tangent)) r.data.F64(*v.tangent);
  Track(v.at);
  return Emit(r);
}

DwgMark DwgWriter::SequenceEnd(const DwgCommon& c, std::optional<DwgMark> owner) {
  Rec r(17, c);
  r.data.U32(0);
  if (owner) {
    r.owner_at = 0;
    r.owner = *owner;
  }
  return Emit(r);
}

DwgMark DwgWriter::Polyline(const std::vector<DwgVertex>& vertices, const DwgCommon& c,
                            const DwgPolylineOptions& o) {
  const DwgMark mark = PolylineStart(c, o);
  for (DwgVertex v : vertices) {
    if (v.common.layer == 0) v.common.layer = c.layer;
    Vertex(v);
  }
  SequenceEnd({.layer = c.layer}, mark);
  return mark;
}

DwgMark DwgWriter::Mesh(int16_t m, int16_t n, const std::vector<DwgPoint>& points, bool closed_m,
                        bool closed_n, const DwgCommon& c) {
  DwgPolylineOptions o;
  o.flags = 0x10 | (closed_m ? 0x01 : 0) | (closed_n ? 0x20 : 0);
  o.mesh = DwgMeshSize{m, n};
  const DwgMark mark = PolylineStart(c, o);
  for (const DwgPoint& p : points) {
    DwgVertex v;
    v.at = p;
    v.flags = 0x40;  // a mesh vertex, as the real files mark them
    v.common.layer = c.layer;
    Vertex(v);
  }
  SequenceEnd({.layer = c.layer}, mark);
  return mark;
}

DwgMark DwgWriter::Line3D(DwgPoint a, DwgPoint b, const DwgCommon& c, const DwgFaceOptions& o) {
  const DwgPoint p[4] = {a, b, {}, {}};
  Rec r(21, c);
  r.rule_3d = true;
  r.with_z = o.with_z.value_or(a.z != 0.0 || b.z != 0.0);
  const double elevation = c.elevation.value_or(0.0);
  uint8_t corner_z = 0;
  for (int i = 0; i < 2; ++i) corner_z |= p[i].z != elevation ? 1 << i : 0;
  corner_z = o.corner_z.value_or(corner_z);
  if (!format_.ac1006_layout) r.options |= corner_z & 0x03;
  for (int i = 0; i < 2; ++i) {
    r.data.Xy(p[i]);
    if (format_.ac1006_layout ? r.with_z : (corner_z >> i) & 1) r.data.F64(p[i].z);
    Track(p[i]);
  }
  return Emit(r);
}

DwgMark DwgWriter::Face3D(DwgPoint p1, DwgPoint p2, DwgPoint p3, DwgPoint p4, const DwgCommon& c,
                          const DwgFaceOptions& o) {
  const DwgPoint p[4] = {p1, p2, p3, p4};
  Rec r(22, c);
  r.rule_3d = true;
  r.with_z = o.with_z.value_or(p1.z != 0.0 || p2.z != 0.0 || p3.z != 0.0 || p4.z != 0.0);
  const double elevation = c.elevation.value_or(0.0);
  uint8_t corner_z = 0;
  for (int i = 0; i < 4; ++i) corner_z |= p[i].z != elevation ? 1 << i : 0;
  corner_z = o.corner_z.value_or(corner_z);
  if (!format_.ac1006_layout) r.options |= corner_z & 0x0F;
  for (int i = 0; i < 4; ++i) {
    r.data.Xy(p[i]);
    if (format_.ac1006_layout ? r.with_z : (corner_z >> i) & 1) r.data.F64(p[i].z);
    Track(p[i]);
  }
  if (format_.ac1006_layout && r.Has(0x01, o.invisible_edges)) {
    r.data.U8(*o.invisible_edges);
    r.data.U8(0);
  }
  return Emit(r);
}

DwgMark DwgWriter::Dimension(int block, const DwgCommon& c, const DwgDimensionOptions& o) {
  Rec r(23, c);
  r.data.I16(static_cast<int16_t>(block));
  format_.ac1006_layout ? r.data.Xyz(o.definition) : r.data.Xy(o.definition);
  r.data.Xy(o.text_middle);
  if (r.Has(0x01, o.insertion)) r.data.Xy(*o.insertion);
  if (r.Has(0x02, o.type)) r.data.U8(*o.type);
  if (r.Has(0x04, o.text)) r.data.Str(*o.text);
  const std::optional<DwgPoint>* points[] = {&o.point3, &o.point4, &o.point5, &o.point6};
  for (int i = 0; i < 4; ++i) {
    if (r.Has(0x08 << i, *points[i])) r.data.Xyz(**points[i]);
  }
  if (r.Has(0x80, o.value7)) r.data.F64(*o.value7);
  if (r.Has(0x100, o.value8)) r.data.F64(*o.value8);
  if (r.Has(0x200, o.x_scale)) r.data.F64(*o.x_scale);
  if (r.Has(0x400, o.y_scale)) r.data.F64(*o.y_scale);
  if (r.Has(0x800, o.z_scale)) r.data.F64(*o.z_scale);
  if (r.Has(0x2000, o.value13)) r.data.F64(*o.value13);
  if (r.Has(0x4000, o.extrusion)) r.data.Xyz(*o.extrusion);
  DwgInsertOptions placed;
  placed.x_scale = o.x_scale;
  placed.y_scale = o.y_scale;
  placed.z_scale = o.z_scale;
  TrackInsert(block, o.insertion.value_or(DwgPoint{}), placed);
  return Emit(r);
}

DwgMark DwgWriter::Viewport(DwgPoint centre, double width, double height, int16_t id,
                            const DwgCommon& c) {
  DwgCommon common = c;
  common.paper_space = true;
  Rec r(24, common);
  r.data.Xyz(centre);
  r.data.F64(width);
  r.data.F64(height);
  r.data.I16(id);
  return Emit(r);
}

DwgMark DwgWriter::Jump(DwgMark target, std::optional<bool> relative, const DwgCommon& c) {
  Rec r(18, c);
  r.no_handle = true;
  r.owner = target;
  r.jump_relative = relative.value_or(target.section == DwgSection::kExtra);
  return Emit(r);
}

DwgMark DwgWriter::JumpRaw(uint16_t layer_field, uint16_t options, const DwgCommon& c) {
  DwgCommon common = c;
  common.layer = static_cast<int16_t>(layer_field);
  Rec r(18, common);
  r.no_handle = true;
  r.options = options;
  return Emit(r);
}

DwgMark DwgWriter::JumpToExtra(const DwgCommon& c) {
  const Section& extra = sections_[static_cast<int>(DwgSection::kExtra)];
  const DwgMark mark =
      Jump({DwgSection::kExtra, static_cast<uint32_t>(extra.bytes.size())}, true, c);
  section_ = DwgSection::kExtra;
  return mark;
}

DwgMark DwgWriter::JumpBack(const DwgCommon& c) {
  // Jumping out of the entity section leaves it, so its end is the record after the jump.
  const Section& entities = sections_[static_cast<int>(DwgSection::kEntities)];
  const DwgMark mark =
      Jump({DwgSection::kEntities, static_cast<uint32_t>(entities.bytes.size())}, false, c);
  section_ = DwgSection::kEntities;
  return mark;
}

DwgMark DwgWriter::Record(uint8_t type, const std::vector<uint8_t>& data, uint16_t options,
                          const DwgCommon& c) {
  Rec r(type, c);
  r.options = options;
  r.data.Raw(data);
  return Emit(r);
}

void DwgWriter::AppendRaw(const std::vector<uint8_t>& bytes) {
  Section& s = Current();
  s.bytes.insert(s.bytes.end(), bytes.begin(), bytes.end());
}

void DwgWriter::PatchBytes(size_t offset, const std::vector<uint8_t>& bytes) {
  patches_.push_back({offset, bytes});
}

void DwgWriter::PatchInt16(size_t offset, int16_t value) {
  std::vector<uint8_t> v(2);
  PutU16(v, 0, static_cast<uint16_t>(value));
  PatchBytes(offset, v);
}

void DwgWriter::PatchInt32(size_t offset, int32_t value) {
  std::vector<uint8_t> v(4);
  PutU32(v, 0, static_cast<uint32_t>(value));
  PatchBytes(offset, v);
}

void DwgWriter::PatchDouble(size_t offset, double value) {
  std::vector<uint8_t> v(8);
  PutF64(v, 0, value);
  PatchBytes(offset, v);
}

void DwgWriter::AppendToFile(const std::vector<uint8_t>& bytes) {
  appended_.insert(appended_.end(), bytes.begin(), bytes.end());
}

uint32_t DwgWriter::Offset(DwgMark mark) const {
  const int32_t base = mark.section == DwgSection::kEntities ? layout_.entity_start
                       : mark.section == DwgSection::kBlocks ? layout_.block_start
                                                             : layout_.extra_start;
  return static_cast<uint32_t>(base) + mark.offset;
}

namespace {

// The tables in file order with their places, from the entity section end on.
std::vector<TablePlace> PlaceTables(const DwgFormat& f, const std::string& version,
                                    int16_t blocks, int16_t layers, int32_t at) {
  std::vector<TablePlace> tables;
  if (f.r11_tables) {
    at += 16;  // the end of the entity section
    for (const TableKind& kind : kR11Tables) {
      TablePlace t{&kind, kind.descriptor, kind.entry_size, 0, 0};
      if (kind.id == 1) t.entry_size = f.block_entry_size, t.count = blocks;
      if (kind.id == 2) t.entry_size = f.layer_entry_size, t.count = layers;
      t.start = at + 16;
      at = t.start + t.count * t.entry_size + 16;
      tables.push_back(t);
    }
    return tables;
  }
  // Before release 11 the tables follow one another without anything between.
  const bool r10 = AtLeast(version, "AC1006"), r9 = AtLeast(version, "AC1004");
  const int16_t sizes[] = {f.block_entry_size, f.layer_entry_size, 194,
                           static_cast<int16_t>(r9 ? 187 : 188),
                           static_cast<int16_t>(r10 ? 149 : r9 ? 91 : 92)};
  const int16_t counts[] = {blocks, layers, 0, 0, 0};
  for (int i = 0; i < 5; ++i) {
    tables.push_back({nullptr, static_cast<size_t>(0x2C + 10 * i), sizes[i], counts[i], at});
    at += counts[i] * sizes[i];
  }
  return tables;
}

}  // namespace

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
  l.block_start = last.start + last.count * last.entry_size + (r11 ? 32 : 0);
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
      PutSentinel(out, t.start + t.count * t.entry_size, t.kind->sentinel, true);
    }
    PutSentinel(out, l.block_start - 16, kBlockSectionSentinel, false);
    PutSentinel(out, l.block_end, kBlockSectionSentinel, true);
    PutSentinel(out, l.extra_start - 16, kExtraSentinel, false);
    PutSentinel(out, l.extra_end, kExtraSentinel, true);
    // The trailer repeats the section offsets and the table descriptors.
    PutSentinel(out, trailer, kTrailerSentinel, false);
    size_t p = trailer + 16;
    const auto u16 = [&](uint16_t v) { PutU16(out, p, v), p += 2; };
    const auto u32 = [&](uint32_t v) { PutU32(out, p, v), p += 4; };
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
    const double width = max.x - min.x, height = max.y - min.y;
    view = {(min.x + max.x) / 2.0, (min.y + max.y) / 2.0, height > 0.0 ? height : 1.0};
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
  const auto entry = [](int16_t size) { return std::vector<uint8_t>(std::max<int16_t>(size, 0), 0); };
  const auto place = [&](std::vector<uint8_t>& e, int32_t table, size_t i, size_t fields_end) {
    if (r11 && e.size() >= fields_end + 2) PutU16(e, e.size() - 2, Crc16(e.data(), e.size() - 2));
    std::copy(e.begin(), e.end(), out.begin() + table + i * e.size());
  };
  const auto put16 = [](std::vector<uint8_t>& e, size_t at, uint16_t v) {
    if (at + 2 <= e.size()) PutU16(e, at, v);
  };
  const auto name = [](std::vector<uint8_t>& e, const std::string& text) {
    if (!e.empty()) e[0] = 0;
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
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

}  // namespace vexlo_tools
