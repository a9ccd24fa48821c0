// The records: the common fields and the data of every entity type, written
// into the section being built; the file around them is dwg_writer_file.cpp.
#include "tools/lib/dwg_writer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "tools/lib/dwg_detail.h"

namespace vexlo_tools {

using namespace dwg_detail;

DwgFormat FormatFor(const std::string& version) {
  DwgFormat f;
  // The thresholds nest, so a later version also passes the earlier tests, and the chains below
  // must ask for the newest first. "AC1004" gets 1007, 37 and 37; anything before it gets 981, 38
  // and 38.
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
  // Most significant byte first, without leading zeros: 0x1A2 gives 01 A2. The loop runs at least
  // once, so 0 still gives one byte.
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
  // A reference, so the DwgCommon must live until Emit has run. Viewport and JumpRaw keep their
  // changed copy in a local variable for this reason.
  const DwgCommon& common;
  uint8_t flags = 0;
  uint16_t options = 0;
  Bytes data;
  bool rule_3d = false;     // a type whose z lives in its points from "AC1006" on
  bool with_z = false;      // and they are there
  std::optional<double> z;  // otherwise it goes into the elevation field
  bool no_handle = false;
  // Counted from the start of data, because the length of the common fields is not known until
  // Emit has written them.
  std::optional<size_t> owner_at;  // data offset of a record offset to fill in
  DwgMark owner;
  std::optional<bool> jump_relative;  // a jump; its target is owner

  // Sets the option bit of a field that is there.
  template <typename T>
  bool Has(unsigned bit, const std::optional<T>& field) {
    // Callers write the field right after a true result, so the order of the Has calls is the
    // order of the data. A mask of two bits, such as 0x60, sets both for one field.
    if (field) options |= static_cast<uint16_t>(bit);
    return field.has_value();
  }
};

void DwgWriter::Bounds::Add(DwgPoint p) {
  // The first point replaces both corners; otherwise the initial values would count as a point of
  // the box.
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
  // Layer "0" takes index 0, so the first AddLayer returns 1.
  layers_.push_back({0, "0", 7, 0});
}

void DwgWriter::SetExtents(DwgPoint min, DwgPoint max) {
  extents_min_ = min;
  extents_max_ = max;
}

void DwgWriter::SetView(double centre_x, double centre_y, double height, double aspect) {
  // The z member carries the view height here, not a coordinate.
  view_ = DwgPoint{centre_x, centre_y, height};
  view_aspect_ = aspect;
}

void DwgWriter::SetViewDirection(DwgPoint direction) {
  view_direction_ = direction;
}

void DwgWriter::SetLimits(double min_x, double min_y, double max_x, double max_y) {
  limits_[0] = min_x;
  limits_[1] = min_y;
  limits_[2] = max_x;
  limits_[3] = max_y;
}

int16_t DwgWriter::AddLayer(const std::string& name, int16_t colour, uint8_t flags) {
  // The name is not looked up first, so adding it twice makes two entries with different indices.
  layers_.push_back({flags, name, colour, 0});
  return static_cast<int16_t>(layers_.size() - 1);
}

// The offset counts from the start of the current section, not of the file, and is where the next
// record will begin.
DwgMark DwgWriter::Here() const {
  const Section& s = sections_[static_cast<int>(section_)];
  return {section_, static_cast<uint32_t>(s.bytes.size())};
}

DwgMark DwgWriter::Emit(Rec& r) {
  const DwgCommon& c = r.common;
  const bool r11 = format_.r11_records;
  // Extra flags can add bits but not clear those the record needs.
  uint8_t flags = r.flags | c.extra_flags;
  bool has_elevation = c.elevation.has_value();
  double elevation = c.elevation.value_or(0.0);
  if (r.rule_3d && format_.ac1006_layout) {
    // These types carry no elevation field here; bit 2 says their points have no z.
    has_elevation = false;
    if (!r.with_z) flags |= 0x04;
  } else if (!has_elevation && r.z.value_or(0.0) != 0.0) {
    // An elevation given by the caller wins over the entity's own z, and a z of zero leaves the
    // field out altogether.
    has_elevation = true;
    elevation = *r.z;
  }
  std::optional<std::vector<uint8_t>> handle = c.handle;
  // The counter moves on only when its value is used, so records with their own handle and jumps
  // leave no gap in the numbering.
  if (!handle && next_handle_ && !r.no_handle) handle = DwgHandle((*next_handle_)++);
  if (handle) {
    uint64_t value = 0;
    // The handle is read back with its most significant byte first, and the seed stays above the
    // highest handle so far, including those given by the caller. 01 A2 is 418, so the seed
    // becomes at least 419.
    for (uint8_t b : *handle) value = (value << 8) | b;
    handle_seed_ = std::max(handle_seed_, value + 1);
  }
  // Before release 11 records there is no such byte, so extended data and viewport are left out
  // there even if they are set.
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
  // Holds the place of the record length, which is known only when all parts are in.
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
  // The line type takes two bytes in release 11 records and one byte before, which keeps just its
  // low eight bits.
  if (c.linetype) r11 ? b.U16(*c.linetype) : b.U8(static_cast<uint8_t>(*c.linetype));
  if (has_elevation) b.F64(elevation);
  if (c.thickness) b.F64(*c.thickness);
  if (handle) {
    b.U8(static_cast<uint8_t>(handle->size()));
    b.Raw(*handle);
  }
  if (r11 && c.viewport) b.I16(*c.viewport);
  // Lets an offset within the record's own data be turned into one within the section.
  const size_t data_at = b.Size();
  b.Raw(r.data.Vec());
  b.Raw(c.tail);
  if (r11) b.U16(0);  // the check bytes, computed when the file is built
  // This comes last because the length counts the header and the check bytes too. A length set by
  // the caller is written instead without changing how many bytes are stored.
  PutU16(b.Vec(), 2, c.length.value_or(static_cast<uint16_t>(b.Size())));

  Section& s = Current();
  // The mark must be taken before the bytes are appended, or it would point behind the record.
  const DwgMark mark = Here();
  // A jump's fixup names the start of its record, while an owner's names the field itself. With a
  // record at 100, 10 bytes of common fields and owner_at 0, the owner's fixup lies at 110.
  if (r.jump_relative) {
    fixups_.push_back({section_, mark.offset, true, r.owner, *r.jump_relative});
  } else if (r.owner_at) {
    fixups_.push_back({section_, mark.offset + data_at + *r.owner_at, false, r.owner, false});
  }
  // The size kept here is the number of bytes really stored, which can differ from the length
  // field when the caller has set that.
  s.records.push_back({mark.offset, b.Size(), c.check});
  s.bytes.insert(s.bytes.end(), b.Vec().begin(), b.Vec().end());
  return mark;
}

void DwgWriter::Track(DwgPoint p) {
  // Points inside a block are in the block's coordinates, so they go into its own box and reach
  // the drawing's box only through TrackInsert. With no block open they are dropped.
  if (section_ == DwgSection::kBlocks) {
    if (open_block_ >= 0) block_info_[open_block_].bounds.Add(p);
  } else {
    drawing_bounds_.Add(p);
  }
}

void DwgWriter::TrackPlaced(DwgPoint p, const DwgCommon& c,
                            const std::optional<DwgPoint>& extrusion, bool ocs) {
  // Only types whose points are in the entity's own system pass ocs as true. Without an extrusion
  // the point is taken as it is.
  const DwgPoint world = ocs && extrusion ? OcsToWorld(p, *extrusion) : p;
  Track(world);
  if (c.thickness.value_or(0.0) != 0.0) {
    // Thickness extrudes along the normal, or along +z without one, so the far end has to be
    // counted as well.
    Track(Sum(world, Scaled(Unit(extrusion.value_or(DwgPoint{0, 0, 1})), *c.thickness)));
  }
}

void DwgWriter::TrackCircle(DwgPoint centre, double radius, const DwgCommon& c,
                            const std::optional<DwgPoint>& extrusion) {
  // The ends of the two diameters along the circle's own axes: centre (5, 5) and radius 2 give 3
  // to 7 in x and y.
  for (const auto& [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
    TrackPlaced({centre.x + dx * radius, centre.y + dy * radius, centre.z}, c, extrusion, true);
  }
}

void DwgWriter::TrackInsert(int block, DwgPoint at, const DwgInsertOptions& o) {
  // An unknown index or a block without tracked points has no box to carry, so the insertion point
  // stands for it. This makes any block number acceptable here.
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
    // The order matters: the base is taken off, then the scale applied, then the rotation. From
    // base (0, 0), corner (2, 1) with x scale 3 and a quarter turn gives rx = -1 and ry = 6.
    const double x = ((corner & 1) ? hi.x : lo.x) - info.base.x;
    const double y = ((corner & 2) ? hi.y : lo.y) - info.base.y;
    const double z = ((corner & 4) ? hi.z : lo.z) - info.base.z;
    const double rx = x * sx * std::cos(angle) - y * sy * std::sin(angle);
    const double ry = x * sx * std::sin(angle) + y * sy * std::cos(angle);
    // Cells between the first and last lie inside the box these span, so a count of 4 needs
    // columns 0 and 3 only. A count of 0 or 1 gives column 0 twice, which does no harm.
    for (int column : {0, std::max(columns.count - 1, 0)}) {
      for (int row : {0, std::max(rows.count - 1, 0)}) {
        Track(
            {at.x + rx + column * columns.spacing, at.y + ry + row * rows.spacing, at.z + z * sz});
      }
    }
  }
}

int DwgWriter::BeginBlock(const std::string& name, DwgPoint base, const DwgCommon& c,
                          const DwgBlockOptions& o) {
  // Remembered only on the way in, so beginning another block while already in the block section
  // does not lose the place to return to.
  if (section_ != DwgSection::kBlocks) section_before_block_ = section_;
  section_ = DwgSection::kBlocks;
  const int index = static_cast<int>(blocks_.size());
  // Here() is read after the section has changed and before Emit, so the entry holds the offset of
  // the block's own start record.
  blocks_.push_back({o.table_flags, name, Here(), std::nullopt});
  block_info_.push_back({Bounds{}, base});
  open_block_ = index;
  Rec r(12, c);
  r.z = base.z;
  r.data.Xy(base);
  // The caller can force the name in or out; otherwise release 11 records carry it and older ones
  // do not.
  if (o.name_in_record.value_or(format_.r11_records)) {
    r.options |= 0x04;
    r.data.Str(name);
  }
  Emit(r);
  return index;
}

DwgMark DwgWriter::EndBlock(const DwgCommon& c) {
  Rec r(13, c);
  // The end record has to go out before the section is switched back, or it would land outside the
  // block section.
  const DwgMark mark = Emit(r);
  open_block_ = -1;
  section_ = section_before_block_;
  return mark;
}

DwgMark DwgWriter::Line(DwgPoint a, DwgPoint b, const DwgCommon& c, const DwgLineOptions& o) {
  Rec r(1, c);
  r.rule_3d = true;
  r.with_z = o.with_z.value_or(a.z != 0.0 || b.z != 0.0);
  // Matters only in layouts before "AC1006", where Emit puts it into the elevation field. A line
  // from (0, 0, 5) to (1, 0, 5) is then four doubles plus elevation 5, while later layouts store
  // six doubles.
  r.z = a.z;
  const bool z = format_.ac1006_layout && r.with_z;
  z ? r.data.Xyz(a) : r.data.Xy(a);
  z ? r.data.Xyz(b) : r.data.Xy(b);
  if (r.Has(0x01, o.extrusion)) r.data.Xyz(*o.extrusion);
  // The ends of a line are world coordinates even with an extrusion, hence false; the extrusion
  // only gives the thickness its direction.
  TrackPlaced(a, c, o.extrusion, false);
  TrackPlaced(b, c, o.extrusion, false);
  return Emit(r);
}

DwgMark DwgWriter::Point(DwgPoint p, const DwgCommon& c, const DwgPointOptions& o) {
  Rec r(2, c);
  r.rule_3d = true;
  // A z of zero is left out unless the caller asks for it, and Emit marks the missing z with a
  // flag bit.
  r.with_z = o.with_z.value_or(p.z != 0.0);
  r.z = p.z;
  (format_.ac1006_layout && r.with_z) ? r.data.Xyz(p) : r.data.Xy(p);
  if (r.Has(0x01, o.extrusion)) r.data.Xyz(*o.extrusion);
  TrackPlaced(p, c, o.extrusion, false);
  return Emit(r);
}

DwgMark DwgWriter::Circle(DwgPoint centre, double radius, const DwgCommon& c,
                          const DwgCircleOptions& o) {
  Rec r(3, c);
  // The data holds x and y only, so z travels in the elevation field in every layout.
  r.z = centre.z;
  r.data.Xy(centre);
  r.data.F64(radius);
  if (r.Has(0x01, o.extrusion)) r.data.Xyz(*o.extrusion);
  TrackCircle(centre, radius, c, o.extrusion);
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
  TrackCircle(centre, radius, c, o.extrusion);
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
  // Two option bits stand for the type and the point, which are written together or not at all.
  if (r.Has(0x60, o.alignment)) {
    r.data.U8(o.alignment->type);
    r.data.Xy(o.alignment->point);
  }
  if (r.Has(0x80, o.extrusion)) r.data.Xyz(*o.extrusion);
  if (r.Has(0x100, o.vertical_alignment)) r.data.U8(*o.vertical_alignment);
  // The box of the string, about as wide as the viewer's font makes it, turned with it.
  const double width = height * o.width_factor.value_or(1.0) * text.size();
  // In radians, since it goes straight into cos and sin.
  const double angle = o.rotation.value_or(0.0);
  for (const auto& [u, v] : {std::pair{0.0, 0.0}, {width, 0.0}, {0.0, height}, {width, height}}) {
    TrackPlaced({at.x + u * std::cos(angle) - v * std::sin(angle),
                 at.y + u * std::sin(angle) + v * std::cos(angle), at.z},
                c, o.extrusion, true);
  }
  return Emit(r);
}

DwgMark DwgWriter::Quad(uint8_t type, const DwgPoint (&p)[4], const DwgCommon& c,
                        const DwgQuadOptions& o) {
  Rec r(type, c);
  // One elevation serves the whole figure, so the z of the first corner is the one written.
  r.z = p[0].z;
  for (const DwgPoint& corner : p) {
    r.data.Xy(corner);
    TrackPlaced(corner, c, o.extrusion, true);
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
  // Announces the attribute records and the sequence end that are written after this one.
  if (!o.attributes.empty()) r.flags |= 0x80;
  r.data.I16(static_cast<int16_t>(block));
  r.data.Xy(at);
  if (r.Has(0x01, o.x_scale)) r.data.F64(*o.x_scale);
  if (r.Has(0x02, o.y_scale)) r.data.F64(*o.y_scale);
  if (r.Has(0x04, o.rotation)) r.data.F64(*o.rotation);
  if (r.Has(0x08, o.z_scale)) r.data.F64(*o.z_scale);
  // With both directions the two counts come first and then the two spacings. With one direction
  // its count and spacing follow each other, and the bits 0x50 or 0xA0 tell which direction it is.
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
  // The insert goes out before its attributes, because they must follow it and the sequence end
  // needs its mark as owner.
  const DwgMark mark = Emit(r);
  if (!o.attributes.empty()) {
    for (const DwgAttribute& a : o.attributes) Attribute(a);
    SequenceEnd({.layer = c.layer}, mark);
  }
  return mark;
}

void DwgWriter::AttributeTail(Rec& r, const DwgAttributeOptions& o) const {
  // The bits are not those of Text: rotation is 0x02 here and 0x01 there, and there is a field
  // length in front.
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
  // Only the insertion point counts for the extents, not the box of the string as in Text.
  TrackPlaced(at, c, {}, true);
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
  TrackPlaced(a.at, a.common, {}, true);
  return Emit(r);
}

DwgMark DwgWriter::PolylineStart(const DwgCommon& c, const DwgPolylineOptions& o) {
  Rec r(19, c);
  if (o.vertices_follow) r.flags |= 0x80;
  if (r.Has(0x01, o.flags)) r.data.U8(*o.flags);
  if (r.Has(0x02, o.start_width)) r.data.F64(*o.start_width);
  if (r.Has(0x04, o.end_width)) r.data.F64(*o.end_width);
  if (r.Has(0x08, o.extrusion)) r.data.Xyz(*o.extrusion);
  if (r.Has(0x30, o.mesh)) {
    r.data.I16(o.mesh->m);
    r.data.I16(o.mesh->n);
  }
  if (r.Has(0xC0, o.mesh_again)) {
    r.data.I16(o.mesh_again->m);
    r.data.I16(o.mesh_again->n);
  }
  // Vertices have no extrusion of their own, so Vertex places them with this one until SequenceEnd
  // clears it. A polyline must therefore be closed before the next one starts.
  polyline_extrusion_ = o.extrusion;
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
  TrackPlaced(v.at, v.common, polyline_extrusion_, true);
  return Emit(r);
}

DwgMark DwgWriter::SequenceEnd(const DwgCommon& c, std::optional<DwgMark> owner) {
  Rec r(17, c);
  // Four bytes that the fixup for the owner's position refers to; without an owner they stay zero.
  r.data.U32(0);
  if (owner) {
    r.owner_at = 0;
    r.owner = *owner;
  }
  polyline_extrusion_.reset();
  return Emit(r);
}

DwgMark DwgWriter::Polyline(const std::vector<DwgVertex>& vertices, const DwgCommon& c,
                            const DwgPolylineOptions& o) {
  const DwgMark mark = PolylineStart(c, o);
  // Copied so that the layer can be changed. Layer 0 counts as not set and takes the layer of the
  // polyline.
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
  // 0x10 marks a mesh, and the other bits close it in the m and n directions; closed both ways
  // gives 0x31.
  o.flags = 0x10 | (closed_m ? 0x01 : 0) | (closed_n ? 0x20 : 0);
  o.mesh = DwgMeshSize{m, n};
  const DwgMark mark = PolylineStart(c, o);
  // The number of points is not compared with m times n, so the caller must keep them equal.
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
  // Before "AC1006" each end has its own z bit, set when its z differs from the elevation. With
  // elevation 5 and z values 5 and 7 the mask is 2, so only the second end stores a z.
  for (int i = 0; i < 2; ++i) corner_z |= p[i].z != elevation ? 1 << i : 0;
  corner_z = o.corner_z.value_or(corner_z);
  if (!format_.ac1006_layout) r.options |= corner_z & 0x03;
  for (int i = 0; i < 2; ++i) {
    r.data.Xy(p[i]);
    // This test must agree with the option bits above, or a reader would lose its place in the
    // data.
    if (format_.ac1006_layout ? r.with_z : (corner_z >> i) & 1) r.data.F64(p[i].z);
    TrackPlaced(p[i], c, {}, false);
  }
  return Emit(r);
}

DwgMark DwgWriter::Face3D(DwgPoint p1, DwgPoint p2, DwgPoint p3, DwgPoint p4, const DwgCommon& c,
                          const DwgFaceOptions& o) {
  const DwgPoint p[4] = {p1, p2, p3, p4};
  // No z is handed to Emit, so an elevation field appears only if the caller gave one, and the
  // corners carry the rest.
  Rec r(22, c);
  r.rule_3d = true;
  r.with_z = o.with_z.value_or(p1.z != 0.0 || p2.z != 0.0 || p3.z != 0.0 || p4.z != 0.0);
  const double elevation = c.elevation.value_or(0.0);
  uint8_t corner_z = 0;
  // One bit for each corner off the elevation: z values 0, 0, 3, 3 at elevation 0 give 0x0C.
  for (int i = 0; i < 4; ++i) corner_z |= p[i].z != elevation ? 1 << i : 0;
  corner_z = o.corner_z.value_or(corner_z);
  if (!format_.ac1006_layout) r.options |= corner_z & 0x0F;
  for (int i = 0; i < 4; ++i) {
    r.data.Xy(p[i]);
    if (format_.ac1006_layout ? r.with_z : (corner_z >> i) & 1) r.data.F64(p[i].z);
    TrackPlaced(p[i], c, {}, false);
  }
  // The layout is tested first because Has sets bit 0x01, which in older layouts already means
  // that the first corner has a z.
  if (format_.ac1006_layout && r.Has(0x01, o.invisible_edges)) {
    r.data.U8(*o.invisible_edges);
    r.data.U8(0);
  }
  return Emit(r);
}

DwgMark DwgWriter::Dimension(int block, const DwgCommon& c, const DwgDimensionOptions& o) {
  Rec r(23, c);
  r.data.I16(static_cast<int16_t>(block));
  // The definition point has a z from "AC1006" on, but the middle of the text has none in either
  // layout.
  format_.ac1006_layout ? r.data.Xyz(o.definition) : r.data.Xy(o.definition);
  r.data.Xy(o.text_middle);
  if (r.Has(0x01, o.insertion)) r.data.Xy(*o.insertion);
  if (r.Has(0x02, o.type)) r.data.U8(*o.type);
  if (r.Has(0x04, o.text)) r.data.Str(*o.text);
  const std::optional<DwgPoint>* points[] = {&o.point3, &o.point4, &o.point5, &o.point6};
  for (int i = 0; i < 4; ++i) {
    // The shift gives the bits 0x08, 0x10, 0x20 and 0x40 for points 3 to 6.
    if (r.Has(0x08 << i, *points[i])) r.data.Xyz(**points[i]);
  }
  if (r.Has(0x80, o.value7)) r.data.F64(*o.value7);
  if (r.Has(0x100, o.value8)) r.data.F64(*o.value8);
  if (r.Has(0x200, o.x_scale)) r.data.F64(*o.x_scale);
  if (r.Has(0x400, o.y_scale)) r.data.F64(*o.y_scale);
  if (r.Has(0x800, o.z_scale)) r.data.F64(*o.z_scale);
  if (r.Has(0x2000, o.value13)) r.data.F64(*o.value13);
  if (r.Has(0x4000, o.extrusion)) r.data.Xyz(*o.extrusion);
  // The picture of a dimension is its block, so its extents are those of an insert with the same
  // scales, placed at the origin if no insertion point is given.
  DwgInsertOptions placed;
  placed.x_scale = o.x_scale;
  placed.y_scale = o.y_scale;
  placed.z_scale = o.z_scale;
  TrackInsert(block, o.insertion.value_or(DwgPoint{}), placed);
  return Emit(r);
}

DwgMark DwgWriter::Viewport(DwgPoint centre, double width, double height, int16_t id,
                            const DwgCommon& c) {
  // The copy leaves the caller's fields alone and outlives the Rec that refers to it. No point is
  // tracked, so a viewport does not widen the drawing's extents.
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
  // If the caller does not choose, a target in the extra section gets a relative jump and any
  // other an absolute one.
  r.jump_relative = relative.value_or(target.section == DwgSection::kExtra);
  return Emit(r);
}

DwgMark DwgWriter::JumpRaw(uint16_t layer_field, uint16_t options, const DwgCommon& c) {
  DwgCommon common = c;
  // The layer field and the options go out just as given: jump_relative stays unset, so no fixup
  // is recorded for them.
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
  // Switched only after the jump is written, so the jump stays in the section being left and later
  // records continue among the entities.
  section_ = DwgSection::kEntities;
  return mark;
}

DwgMark DwgWriter::Record(uint8_t type, const std::vector<uint8_t>& data, uint16_t options,
                          const DwgCommon& c) {
  Rec r(type, c);
  r.options = options;
  // The data is taken as it is: nothing is tracked for the extents and no offsets in it are filled
  // in.
  r.data.Raw(data);
  return Emit(r);
}

void DwgWriter::AppendRaw(const std::vector<uint8_t>& bytes) {
  Section& s = Current();
  // No entry is made in the list of records, so these bytes get neither a length nor check bytes,
  // but they do move the offsets of everything that follows.
  s.bytes.insert(s.bytes.end(), bytes.begin(), bytes.end());
}

void DwgWriter::PatchBytes(size_t offset, const std::vector<uint8_t>& bytes) {
  // Only noted here; the bytes of the sections do not change at this point.
  patches_.push_back({offset, bytes});
}

void DwgWriter::PatchInt16(size_t offset, int16_t value) {
  std::vector<uint8_t> v(2);
  // Negative values keep their two's complement bits: -2 is stored as FE FF.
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
  // Repeated calls add up in order, apart from the sections, so no mark or record offset moves.
  appended_.insert(appended_.end(), bytes.begin(), bytes.end());
}

}  // namespace vexlo_tools
