// DwgWriter builds DWG drawings of releases 2.5 to 12 in memory, for tests and
// for the sample drawings. It writes what the real files hold, laid out where
// the real files put it, and it can write what they never hold (wrong lengths,
// stray bytes, any header field) so that the reader can be tried on broken files.
//
//   DwgWriter w("AC1009");
//   int16_t walls = w.AddLayer("WALLS", 1);
//   int door = w.BeginBlock("DOOR", {0, 0});
//   w.Line({0, 0}, {0.9, 0});
//   w.EndBlock();
//   w.Insert(door, {5, 2}, {.layer = walls});
//   std::vector<uint8_t> bytes = w.Build();
//
// Every entity call takes the fields every record may carry (DwgCommon) and an
// options record of its own type; each optional field is written exactly when
// it is set. Points are 3D: the writer puts z where the file layout keeps it
// (the points themselves for lines, points, 3D lines and 3D faces from
// "AC1006" on, the elevation field for everything else).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The options records are meant to be filled with designated initializers
// ({.layer = walls, .colour = 1}); GCC before 14 warns about every field such
// an initializer leaves to its default, in every file that writes one.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ < 14
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif

namespace vexlo_tools {

struct DwgPoint {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

// What the file layout follows. FormatFor derives it from the version string,
// compared byte by byte as the reader compares it: the "AC1006" layout from
// "AC1006" on, release 11 records and tables from "AC1009" on, and the places
// and entry sizes of the real files of each release. A test may change any of it.
struct DwgFormat {
  bool ac1006_layout = false;   // 3D points in types 1, 2, 21, 22, longer dimensions, face edges
  bool r11_records = false;     // paper-space byte, 2-byte linetype, check bytes, block names
  bool r11_tables = false;      // table entries with a use count and check bytes, sentinels
  int32_t entity_start = 1298;  // the header variables fill the file up to here
  int16_t layer_entry_size = 37;
  int16_t block_entry_size = 37;
};

DwgFormat FormatFor(const std::string& version);

// A handle as the files store it: its value, most significant byte first.
std::vector<uint8_t> DwgHandle(uint64_t value);

enum class DwgSection : uint8_t { kEntities, kBlocks, kExtra };

// A place in one section, resolved to a file offset when the file is built.
struct DwgMark {
  DwgSection section = DwgSection::kEntities;
  uint32_t offset = 0;
};

// The fields every record may carry, and the ways to spoil a record.
struct DwgCommon {
  int16_t layer = 0;
  std::optional<uint8_t> colour;     // 0 is "by block"
  std::optional<uint16_t> linetype;  // 1 byte before release 11, 2 bytes from it
  std::optional<double> elevation;   // else taken from the points where the layout needs it
  std::optional<double> thickness;
  std::optional<std::vector<uint8_t>> handle;  // see DwgHandle; {} writes a length of 0
  // Release 11 only: a paper-space entity; EED and a viewport index imply it.
  bool paper_space = false;
  std::optional<std::vector<uint8_t>> eed;  // extended entity data, without its size
  std::optional<int16_t> viewport;
  uint8_t space_bits = 0;  // further bits of the paper-space byte
  // Escape hatches.
  bool deleted = false;            // type | 0x80
  uint8_t extra_flags = 0;         // OR-ed into the flags byte
  uint16_t extra_options = 0;      // OR-ed into the options word
  std::vector<uint8_t> tail;       // raw bytes after the type's own data
  std::optional<uint16_t> length;  // a record length other than the bytes written
  std::optional<uint16_t> check;   // check bytes other than the computed ones
};

struct DwgLineOptions {
  std::optional<DwgPoint> extrusion;
  std::optional<bool> with_z;  // "AC1006" layout; by default when a z is not 0
};

struct DwgPointOptions {
  std::optional<DwgPoint> extrusion;
  std::optional<bool> with_z;
};

struct DwgCircleOptions {
  std::optional<DwgPoint> extrusion;
};

struct DwgQuadOptions {  // traces and solids
  std::optional<DwgPoint> extrusion;
};

struct DwgAlignment {
  uint8_t type = 0;
  DwgPoint point;
};

struct DwgTextOptions {
  std::optional<double> rotation;             // opt 0
  std::optional<double> width_factor;         // opt 1
  std::optional<double> oblique;              // opt 2
  std::optional<uint8_t> style;               // opt 3
  std::optional<uint8_t> generation;          // opt 4
  std::optional<DwgAlignment> alignment;      // opt 5 (type) and opt 6 (point)
  std::optional<DwgPoint> extrusion;          // opt 7
  std::optional<uint8_t> vertical_alignment;  // opt 8, release 11
};

struct DwgAttributeOptions {
  std::optional<uint8_t> field_length;        // opt 0
  std::optional<double> rotation;             // opt 1
  std::optional<double> width_factor;         // opt 2
  std::optional<double> oblique;              // opt 3
  std::optional<uint8_t> style;               // opt 4
  std::optional<uint8_t> generation;          // opt 5
  std::optional<DwgAlignment> alignment;      // opt 6 (type) and opt 7 (point)
  std::optional<uint8_t> vertical_alignment;  // opt 9, release 11
};

// An attribute that follows an insert.
struct DwgAttribute {
  DwgPoint at;
  double height = 1.0;
  std::string value;
  std::string tag;
  uint8_t flags = 0;  // bit 0 invisible
  DwgCommon common;
  DwgAttributeOptions options;
};

struct DwgArray {
  int16_t count = 1;
  double spacing = 0.0;
};

struct DwgInsertOptions {
  std::optional<double> x_scale;      // opt 0
  std::optional<double> y_scale;      // opt 1
  std::optional<double> rotation;     // opt 2
  std::optional<double> z_scale;      // opt 3
  std::optional<DwgArray> columns;    // options 0x50, with rows 0xF0
  std::optional<DwgArray> rows;       // options 0xA0
  std::optional<DwgPoint> extrusion;  // opt 8
  // Written after the insert with flag bit 7, and closed by a sequence end.
  std::vector<DwgAttribute> attributes;
};

struct DwgBlockOptions {
  uint8_t table_flags = 0;             // bit 7 deleted; an anonymous block has a name beginning "*"
  std::optional<bool> name_in_record;  // release 11 writes the name into the block start
};

struct DwgMeshSize {
  int16_t m = 0;
  int16_t n = 0;
};

struct DwgPolylineOptions {
  std::optional<uint8_t> flags;       // opt 0: bit 0 closed, bit 4 mesh, bit 5 closed the other way
  std::optional<double> start_width;  // opt 1
  std::optional<double> end_width;    // opt 2
  std::optional<DwgPoint> extrusion;  // opt 3
  std::optional<DwgMeshSize> mesh;    // options 0x30
  std::optional<DwgMeshSize> mesh_again;  // options 0xC0
  std::optional<int16_t> curve_type;      // opt 8
  bool vertices_follow = true;            // flag bit 7, as the real files have it
};

struct DwgVertex {
  DwgPoint at;                        // z becomes the vertex's elevation
  std::optional<double> start_width;  // opt 0
  std::optional<double> end_width;    // opt 1
  std::optional<double> bulge;        // opt 2
  std::optional<uint8_t> flags;       // opt 3; bit 4 frame control point
  std::optional<double> tangent;      // opt 4
  DwgCommon common;
};

struct DwgFaceOptions {                    // 3D lines and 3D faces
  std::optional<bool> with_z;              // "AC1006" layout
  std::optional<uint8_t> invisible_edges;  // 3D faces, "AC1006" layout: opt 0
  // Older layout: the corners (bits 0 to 3) that carry a z; by default those off the elevation.
  std::optional<uint8_t> corner_z;
};

struct DwgDimensionOptions {
  DwgPoint definition;  // x, y (and z in the "AC1006" layout)
  DwgPoint text_middle;
  std::optional<DwgPoint> insertion;                       // opt 0: where the block is inserted
  std::optional<uint8_t> type;                             // opt 1
  std::optional<std::string> text;                         // opt 2
  std::optional<DwgPoint> point3, point4, point5, point6;  // opts 3 to 6, 24 bytes each
  std::optional<double> value7, value8;                    // opts 7 and 8
  std::optional<double> x_scale, y_scale, z_scale;         // opts 9, 10, 11
  std::optional<double> value13;                           // opt 13
  std::optional<DwgPoint> extrusion;                       // opt 14
};

struct DwgLayer {
  uint8_t flags = 0;  // bit 0 frozen, bit 7 deleted; a negative colour is off
  std::string name;
  int16_t colour = 7;
  int16_t linetype = 0;
};

struct DwgBlockEntry {
  uint8_t flags = 0;
  std::string name;
  DwgMark start;                       // in the block section
  std::optional<uint32_t> raw_offset;  // written in place of the start's offset
};

// Where everything went, filled in by Build.
struct DwgLayout {
  int32_t entity_start = 0, entity_end = 0;
  int32_t block_start = 0, block_end = 0;
  int32_t extra_start = 0, extra_end = 0;
  int32_t block_table = 0, layer_table = 0;
  size_t file_size = 0;
};

class DwgWriter {
 public:
  explicit DwgWriter(const std::string& version);
  DwgWriter(const std::string& version, const DwgFormat& format);

  const DwgFormat& Format() const { return format_; }

  // Header variables. Extents not set are those of what the drawing holds
  // (unset, as in an empty drawing, when it holds nothing); a view not set
  // shows the extents as the stored view direction sees them.
  void SetExtents(DwgPoint min, DwgPoint max);
  void SetView(double centre_x, double centre_y, double height, double aspect);
  void SetViewDirection(DwgPoint direction);
  void SetLimits(double min_x, double min_y, double max_x, double max_y);

  // Tables. Layer "0" is there from the start as index 0.
  int16_t AddLayer(const std::string& name, int16_t colour, uint8_t flags = 0);
  std::vector<DwgLayer>& Layers() { return layers_; }
  std::vector<DwgBlockEntry>& Blocks() { return blocks_; }
  void SetLayerEntrySize(int16_t size) { format_.layer_entry_size = size; }
  void SetBlockEntrySize(int16_t size) { format_.block_entry_size = size; }
  // Every record gets the next handle unless it brings its own; jumps get none.
  void AutoHandles(uint64_t first) { next_handle_ = first; }

  // Blocks go into the block section; the index is the block's table entry.
  int BeginBlock(const std::string& name, DwgPoint base, const DwgCommon& c = {},
                 const DwgBlockOptions& o = {});
  DwgMark EndBlock(const DwgCommon& c = {});

  // Entities, written into the current section; each returns where its record starts.
  DwgMark Line(DwgPoint a, DwgPoint b, const DwgCommon& c = {}, const DwgLineOptions& o = {});
  DwgMark Point(DwgPoint p, const DwgCommon& c = {}, const DwgPointOptions& o = {});
  DwgMark Circle(DwgPoint centre, double radius, const DwgCommon& c = {},
                 const DwgCircleOptions& o = {});
  DwgMark Arc(DwgPoint centre, double radius, double start_angle, double end_angle,
              const DwgCommon& c = {}, const DwgCircleOptions& o = {});
  DwgMark Text(DwgPoint at, double height, const std::string& text, const DwgCommon& c = {},
               const DwgTextOptions& o = {});
  DwgMark Trace(DwgPoint p1, DwgPoint p2, DwgPoint p3, DwgPoint p4, const DwgCommon& c = {},
                const DwgQuadOptions& o = {});
  DwgMark Solid(DwgPoint p1, DwgPoint p2, DwgPoint p3, DwgPoint p4, const DwgCommon& c = {},
                const DwgQuadOptions& o = {});
  DwgMark Insert(int block, DwgPoint at, const DwgCommon& c = {}, const DwgInsertOptions& o = {});
  DwgMark AttributeDefinition(DwgPoint at, double height, const std::string& value,
                              const std::string& prompt, const std::string& tag, uint8_t flags = 0,
                              const DwgCommon& c = {}, const DwgAttributeOptions& o = {});
  DwgMark Attribute(const DwgAttribute& attribute);
  // A polyline with its vertices and sequence end; vertices and the end on
  // layer 0 take the polyline's layer.
  DwgMark Polyline(const std::vector<DwgVertex>& vertices, const DwgCommon& c = {},
                   const DwgPolylineOptions& o = {});
  // An M x N mesh, points row by row; closed_m joins the last row to the first,
  // closed_n the last column to the first.
  DwgMark Mesh(int16_t m, int16_t n, const std::vector<DwgPoint>& points, bool closed_m,
               bool closed_n, const DwgCommon& c = {});
  DwgMark Line3D(DwgPoint a, DwgPoint b, const DwgCommon& c = {}, const DwgFaceOptions& o = {});
  DwgMark Face3D(DwgPoint p1, DwgPoint p2, DwgPoint p3, DwgPoint p4, const DwgCommon& c = {},
                 const DwgFaceOptions& o = {});
  DwgMark Dimension(int block, const DwgCommon& c = {}, const DwgDimensionOptions& o = {});
  // A release 11 viewport entity (type 24), in paper space; the extents ignore it.
  DwgMark Viewport(DwgPoint centre, double width, double height, int16_t id,
                   const DwgCommon& c = {});

  // The pieces of polylines and inserts, for sequences the calls above do not make.
  DwgMark PolylineStart(const DwgCommon& c = {}, const DwgPolylineOptions& o = {});
  DwgMark Vertex(const DwgVertex& vertex);
  DwgMark SequenceEnd(const DwgCommon& c = {}, std::optional<DwgMark> owner = {});

  // Jumps. JumpToExtra jumps from here to the end of the extra entity section
  // (relative to its start, as the real files do) and writes on there;
  // JumpBack jumps to the end of the entity section and writes on there.
  DwgMark JumpToExtra(const DwgCommon& c = {});
  DwgMark JumpBack(const DwgCommon& c = {});
  DwgMark Jump(DwgMark target, std::optional<bool> relative = {}, const DwgCommon& c = {});
  DwgMark JumpRaw(uint16_t layer_field, uint16_t options, const DwgCommon& c = {});

  // Low level: any record, raw bytes, the section written to, where the next record goes.
  DwgMark Record(uint8_t type, const std::vector<uint8_t>& data, uint16_t options = 0,
                 const DwgCommon& c = {});
  void AppendRaw(const std::vector<uint8_t>& bytes);
  void SetSection(DwgSection section) { section_ = section; }
  DwgSection CurrentSection() const { return section_; }
  DwgMark Here() const;

  // After the file is laid out: bytes written over it, bytes added at its end.
  void PatchBytes(size_t offset, const std::vector<uint8_t>& bytes);
  void PatchInt16(size_t offset, int16_t value);
  void PatchInt32(size_t offset, int32_t value);
  void PatchDouble(size_t offset, double value);
  void AppendToFile(const std::vector<uint8_t>& bytes);

  std::vector<uint8_t> Build();
  bool WriteFile(const std::string& path);
  // Valid after Build: where everything went, and the file offset of a mark.
  const DwgLayout& Layout() const { return layout_; }
  uint32_t Offset(DwgMark mark) const;

 private:
  struct Bounds {
    bool any = false;
    DwgPoint min, max;
    void Add(DwgPoint p);
  };
  struct Fixup {
    DwgSection section = DwgSection::kEntities;
    size_t pos = 0;  // in its section: the jump record, or the 32-bit offset to fill in
    bool jump = false;
    DwgMark target;
    bool relative = false;
  };
  struct Span {
    size_t start = 0;
    size_t size = 0;
    std::optional<uint16_t> check;
  };
  struct Section {
    std::vector<uint8_t> bytes;
    std::vector<Span> records;
  };
  class Rec;

  DwgMark Emit(Rec& rec);
  DwgMark Quad(uint8_t type, const DwgPoint (&p)[4], const DwgCommon& c, const DwgQuadOptions& o);
  void AttributeTail(Rec& rec, const DwgAttributeOptions& o) const;
  Section& Current() { return sections_[static_cast<int>(section_)]; }
  void Track(DwgPoint p);
  // Counts a point of an entity into the extents: in its own coordinate
  // system when ocs is set, and with the end of its thickness.
  void TrackPlaced(DwgPoint p, const DwgCommon& c, const std::optional<DwgPoint>& extrusion,
                   bool ocs);
  void TrackCircle(DwgPoint centre, double radius, const DwgCommon& c,
                   const std::optional<DwgPoint>& extrusion);
  void TrackInsert(int block, DwgPoint at, const DwgInsertOptions& o);
  void WriteHeader(std::vector<uint8_t>& out) const;
  void WriteTables(std::vector<uint8_t>& out) const;

  std::string version_;
  DwgFormat format_;
  DwgSection section_ = DwgSection::kEntities;
  DwgSection section_before_block_ = DwgSection::kEntities;
  Section sections_[3];
  std::vector<Fixup> fixups_;
  std::vector<DwgLayer> layers_;
  std::vector<DwgBlockEntry> blocks_;
  struct BlockInfo {
    Bounds bounds;
    DwgPoint base;
  };
  std::vector<BlockInfo> block_info_;
  int open_block_ = -1;
  Bounds drawing_bounds_;
  std::optional<DwgPoint> polyline_extrusion_;  // the vertices lie in the polyline's plane
  std::optional<DwgPoint> extents_min_, extents_max_;
  std::optional<DwgPoint> view_;  // centre x, centre y, height
  double view_aspect_ = 0.0;
  DwgPoint view_direction_{0.0, 0.0, 1.0};
  double limits_[4] = {0.0, 0.0, 12.0, 9.0};
  std::optional<uint64_t> next_handle_;
  uint64_t handle_seed_ = 0;
  std::vector<std::pair<size_t, std::vector<uint8_t>>> patches_;
  std::vector<uint8_t> appended_;
  DwgLayout layout_;
};

}  // namespace vexlo_tools
