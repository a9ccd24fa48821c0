/*
 * Checks the files that DwgWriter builds by decoding them again with the record parser and walker
 * of dwg_test. A test fills a writer through its record and table calls, calls Build for the
 * bytes, then reads header fields at fixed offsets or walks a section's records. Layout() and
 * Offset(), which give places in the finished file, are asked only after Build. The version string
 * decides the record layout, so many tests run once per version. The last tests rebuild real
 * drawings and compare whole sections byte for byte.
 */
#include "tools/lib/dwg_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tests/dwg_writer/record_walk.h"
#include "tests/support/test_support.h"

namespace {

using namespace vexlo_tools;
using dwg_test::F64At;
using dwg_test::I16At;
using dwg_test::I32At;
using dwg_test::ParsedRecord;

// They lie on both sides of two layout changes: points carry z from "AC1006" on, and "AC1009" adds
// sentinels, check bytes and longer table entries.
const char* const kVersions[] = {"AC1002", "AC1004", "AC1006", "AC1009"};

std::vector<uint8_t> Bytes(const std::string& s) {
  return {s.begin(), s.end()};
}

// A deleted record gets 0x80 added to its type, so a deleted line shows as 129 and cannot pass for
// a live one.
std::vector<int> Types(const dwg_test::Walk& walk) {
  std::vector<int> types;
  for (const ParsedRecord& r : walk.records) types.push_back(r.type | (r.deleted ? 0x80 : 0));
  return types;
}

// The record at the start of the entity section.
ParsedRecord FirstRecord(const std::vector<uint8_t>& file) {
  std::optional<ParsedRecord> r =
      dwg_test::ParseRecord(file, I32At(file, 0x14), dwg_test::FormatOfFile(file));
  // When nothing can be parsed, an empty record comes back, and the caller's comparisons fail
  // without an empty optional being read.
  return r.value_or(ParsedRecord{});
}

// The last argument makes the walk follow jumps, so records of the extra section appear in the
// order they are drawn. The other walks pass false and stay in their section.
dwg_test::Walk EntityWalk(const std::vector<uint8_t>& file) {
  return dwg_test::WalkRecords(file, I32At(file, 0x14), I32At(file, 0x18),
                               dwg_test::FormatOfFile(file), true);
}

dwg_test::Walk BlockWalk(const std::vector<uint8_t>& file) {
  const uint32_t start = I32At(file, 0x1C);
  // The size field keeps the length in its low 24 bits and a tag in the top byte, 0x40 for the
  // block section, so it must be masked before it is added.
  return dwg_test::WalkRecords(file, start, start + (I32At(file, 0x20) & 0xFFFFFF),
                               dwg_test::FormatOfFile(file), false);
}

// A little of everything in each section: layers off and frozen, two blocks,
// a jump into the extra entity section and back.
DwgWriter Plan(const std::string& version) {
  DwgWriter w(version);
  w.AddLayer("WALLS", -3);
  w.AddLayer("HIDDEN", 5, 0x01);
  // Records written between BeginBlock and EndBlock go to the block section, the others here to
  // the entity section. The index returned is what Insert takes.
  const int door = w.BeginBlock("DOOR", {1, 1});
  w.Line({1, 1}, {2, 1});
  w.Arc({1, 1}, 1, 0, std::numbers::pi / 2);
  w.EndBlock();
  const int window = w.BeginBlock("WINDOW", {0, 0});
  w.Line({0, 0}, {1, 0});
  w.EndBlock();
  // Index 0 is the layer that is there from the start, so 1 means WALLS and 2, used further down,
  // HIDDEN.
  w.Line({0, 0}, {10, 0}, {.layer = 1});
  w.Insert(door, {5, 5});
  // Writes a jump record and moves on to the extra section, where the circle goes; JumpBack writes
  // the way back, and the last insert is an entity again.
  w.JumpToExtra();
  w.Circle({3, 3}, 1);
  w.JumpBack();
  w.Insert(window, {7, 7}, {.layer = 2});
  return w;
}

TEST(DwgWriterFile, SectionsAndTablesLieWhereTheHeaderSays) {
  for (const char* version : kVersions) {
    SCOPED_TRACE(version);
    DwgWriter w = Plan(version);
    const std::vector<uint8_t> f = w.Build();
    const bool r11 = std::string(version) == "AC1009";
    const int32_t es = I32At(f, 0x14), ee = I32At(f, 0x18), bs = I32At(f, 0x1C);
    const int32_t xs = I32At(f, 0x24);
    const int32_t block_size = I32At(f, 0x20) & 0xFFFFFF, extra_size = I32At(f, 0x28) & 0xFFFFFF;
    EXPECT_EQ(std::string(f.begin(), f.begin() + 6), version);
    EXPECT_EQ(es, w.Format().entity_start);
    EXPECT_EQ(static_cast<uint32_t>(I32At(f, 0x20)) >> 24, 0x40u);
    EXPECT_EQ(static_cast<uint32_t>(I32At(f, 0x28)) >> 24, 0x80u);
    EXPECT_EQ(w.Layout().entity_end, ee);
    EXPECT_EQ(w.Layout().extra_start, xs);

    const dwg_test::Walk entities = EntityWalk(f);
    EXPECT_TRUE(entities.clean) << entities.problem;
    // Line, insert, jump, then the circle and the jump back from the extra section, then the
    // second insert. The same circle and jump are found again when the extra section is walked on
    // its own.
    EXPECT_EQ(Types(entities), (std::vector<int>{1, 14, 18, 3, 18, 14}));
    const dwg_test::Walk blocks = BlockWalk(f);
    EXPECT_TRUE(blocks.clean) << blocks.problem;
    EXPECT_EQ(Types(blocks), (std::vector<int>{12, 1, 8, 13, 12, 1, 13}));
    const dwg_test::Walk extra =
        dwg_test::WalkRecords(f, xs, xs + extra_size, dwg_test::FormatOfFile(f), false);
    EXPECT_EQ(Types(extra), (std::vector<int>{3, 18}));

    // The block table: before release 11 at the entity section end, where the
    // reader looks; release 11 puts two sentinels in between.
    const int32_t block_table = I32At(f, 0x32), block_entry = I16At(f, 0x2C);
    // Two sentinels of 16 bytes make the 32: the one that ends the entity section and the one that
    // starts the table.
    EXPECT_EQ(block_table, ee + (r11 ? 32 : 0));
    ASSERT_EQ(I16At(f, 0x2E), 2);
    // Where an entry's main value starts, the colour of a layer or the record offset of a block.
    // Release 11 has it two bytes later.
    const size_t field = r11 ? 35 : 33;
    const double bases[] = {1, 0};
    for (int i = 0; i < 2; ++i) {
      const size_t entry = block_table + i * block_entry;
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[entry + 1])), i ? "WINDOW" : "DOOR");
      // The offset has 24 bits: an unsigned low word and a third byte worth 65536 each. Without
      // the cast, a low word of 0x8000 or more would count as negative.
      const uint32_t offset =
          static_cast<uint16_t>(I16At(f, entry + field)) + 65536u * f[entry + field + 2];
      // Offsets count from the start of the block section and must hit a block start record, type
      // 12. Its first number is the base point's x, 1 for DOOR and 0 for WINDOW.
      std::optional<ParsedRecord> start =
          dwg_test::ParseRecord(f, bs + offset, dwg_test::FormatOfFile(f));
      ASSERT_TRUE(start);
      EXPECT_EQ(start->type, 12);
      EXPECT_EQ(start->numbers.at(0), bases[i]);
    }

    const int32_t layer_table = I32At(f, 0x3C), layer_entry = I16At(f, 0x36);
    ASSERT_EQ(I16At(f, 0x38), 3);
    // The file keeps the sign that marks the layer as off; taking it away is the reader's work.
    EXPECT_EQ(I16At(f, layer_table + layer_entry + field), -3);
    EXPECT_EQ(f[layer_table + 2 * layer_entry], 0x01);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[layer_table + 2 * layer_entry + 1])),
              "HIDDEN");
    EXPECT_EQ(I16At(f, layer_table + 2 * layer_entry + field), 5);

    // Nothing overlaps, and the file holds all of it.
    EXPECT_LE(ee, block_table);
    EXPECT_LE(block_table + 2 * block_entry, layer_table);
    EXPECT_LE(layer_table + 3 * layer_entry, bs);
    EXPECT_LE(bs + block_size, xs);
    EXPECT_LE(static_cast<size_t>(xs + extra_size), f.size());
    if (!r11) {
      // In the older versions the extra section is the last thing in the file.
      EXPECT_EQ(static_cast<size_t>(xs + extra_size), f.size());
      continue;
    }
    // Release 11: header and table entries carry check bytes, and each part
    // ends with the inverse of the sentinel it starts with.
    EXPECT_EQ(I16At(f, es - 18) & 0xFFFF, dwg_test::Crc16(f.data(), es - 18));
    for (int i = 0; i < 3; ++i) {
      const size_t entry = layer_table + i * layer_entry;
      EXPECT_EQ(I16At(f, entry + layer_entry - 2) & 0xFFFF,
                dwg_test::Crc16(&f[entry], layer_entry - 2));
    }
    const std::pair<int32_t, int32_t> parts[] = {{es, ee},
                                                 {block_table, block_table + 2 * block_entry},
                                                 {layer_table, layer_table + 3 * layer_entry},
                                                 {bs, bs + block_size},
                                                 {xs, xs + extra_size}};
    for (const auto& [start, end] : parts) {
      // Bytes 16 to 1 before a part are its opening sentinel, and the 16 after it the inverse:
      // 0x0F in front calls for 0xF0 behind. The cast is needed because ~ works on int and would
      // leave the upper bits set.
      for (int i = 0; i < 16; ++i) EXPECT_EQ(f[end + i], static_cast<uint8_t>(~f[start - 16 + i]));
    }
  }
}

TEST(DwgWriterFile, TableEntriesTakeTheSizeTheCallerChose) {
  // Larger entries are padded, smaller ones lose what does not fit; sizes no
  // table can have still give a file with sound sections.
  for (const char* version : {"AC1006", "AC1009"}) {
    // 64 is more than an entry needs, and 37 just holds the two colour bytes at 35 in release 11.
    // 0 and -5 are sizes that no table can have.
    for (int16_t size : {64, 37, 0, -5}) {
      SCOPED_TRACE(std::string(version) + " entry size " + std::to_string(size));
      DwgWriter w(version);
      w.SetLayerEntrySize(size);
      w.SetBlockEntrySize(size);
      w.AddLayer("DOORS", -2);
      w.BeginBlock("DOOR", {0, 0});
      w.EndBlock();
      w.Line({0, 0}, {1, 1}, {.layer = 1});
      const std::vector<uint8_t> f = w.Build();
      // The header repeats the caller's size as it was given, even a negative one, so readers can
      // be tested with it.
      EXPECT_EQ(I16At(f, 0x36), size);
      EXPECT_EQ(I16At(f, 0x2C), size);
      EXPECT_TRUE(EntityWalk(f).clean);
      EXPECT_TRUE(BlockWalk(f).clean);
      // A smaller entry has no room for the colour in release 11, so there is nothing to look up.
      if (size < 37) continue;
      // One entry size skips layer "0", and the rest is the place of the colour within the entry
      // for DOORS.
      const size_t colour = I32At(f, 0x3C) + size + (std::string(version) == "AC1009" ? 35 : 33);
      EXPECT_EQ(I16At(f, colour), -2);
    }
  }
}

TEST(DwgWriterFile, HeaderVariablesAtTheirOffsets) {
  DwgWriter given("AC1009");
  given.SetExtents({-1, -2, -3}, {4, 5, 6});
  given.SetView(7, 8, 9, 1.5);
  given.SetViewDirection({1, -1, 1});
  std::vector<uint8_t> f = given.Build();
  const std::pair<size_t, double> fields[] = {
      {0x78, -1}, {0x80, -2}, {0x88, -3},   {0x90, 4},  {0x98, 5},   {0xA0, 6}, {0xC8, 7},
      {0xD0, 8},  {0xE0, 9},  {0x15C, 1.5}, {0x239, 1}, {0x241, -1}, {0x249, 1}};
  for (const auto& [offset, value] : fields) EXPECT_EQ(F64At(f, offset), value) << offset;

  // Not given: the extents of what is drawn, a block counted where it is inserted.
  DwgWriter drawn("AC1006");
  const int bar = drawn.BeginBlock("BAR", {0, 0});
  drawn.Line({0, 0}, {1, 0});
  drawn.EndBlock();
  drawn.Line({0, 0}, {10, 5});
  drawn.Circle({20, 0}, 2);
  // The bar is doubled to a length of 2 and turned by -90 degrees, so it runs from (10, -4) down
  // to (10, -6). That gives the lowest y of the drawing; counting only the insertion point would
  // give -4.
  drawn.Insert(bar, {10, -4}, {}, {.x_scale = 2, .rotation = -std::numbers::pi / 2});
  f = drawn.Build();
  EXPECT_EQ(F64At(f, 0x78), 0);
  EXPECT_NEAR(F64At(f, 0x80), -6, 1e-12);
  // The circle's centre at 20 plus its radius of 2. The highest y comes from the line's end at 5.
  EXPECT_EQ(F64At(f, 0x90), 22);
  EXPECT_EQ(F64At(f, 0x98), 5);
  // With no view given, it is centred on the extents: x runs from 0 to 22, so 11. The height is 5
  // - (-6) = 11 and the aspect 22 / 11 = 2. Values that pass through the rotation are compared
  // with a tolerance.
  EXPECT_EQ(F64At(f, 0xC8), 11);
  EXPECT_NEAR(F64At(f, 0xE0), 11, 1e-12);
  EXPECT_NEAR(F64At(f, 0x15C), 2.0, 1e-12);

  // An empty drawing has the unset extents of the real empty drawings.
  f = DwgWriter("AC1009").Build();
  // The minimum lies above the maximum, which marks the extents as unset.
  EXPECT_EQ(F64At(f, 0x78), 1e20);
  EXPECT_EQ(F64At(f, 0x90), -1e20);
  EXPECT_EQ(F64At(f, 0x249), 1);
}

// One entity with every option set, as a reader decodes it.
struct OptionCase {
  const char* what;
  // A plain function pointer, which the lambdas of the table convert to because they capture
  // nothing.
  void (*write)(DwgWriter&);
  int type;
  // The option bits of the record. A field whose bit is not set takes no room in it and is missing
  // from the lists below.
  uint16_t options;
  // These doubles, like the integers and strings after them, stand in the order in which the
  // parser meets them in the record.
  std::vector<double> numbers;
  std::vector<int> integers;
  std::vector<std::string> strings;
};

const DwgPoint kUp{0, 0, 1};

// Neighbouring values differ almost everywhere, so two fields written in the wrong order change
// the decoded lists. The extrusion, where given, comes last among the numbers as 0, 0, 1.
const OptionCase kOptionCases[] = {
    {"line",
     [](DwgWriter& w) {
       w.Line({1, 2}, {3, 4}, {}, {.extrusion = kUp});
     },
     1,
     0x01,
     {1, 2, 3, 4, 0, 0, 1},
     {},
     {}},
    {"point",
     [](DwgWriter& w) {
       w.Point({1, 2}, {}, {.extrusion = kUp});
     },
     2,
     0x01,
     {1, 2, 0, 0, 1},
     {},
     {}},
    {"circle",
     [](DwgWriter& w) {
       w.Circle({1, 2}, 3, {}, {.extrusion = kUp});
     },
     3,
     0x01,
     {1, 2, 3, 0, 0, 1},
     {},
     {}},
    {"arc",
     [](DwgWriter& w) {
       w.Arc({1, 2}, 3, 4, 5, {}, {.extrusion = kUp});
     },
     8,
     0x01,
     {1, 2, 3, 4, 5, 0, 0, 1},
     {},
     {}},
    {"trace",
     [](DwgWriter& w) {
       w.Trace({1, 2}, {3, 4}, {5, 6}, {7, 8});
     },
     9,
     0,
     {1, 2, 3, 4, 5, 6, 7, 8},
     {},
     {}},
    {"solid",
     [](DwgWriter& w) {
       w.Solid({1, 2}, {3, 4}, {5, 6}, {7, 8}, {}, {.extrusion = kUp});
     },
     11,
     0x01,
     {1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 1},
     {},
     {}},
    {"text",
     [](DwgWriter& w) {
       // All eight options are used, hence 0xFF. The integers are style 7, generation 2 and
       // alignment 1; the alignment's point (8, 9) follows the oblique angle among the numbers.
       w.Text({1, 2}, 3, "ROOM", {},
              {.rotation = 4,
               .width_factor = 5,
               .oblique = 6,
               .style = 7,
               .generation = 2,
               .alignment = DwgAlignment{1, {8, 9}},
               .extrusion = kUp});
     },
     7,
     0xFF,
     {1, 2, 3, 4, 5, 6, 8, 9, 0, 0, 1},
     {7, 2, 1},
     {"ROOM"}},
    {"insert, an array",
     [](DwgWriter& w) {
       // The block index 3 leads the integers, followed by 2 columns and 3 rows. Their distances,
       // 10 and 5, come after the z scale.
       w.Insert(3, {1, 2}, {},
                {.x_scale = 4,
                 .y_scale = 5,
                 .rotation = 6,
                 .z_scale = 7,
                 .columns = DwgArray{2, 10},
                 .rows = DwgArray{3, 5},
                 .extrusion = kUp});
     },
     14,
     0x1FF,
     {1, 2, 4, 5, 6, 7, 10, 5, 0, 0, 1},
     {3, 2, 3},
     {}},
    {"insert, columns",
     [](DwgWriter& w) {
       // Columns alone set two bits, 0x10 and 0x40, for a count and a distance. The rows in the
       // next case set 0x20 and 0x80, so an array in one direction leaves the other's fields out.
       w.Insert(0, {1, 2}, {}, {.columns = DwgArray{4, 2}});
     },
     14,
     0x50,
     {1, 2, 2},
     {0, 4},
     {}},
    {"insert, rows",
     [](DwgWriter& w) {
       w.Insert(0, {1, 2}, {}, {.rows = DwgArray{5, 3}});
     },
     14,
     0xA0,
     {1, 2, 3},
     {0, 5},
     {}},
    {"attribute definition",
     [](DwgWriter& w) {
       // Nine is the field length and comes second among the integers, after the flags. The
       // strings keep the order of the arguments.
       w.AttributeDefinition({1, 2}, 3, "V", "P", "T", 1, {},
                             {.field_length = 9,
                              .rotation = 4,
                              .width_factor = 5,
                              .oblique = 6,
                              .style = 7,
                              .generation = 2,
                              .alignment = DwgAlignment{1, {8, 9}}});
     },
     15,
     0xFF,
     {1, 2, 3, 4, 5, 6, 8, 9},
     {1, 9, 7, 2, 1},
     {"V", "P", "T"}},
    {"attribute",
     [](DwgWriter& w) {
       // Only rotation and style are given, which sets two bits, 0x12. The other options leave no
       // gap: the rotation follows the height directly.
       w.Attribute({.at = {1, 2},
                    .height = 3,
                    .value = "V",
                    .tag = "T",
                    .flags = 1,
                    .options = {.rotation = 4, .style = 7}});
     },
     16,
     0x12,
     {1, 2, 3, 4},
     {1, 7},
     {"V", "T"}},
    {"polyline",
     [](DwgWriter& w) {
       // The flags come first, then the two mesh sizes and the curve type; the widths and the
       // extrusion are the only doubles.
       w.PolylineStart({}, {.flags = 0x21,
                            .start_width = 1,
                            .end_width = 2,
                            .extrusion = kUp,
                            .mesh = DwgMeshSize{3, 4},
                            .mesh_again = DwgMeshSize{5, 6},
                            .curve_type = 7});
     },
     19,
     0x1FF,
     {1, 2, 0, 0, 1},
     {0x21, 3, 4, 5, 6, 7},
     {}},
    {"vertex",
     [](DwgWriter& w) {
       w.Vertex({.at = {1, 2},
                 .start_width = 3,
                 .end_width = 4,
                 .bulge = 5,
                 .flags = 0x10,
                 .tangent = 6});
     },
     20,
     0x1F,
     {1, 2, 3, 4, 5, 6},
     {0x10},
     {}},
    {"sequence end", [](DwgWriter& w) { w.SequenceEnd(); }, 17, 0, {}, {0}, {}},
    {"3D line",
     [](DwgWriter& w) {
       w.Line3D({1, 2}, {3, 4});
     },
     21,
     0,
     {1, 2, 3, 4},
     {},
     {}},
    {"block end", [](DwgWriter& w) { w.EndBlock(); }, 13, 0, {}, {}, {}},
    {"viewport",
     [](DwgWriter& w) {
       w.Viewport({1, 2, 3}, 4, 5, 6);
     },
     24,
     0,
     {1, 2, 3, 4, 5},
     {6},
     {}},
};

TEST(DwgWriterRecords, EveryOptionLandsWhereTheReaderLooks) {
  for (const char* version : kVersions) {
    for (const OptionCase& c : kOptionCases) {
      SCOPED_TRACE(std::string(version) + " " + c.what);
      DwgWriter w(version);
      c.write(w);
      const std::vector<uint8_t> f = w.Build();
      // Each case writes a single entity, so the first record is the one under test.
      const ParsedRecord r = FirstRecord(f);
      EXPECT_EQ(r.type, c.type);
      EXPECT_EQ(r.options, c.options);
      // The parser must use up exactly the stated length, or a field was written that it does not
      // know, or one is missing. The next check wants the record to end where the entity section
      // does.
      EXPECT_EQ(r.consumed, r.length);
      EXPECT_EQ(r.offset + r.length, static_cast<uint32_t>(I32At(f, 0x18)));
      EXPECT_EQ(r.numbers, c.numbers);
      EXPECT_EQ(r.integers, c.integers);
      EXPECT_EQ(r.strings, c.strings);
    }
  }
}

TEST(DwgWriterRecords, FacesAndDimensionsFollowTheLayout) {
  for (const char* version : kVersions) {
    SCOPED_TRACE(version);
    // Comparing as text gives the right order here because the version names have the same form
    // and length.
    const bool ac1006 = std::string(version) >= "AC1006";
    DwgWriter w(version);
    w.Face3D({1, 2}, {3, 4}, {5, 6}, {7, 8}, {}, {.invisible_edges = 0x05});
    w.Dimension(2, {},
                {.definition = {1, 2, 3},
                 .text_middle = {4, 5},
                 .insertion = DwgPoint{6, 7},
                 .type = 1,
                 .text = "12.5",
                 .point3 = DwgPoint{8, 9, 10},
                 .value7 = 11,
                 .value8 = 12,
                 .x_scale = 13,
                 .y_scale = 14,
                 .z_scale = 15,
                 .value13 = 16,
                 .extrusion = kUp});
    const std::vector<uint8_t> f = w.Build();
    const dwg_test::Walk walk = EntityWalk(f);
    ASSERT_TRUE(walk.clean) << walk.problem;
    const ParsedRecord& face = walk.records[0];
    EXPECT_EQ(face.options, ac1006 ? 0x01 : 0);  // edge flags exist from "AC1006" on
    // The older layout has no place for edge flags, so the writer must drop them without leaving
    // an option bit behind.
    EXPECT_EQ(face.integers, ac1006 ? std::vector<int>({5, 0}) : std::vector<int>{});
    const ParsedRecord& dim = walk.records[1];
    // Eleven bits are set, as many as the fields given besides the definition point and the middle
    // of the text.
    EXPECT_EQ(dim.options, 0x6F8F);
    EXPECT_EQ(dim.integers, (std::vector<int>{2, 1}));
    EXPECT_EQ(dim.strings, (std::vector<std::string>{"12.5"}));
    std::vector<double> numbers = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0, 0, 1};
    // The third number is the 3 of the definition point (1, 2, 3).
    if (!ac1006) numbers.erase(numbers.begin() + 2);  // the definition point has no z
    EXPECT_EQ(dim.numbers, numbers);
  }
}

TEST(DwgWriterRecords, ZGoesWhereTheLayoutKeepsIt) {
  // From "AC1006" on, lines, points, 3D lines and faces carry z in their
  // points unless flag bit 2 says they have none; everything else has an elevation.
  for (const char* version : {"AC1006", "AC1009"}) {
    SCOPED_TRACE(version);
    DwgWriter w(version);
    w.Line({0, 0, 1}, {1, 1, 2});
    // Both ends have z = 0, so the writer leaves z out and sets 0x04: four numbers instead of the
    // six of the line before.
    w.Line({0, 0}, {1, 1});
    w.Point({1, 2, 3});
    w.Circle({1, 2, 5}, 1);
    w.Face3D({0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1});
    const dwg_test::Walk walk = EntityWalk(w.Build());
    ASSERT_TRUE(walk.clean) << walk.problem;
    EXPECT_EQ(walk.records[0].flags & 0x04, 0);
    EXPECT_EQ(walk.records[0].numbers, (std::vector<double>{0, 0, 1, 1, 1, 2}));
    EXPECT_EQ(walk.records[1].flags & 0x04, 0x04);
    EXPECT_EQ(walk.records[1].numbers.size(), 4u);
    EXPECT_EQ(walk.records[2].numbers, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(walk.records[3].elevation, 5.0);
    // Four corners of three numbers each.
    EXPECT_EQ(walk.records[4].numbers.size(), 12u);
  }
  // Before, z is the elevation, and a 3D line or face flags the corners that have their own.
  DwgWriter w("AC1004");
  // Both ends share z = 3, so one elevation can stand for them and the numbers stay
  // two-dimensional.
  w.Line({0, 0, 3}, {1, 1, 3});
  // The first and third corners have a z of their own, bits 0x01 and 0x04, which makes 0x05. Each
  // such z follows its corner's x and y, giving 8 + 2 = 10 numbers.
  w.Face3D({0, 0, 2}, {1, 0}, {1, 1, 2}, {0, 1});
  w.Vertex({.at = {4, 5, 6}});
  const dwg_test::Walk walk = EntityWalk(w.Build());
  ASSERT_TRUE(walk.clean) << walk.problem;
  EXPECT_EQ(walk.records[0].elevation, 3.0);
  EXPECT_EQ(walk.records[0].numbers, (std::vector<double>{0, 0, 1, 1}));
  EXPECT_EQ(walk.records[1].options, 0x05);
  EXPECT_EQ(walk.records[1].numbers, (std::vector<double>{0, 0, 2, 1, 0, 1, 1, 2, 0, 1}));
  EXPECT_EQ(walk.records[2].elevation, 6.0);
}

TEST(DwgWriterJumps, TargetsLandOnTheRecordsTheyName) {
  DwgWriter w("AC1009");
  const DwgMark out = w.JumpToExtra();
  // Enough in the extra section that what follows lies beyond 64 KiB of it.
  for (int i = 0; i < 1600; ++i) w.Line({0, 0}, {1, double(i)});
  // Changes the section without writing a jump. The text that follows lies between the first jump
  // and its way back, so a walk that follows jumps never meets it.
  w.SetSection(DwgSection::kEntities);
  w.Text({0, 0}, 1, "SKIPPED");
  const DwgMark target = w.Line({5, 5}, {6, 6});
  w.SetSection(DwgSection::kExtra);
  // Jumps to a marked record rather than to the next free place, which is how the walk gets past
  // SKIPPED.
  w.Jump(target);
  w.SetSection(DwgSection::kEntities);
  const DwgMark far_out = w.JumpToExtra();
  const DwgMark far = w.Circle({1, 1}, 1);
  const DwgMark back = w.JumpBack();
  const DwgMark after = w.Text({0, 0}, 1, "AFTER");
  const std::vector<uint8_t> f = w.Build();
  const dwg_test::WalkFormat format = dwg_test::FormatOfFile(f);

  const ParsedRecord first = FirstRecord(f);
  // Offset turns a mark into a position in the file, while the mark's own offset, used below,
  // counts within its section.
  EXPECT_EQ(w.Offset(out), static_cast<uint32_t>(w.Layout().entity_start));
  EXPECT_EQ(first.options, 0x8000);  // relative to the extra section, as the real files jump
  EXPECT_EQ(first.layer, 0);
  // 1600 lines of 42 bytes (8 of header, 32 of coordinates, 2 of check) make 67200, and the jump
  // back adds 10. The circle thus lies at 67210 of the extra section.
  ASSERT_GE(far.offset, 65536u);
  const ParsedRecord far_jump = *dwg_test::ParseRecord(f, w.Offset(far_out), format);
  // The top bit says that the target counts from the extra section, and the low bits hold what
  // does not fit into the 16-bit offset field: 67210 >> 16 = 1, so 0x8001.
  EXPECT_EQ(far_jump.options, 0x8000 | (far.offset >> 16));
  EXPECT_EQ(far_jump.jump_target, w.Offset(far));
  const ParsedRecord jump_back = *dwg_test::ParseRecord(f, w.Offset(back), format);
  // A target in the entity section leaves the top bit clear.
  EXPECT_EQ(jump_back.options & 0x8000, 0);
  EXPECT_EQ(jump_back.jump_target, w.Offset(after));

  const dwg_test::Walk walk = EntityWalk(f);
  ASSERT_TRUE(walk.clean) << walk.problem;
  // In order: the jump out, the lines, the jump back, the target line, the second jump out, the
  // circle, its jump back and the last text. SKIPPED would make it one more.
  ASSERT_EQ(walk.records.size(), 1u + 1600 + 1 + 1 + 1 + 1 + 1 + 1);
  EXPECT_EQ(walk.records[1601].type, 18);
  EXPECT_EQ(walk.records[1602].offset, w.Offset(target));
  EXPECT_EQ(walk.records[1603].offset, w.Offset(far_out));
  EXPECT_EQ(walk.records[1604].offset, w.Offset(far));
  EXPECT_EQ(walk.records.back().strings, std::vector<std::string>{"AFTER"});
}

TEST(DwgWriterRecords, SequencesEndNamingTheirOwner) {
  DwgWriter w("AC1006");
  const int title = w.BeginBlock("TITLE", {0, 0});
  w.AttributeDefinition({1, 1}, 0.5, "", "Drawn by", "DRAWN");
  w.EndBlock();
  // One call writes the insert, a record for each attribute and the sequence end, types 14, 16, 16
  // and 17. Polyline does the same with its vertices.
  const DwgMark insert = w.Insert(title, {10, 10}, {.layer = 2},
                                  {.attributes = {{.at = {11, 11}, .value = "ANN", .tag = "DRAWN"},
                                                  {.value = "X", .tag = "Y", .flags = 1}}});
  const DwgMark polyline =
      w.Polyline({{.at = {0, 0}}, {.at = {1, 0}, .bulge = 1}}, {.layer = 1}, {.flags = 1});
  const std::vector<uint8_t> f = w.Build();
  const dwg_test::Walk walk = EntityWalk(f);
  ASSERT_TRUE(walk.clean) << walk.problem;
  EXPECT_EQ(Types(walk), (std::vector<int>{14, 16, 16, 17, 19, 20, 20, 17}));
  // Flag 0x80 tells a reader that further records belong to this one, up to the sequence end.
  EXPECT_EQ(walk.records[0].flags & 0x80, 0x80);
  EXPECT_EQ(walk.records[1].strings, (std::vector<std::string>{"ANN", "DRAWN"}));
  EXPECT_EQ(walk.records[2].integers.at(0), 1);
  EXPECT_EQ(walk.records[3].layer, 2);
  // The end record names its owner by the position in the file, not by an offset within the
  // section, and so it depends on where the section starts.
  EXPECT_EQ(static_cast<uint32_t>(walk.records[3].integers.at(0)), w.Offset(insert));
  // The vertices and the end of a polyline take its layer.
  EXPECT_EQ(walk.records[4].flags & 0x80, 0x80);
  EXPECT_EQ(walk.records[5].layer, 1);
  // The bulge follows the point. The vertex before it has none, so it leaves the field out.
  EXPECT_EQ(walk.records[6].numbers, (std::vector<double>{1, 0, 1}));
  EXPECT_EQ(walk.records[7].layer, 1);
  EXPECT_EQ(static_cast<uint32_t>(walk.records[7].integers.at(0)), w.Offset(polyline));
}

TEST(DwgWriterRecords, Release11Extras) {
  DwgWriter w("AC1009");
  w.Line({0, 0}, {1, 1},
         {.colour = 3,
          .linetype = 0x0102,
          .handle = DwgHandle(0x15E81),
          .paper_space = true,
          .eed = std::vector<uint8_t>{1, 2, 3},
          .viewport = 2});
  w.Viewport({1, 2, 0}, 4, 5, 6,
             {.handle = DwgHandle(0x23), .eed = std::vector<uint8_t>(224, 0x46), .viewport = 1});
  w.BeginBlock("DOOR", {0, 0});
  w.EndBlock();
  const std::vector<uint8_t> f = w.Build();
  const dwg_test::Walk walk = EntityWalk(f);
  ASSERT_TRUE(walk.clean) << walk.problem;  // every check byte pair included
  const ParsedRecord& line = walk.records[0];
  EXPECT_EQ(line.flags, 0x40 | 0x20 | 0x04 | 0x02 | 0x01);
  EXPECT_EQ(line.space_bits, 0x06);
  EXPECT_EQ(line.eed, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(line.linetype, 0x0102);
  // The handle is kept high byte first and without leading zeros: 0x15E81 takes three bytes.
  EXPECT_EQ(line.handle, (std::vector<uint8_t>{0x01, 0x5E, 0x81}));
  EXPECT_EQ(line.viewport, 2);
  // The header, the space bits, the extra data with its 2-byte size, the colour, the linetype, the
  // handle with its count byte, the viewport, four doubles and the check bytes.
  EXPECT_EQ(line.length, 8 + 1 + 5 + 1 + 2 + 4 + 2 + 32 + 2);
  EXPECT_EQ(walk.records[1].type, 24);
  // 8 + 1 + 226 of extra data + 2 of handle + 2 of viewport + 40 for five doubles + 2 for the
  // integer + 2 of check = 283.
  EXPECT_EQ(walk.records[1].length, 283);  // as long as the real files' viewport record
  EXPECT_EQ(BlockWalk(f).records.at(0).strings, (std::vector<std::string>{"DOOR"}));

  // Before release 11 none of it: a 1-byte linetype, no paper space, no names, no check bytes.
  DwgWriter older("AC1006");
  older.Line({0, 0}, {1, 1}, {.linetype = 5, .paper_space = true});
  older.BeginBlock("DOOR", {0, 0});
  older.EndBlock();
  const std::vector<uint8_t> g = older.Build();
  // Only the linetype, 0x02, and the missing z, 0x04, are left; paper space is dropped without a
  // trace.
  EXPECT_EQ(FirstRecord(g).flags, 0x06);
  EXPECT_EQ(FirstRecord(g).length, 8 + 1 + 32);
  EXPECT_TRUE(BlockWalk(g).records.at(0).strings.empty());
}

TEST(DwgWriterRecords, EscapeHatchesSpoilExactlyWhatTheyName) {
  DwgWriter w("AC1009");
  // The length and check values replace the right ones but do not change how many bytes are
  // written, while the tail adds two before the check bytes.
  w.Line({0, 0}, {1, 1}, {.deleted = true, .tail = {0xAA, 0xBB}, .length = 300, .check = 0x1234});
  w.AppendRaw({0xEE, 0xEE});
  w.JumpRaw(0x1234, 0x8001);
  w.Record(4, {9, 9, 9});
  // Takes effect for the records that follow, so the point is the first to get a handle, 0x20.
  w.AutoHandles(0x20);
  w.Point({1, 1});
  // Changes the finished file only: the header field reads 12345, while Layout() still reports the
  // true end of the section.
  w.PatchInt32(0x18, 12345);
  w.AppendToFile({0xDE, 0xAD});
  const std::vector<uint8_t> f = w.Build();
  const uint32_t es = w.Layout().entity_start;
  const ParsedRecord line = FirstRecord(f);
  EXPECT_EQ(f[es], 0x81);
  EXPECT_EQ(line.length, 300);
  // The line's real size of 44, made of header, coordinates, tail and check. The steps below use
  // it because the stated length of 300 would lead past the following records.
  const size_t written = 8 + 32 + 2 + 2;
  EXPECT_EQ(I16At(f, es + written - 2), 0x1234);
  EXPECT_EQ(f[es + written - 4], 0xAA);
  EXPECT_EQ(f[es + written], 0xEE);
  // Two raw bytes come before the jump. Its own length is 10, but the last two are check bytes, so
  // eight are compared.
  const std::vector<uint8_t> jump(f.begin() + es + written + 2, f.begin() + es + written + 10);
  // Type 18, no flags, length 10, then the low word 0x1234 and the options 0x8001, each with the
  // low byte first.
  EXPECT_EQ(jump, (std::vector<uint8_t>{18, 0, 10, 0, 0x34, 0x12, 0x01, 0x80}));
  // Past the line come 2 raw bytes and a jump of 10, hence 12. This record takes 8 + 3 + 2 = 13,
  // which leads on to the point.
  const ParsedRecord shape =
      *dwg_test::ParseRecord(f, es + written + 12, dwg_test::FormatOfFile(f));
  EXPECT_EQ(shape.type, 4);
  EXPECT_EQ(shape.length, 8 + 3 + 2);
  const ParsedRecord point =
      *dwg_test::ParseRecord(f, es + written + 12 + 13, dwg_test::FormatOfFile(f));
  EXPECT_EQ(point.handle, std::vector<uint8_t>{0x20});
  EXPECT_EQ(I32At(f, 0x18), 12345);
  EXPECT_EQ(w.Layout().entity_end, static_cast<int32_t>(point.offset + point.length));
  EXPECT_EQ(f[f.size() - 2], 0xDE);
  // The file size in the layout counts the appended bytes too.
  EXPECT_EQ(f.size(), w.Layout().file_size);
}

// Real drawings, written again record for record.
struct RealCase {
  const char* file;
  void (*write)(DwgWriter&);
  // When true, the block section and the extra entity section are compared as well.
  bool whole = true;  // false: the entity section only
};

// The polyline's start lies in the extra section, its vertices in the entity section. The sequence
// end names the jump record, where the sequence begins in the entity section, and not the polyline
// itself; the bytes of the real drawings depend on it.
void TwoNestedJumps(DwgWriter& w, std::initializer_list<DwgPoint> vertices) {
  const DwgMark out = w.JumpToExtra();
  w.PolylineStart({}, {.flags = 1});
  w.JumpBack();
  for (DwgPoint p : vertices) w.Vertex({.at = p});
  w.SequenceEnd({}, out);
}

void InsertOfOneBlock(DwgWriter& w, DwgPoint deleted_from, DwgPoint deleted_to, DwgPoint block_from,
                      DwgPoint at) {
  // Deleted records stay in the section and take up room, so the line must be written for the
  // insert after it to lie at the right offset.
  w.Line(deleted_from, deleted_to, {.deleted = true});
  const int block = w.BeginBlock("BLOCK1", {0, 0});
  w.Line(block_from, {1, 1});
  w.EndBlock();
  w.Insert(block, at, {},
           {.x_scale = 0.5, .y_scale = 0.5, .rotation = std::numbers::pi / 6, .z_scale = 0.5});
}

const RealCase kRealCases[] = {
    {"AC1009/mjs-ac1009__t_data_entity_line_LINE1.DWG",
     [](DwgWriter& w) {
       // The handle is part of the record's bytes and must be the one in the real drawing.
       w.Line({1, 1}, {2, 2}, {.handle = DwgHandle(0x4C)});
     }},
    {"AC1009/mjs-ac1009__t_data_entity_jump_JUMP1.DWG",
     [](DwgWriter& w) {
       TwoNestedJumps(w, {{0, 0}, {1, 1}, {1, 0}});
     }},
    {"AC1009/mjs-ac1009__t_data_entity_insert_INSERT1.DWG",
     [](DwgWriter& w) {
       InsertOfOneBlock(w, {6, 1, 1}, {7, 2, 2}, {0, 0, -1}, {6, 1, 3});
     }},
    {"AC1006/mjs-ac1006__t_data_entity_line_LINE1.DWG",
     [](DwgWriter& w) {
       w.Line({0, 0}, {1, 1});
     }},
    {"AC1006/mjs-ac1006__t_data_entity_jump_JUMP1.DWG",
     [](DwgWriter& w) {
       TwoNestedJumps(w, {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {1, 2}});
     }},
    {"AC1006/mjs-ac1006__t_data_entity_insert_INSERT1.DWG",
     [](DwgWriter& w) {
       InsertOfOneBlock(w, {0, 0}, {1, 1}, {0, 0}, {2, 2});
     }},
    {"AC1006/mjs-ac1006__t_data_entity_dim_DIM1.DWG",
     [](DwgWriter& w) {
       const double y = -0.09698791549191232;  // as the drawing has it
       w.Line({0, 0, 0}, {1, 1, 1});
       w.Dimension(0, {},
                   {.definition = {1, y, 0},
                    .text_middle = {1.9, y},
                    .point3 = DwgPoint{0, 0, 0},
                    .point4 = DwgPoint{1, 1, 1}});
     },
     false},
};

std::vector<uint8_t> Slice(const std::vector<uint8_t>& f, int32_t start, int32_t size) {
  // A range that does not lie within the file gives an empty vector, so no iterator leaves the
  // data.
  if (start < 0 || size < 0 || static_cast<size_t>(start + size) > f.size()) return {};
  return {f.begin() + start, f.begin() + start + size};
}

TEST(DwgWriterRealFiles, RecordsEqualThoseOfTheRealDrawings) {
  VEXLO_REQUIRE_TESTDATA();
  for (const RealCase& c : kRealCases) {
    SCOPED_TRACE(c.file);
    const std::vector<uint8_t> real =
        Bytes(vexlo_test::ReadFile(vexlo_test::TestDataDir() + "/dwg/" + c.file));
    // Large enough for every header field read below, the last of which starts at 0x28.
    ASSERT_GT(real.size(), 0x300u);
    // The first six bytes of the real file name the version, so the writer uses the same layout.
    DwgWriter w(std::string(real.begin(), real.begin() + 6));
    c.write(w);
    const std::vector<uint8_t> ours = w.Build();
    // Start and end must agree before the contents can: a sequence end stores positions in the
    // file, so a shifted section would differ inside its records.
    for (size_t field : {0x14, 0x18}) EXPECT_EQ(I32At(ours, field), I32At(real, field)) << field;
    const auto section = [](const std::vector<uint8_t>& f, size_t start, size_t size) {
      // The entity section has no size field, so 0 asks for its end minus its start. The other
      // sections give the offset of their size, masked to leave out the tag in the top byte.
      return Slice(f, I32At(f, start),
                   size ? I32At(f, size) & 0xFFFFFF : I32At(f, 0x18) - I32At(f, 0x14));
    };
    EXPECT_EQ(section(ours, 0x14, 0), section(real, 0x14, 0)) << "entity section";
    if (!c.whole) continue;
    EXPECT_EQ(section(ours, 0x1C, 0x20), section(real, 0x1C, 0x20)) << "block section";
    EXPECT_EQ(section(ours, 0x24, 0x28), section(real, 0x24, 0x28)) << "extra entity section";
  }
}

TEST(DwgWriterRealFiles, Release11TablesEqualThoseOfARealDrawing) {
  VEXLO_REQUIRE_TESTDATA();
  const std::vector<uint8_t> real = Bytes(vexlo_test::ReadFile(
      vexlo_test::TestDataDir() + "/dwg/AC1009/mjs-ac1009__t_data_entity_line_LINE1.DWG"));
  ASSERT_GT(real.size(), 0x300u);
  DwgWriter w("AC1009");
  // Layer "0" has this flag in the real drawing, and the layer table is part of the range compared
  // below.
  w.Layers()[0].flags = 0x40;
  w.Line({1, 1}, {2, 2}, {.handle = DwgHandle(0x4C)});
  const std::vector<uint8_t> ours = w.Build();
  for (size_t field : {0x2C, 0x2E, 0x32, 0x36, 0x38, 0x3C}) {
    // Some of these fields have only two bytes, so a 4-byte read takes in what follows them; the
    // mask leaves the low half of each.
    EXPECT_EQ(I32At(ours, field) & 0xFFFF, I32At(real, field) & 0xFFFF) << field;
  }
  // The entity section between its sentinels, then the empty block table and
  // the layer table between theirs.
  const int32_t es = I32At(real, 0x14), layers = I32At(real, 0x3C);
  // One unbroken range, from the sentinel 16 bytes before the entities to 41 bytes into the layer
  // table. The offsets of the real file are used for both, so the tables must also lie at the same
  // places.
  EXPECT_EQ(Slice(ours, es - 16, layers + 41 - (es - 16)),
            Slice(real, es - 16, layers + 41 - (es - 16)));
}

}  // namespace
