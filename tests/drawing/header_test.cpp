// Opening a drawing: the version rule, the header, the layer and block
// tables, the stored view, and broken files.
#include <cstring>

#include "pc/core/machine.h"
#include "pc/core/memory.h"
#include "pc/core/text_screen.h"
#include "pc/dos/drives.h"
#include "tests/support/machine.h"
#include "tests/support/test_support.h"
#include "tools/lib/dwg_writer.h"
#include "vexloadi/drawing/drawing.h"
#include "vexloadi/drawing/frames.h"
#include "vexloadi/startup/program_state.h"
#include "vexloadi/viewer/viewer_state.h"

using namespace vexloadi;

namespace {

using vexlo_tools::DwgWriter;

// Tests build a file with DwgWriter, load it through Open and then read the program's globals,
// chiefly Drawing and Viewports. Those globals outlive a test, so SetUp resets them and TearDown
// closes the drawing.
class Header : public ::testing::Test {
 protected:
  void SetUp() override {
    machine_.Boot();
    ResetProgramState();
    // The screen shape goes in after the reset, so it holds whatever the reset leaves in
    // Viewports.
    Viewports.list[0].x1 = 1000;
    Viewports.list[0].y1 = 700;
    Viewports.screen_aspect = 1.5;
  }
  void TearDown() override { CloseDrawing(); }

  // The previous drawing is closed before bytes_ is replaced, because it was opened on a bare
  // pointer into that buffer. The text screen is blanked so that Screen() shows just what this
  // opening wrote.
  bool Open(std::vector<uint8_t> bytes, int use_stored_view = 1) {
    CloseDrawing();
    bytes_ = std::move(bytes);
    pc::TheMachine().screen = pc::TextScreen{};
    return OpenDrawingFromMemory(bytes_.data(), uint32_t(bytes_.size()), use_stored_view);
  }
  std::string Screen() const { return pc::ScreenText(pc::TheMachine().screen); }

  vexlo_test::TestMachine machine_;

  // A member rather than a local of Open, so the buffer is still there while a test looks at the
  // open drawing and when TearDown closes it.
  std::vector<uint8_t> bytes_;
};

TEST_F(Header, VersionRule) {
  struct Row {
    const char* version;
    bool accepted;
    // Compared for accepted versions; in a refused row the 0 is a filler.
    uint8_t layout_3d;
  };
  // The accepted rows are those that sort at or after AC1002 as text: AC1.40 falls below it
  // because '.' comes before '0', and AC2.10 lies above it. The layout does not follow that order,
  // since AC2.10 sorts after AC1006 yet has the old layout.
  for (Row r : {Row{"AC1001", false, 0}, Row{"AC1.40", false, 0}, Row{"AC1002", true, 0},
                Row{"AC1004", true, 0}, Row{"AC1006", true, 1}, Row{"AC1009", true, 1},
                Row{"AC2.10", true, 0}}) {
    DwgWriter w(r.version);
    EXPECT_EQ(Open(w.Build()), r.accepted) << r.version;
    if (r.accepted) {
      EXPECT_EQ(Drawing.header.AC1006Layout, r.layout_3d) << r.version;
    } else {
      EXPECT_NE(Screen().find(" Unsupported drawing version "), std::string::npos);
      EXPECT_NE(Screen().find(" press a key "), std::string::npos);
      EXPECT_FALSE(DrawingIsOpen());
    }
  }
}

TEST_F(Header, LayerTable) {
  for (const char* version : {"AC1004", "AC1009"}) {
    DwgWriter w(version);
    // A negative colour means the layer is off, and its size is the colour: -3 must give on 0 and
    // colour 3.
    int off = w.AddLayer("OFF", -3);
    int frozen = w.AddLayer("FROZEN", 5, 0x01);
    // A deleted layer keeps its slot, so the indexes of other layers hold, but its name then
    // starts with '*' and its colour is 0.
    int deleted = w.AddLayer("GONE", 2, 0x80);
    ASSERT_TRUE(Open(w.Build())) << version;
    ASSERT_EQ(Drawing.layer_table_size, 4);
    EXPECT_STREQ(Drawing.layers[0].name, "0");
    EXPECT_EQ(Drawing.layers[0].on, 1);
    EXPECT_EQ(Drawing.layers[0].colour, 7) << version;
    EXPECT_EQ(Drawing.layers[off].on, 0);
    EXPECT_EQ(Drawing.layers[off].colour, 3) << version;
    EXPECT_EQ(Drawing.layers[frozen].on, 0);
    EXPECT_EQ(Drawing.layers[frozen].colour, 5);
    EXPECT_EQ(Drawing.layers[deleted].on, 0);
    EXPECT_EQ(Drawing.layers[deleted].name[0], '*');
    EXPECT_EQ(Drawing.layers[deleted].colour, 0);
    // Layer 0, OFF and FROZEN count; of the four entries just the deleted one is left out.
    EXPECT_EQ(Drawing.listable_layers, 3);
  }
}

TEST_F(Header, BlockTable) {
  for (const char* version : {"AC1004", "AC1009"}) {
    DwgWriter w(version);
    int door = w.BeginBlock("DOOR", {0, 0});
    w.Line({0, 0}, {1, 0});
    w.EndBlock();
    w.BeginBlock("*D1", {0, 0});
    w.EndBlock();
    w.BeginBlock("OLD", {0, 0}, {}, {.table_flags = 0x80});
    w.EndBlock();
    // An offset that needs more than 16 bits: a reader that kept the low word would end up at
    // block_start + 0x1234.
    w.Blocks()[door].raw_offset = 0x011234;
    ASSERT_TRUE(Open(w.Build())) << version;
    ASSERT_EQ(Drawing.block_table_size, 3);
    EXPECT_STREQ(Drawing.blocks[0].name, "DOOR");
    EXPECT_EQ(Drawing.blocks[0].entity_start, Drawing.header.block_start + 0x11234) << version;
    EXPECT_STREQ(Drawing.blocks[1].name, "*D1");  // anonymous: kept, not listed
    EXPECT_EQ(Drawing.blocks[2].name[0], '*');    // deleted
    EXPECT_EQ(Drawing.listable_blocks, 1);
  }
  // A file without blocks must still open, with an empty table.
  DwgWriter none("AC1009");
  ASSERT_TRUE(Open(none.Build()));
  EXPECT_EQ(Drawing.block_table_size, 0);
}

TEST_F(Header, StoredViewIsFittedToTheScreensShape) {
  DwgWriter w("AC1009");
  w.Line({0, 0}, {10, 10});
  // The view is 6 high and 12 wide, so its lower edge is at y 2. A 1.5 screen needs height 12 /
  // 1.5 = 8 to show that width, and the centre rises to 2 + 4 = 6 to keep the lower edge.
  w.SetView(5, 5, 6, 2.0);  // aspect 2.0 on a screen of 1.5
  ASSERT_TRUE(Open(w.Build()));
  EXPECT_DOUBLE_EQ(Drawing.header.view_height, 8.0);
  EXPECT_DOUBLE_EQ(Drawing.header.view_centre_y, 6.0);
  EXPECT_DOUBLE_EQ(Drawing.header.view_centre_x, 5.0);
  // Wider screen than view: the centre moves right, the lower left stays.
  Viewports.screen_aspect = 3.0;
  ASSERT_TRUE(Open(w.Build()));
  EXPECT_DOUBLE_EQ(Drawing.header.view_height, 6.0);
  // This comes to 8: at height 6 the screen shows a width of 18, 6 more than stored, and half of
  // that moves the centre from 5. The left edge stays at 5 - 6 = 8 - 9 = -1.
  EXPECT_DOUBLE_EQ(Drawing.header.view_centre_x, 5.0 + (6.0 * 3.0 / 2.0 - 6.0) * 2.0 / 2.0);
}

TEST_F(Header, StoredViewDirection) {
  DwgWriter w("AC1009");
  w.Line({0, 0}, {10, 10});
  w.SetViewDirection({1, -1, 1});
  ASSERT_TRUE(Open(w.Build(), 1));
  // The stored direction is scaled to length one: 1 / sqrt(3) is about 0.57735.
  EXPECT_NEAR(Viewports.list[0].view_direction.x, 0.57735, 1e-5);
  EXPECT_TRUE(Viewports.list[0].is_3d);
  // Reopened for a viewport that has its own direction: not read.
  Viewports.list[0].view_direction = {0, 0, 1};
  ASSERT_TRUE(Open(w.Build(), 0));
  // Had the file's direction been read again, x would be 0.577 here.
  EXPECT_EQ(Viewports.list[0].view_direction.x, 0.0);
}

TEST_F(Header, BrokenFilesOpenWithoutReadingPastTheirEnd) {
  DwgWriter w("AC1009");
  w.AddLayer("A", 1);
  w.Line({0, 0}, {1, 1});
  std::vector<uint8_t> good = w.Build();

  // Cut short anywhere: every cut opens or is refused, and nothing faults.
  for (size_t cut : {size_t(0), size_t(3), size_t(6), size_t(19), size_t(60), size_t(119),
                     size_t(356), size_t(600), good.size() - 1}) {
    std::vector<uint8_t> b(good.begin(), good.begin() + cut);
    bool ok = Open(b);
    // The six version characters are enough to open a file; whatever is cut off after them must
    // not make the opening fail.
    EXPECT_EQ(ok, cut >= 6) << cut;
  }
  // Counts and sizes that cannot be: no table, or only what the file holds.
  struct Row {
    size_t offset;
    int16_t value;
    // The value in layers works as a switch: 0 demands an empty layer table, while 2 accepts up to
    // 200 entries.
    int layers, blocks;
  };
  for (Row r : {Row{56, -5, 0, 0}, Row{54, -41, 0, 0}, Row{56, 32767, 2, 0}, Row{54, 0, 0, 0},
                Row{46, 32767, 2, 0}, Row{44, -3, 2, 0}}) {
    // A fresh copy for each row, so one damaged field is tested at a time.
    std::vector<uint8_t> b = good;
    std::memcpy(b.data() + r.offset, &r.value, 2);
    ASSERT_TRUE(Open(b)) << r.offset << " " << r.value;
    EXPECT_LE(Drawing.layer_table_size, r.layers == 2 ? 200 : 0) << r.offset;
    EXPECT_LE(Drawing.block_table_size, 3000) << r.offset;
  }
  // Tables that start past the end of the file.
  std::vector<uint8_t> b = good;
  // Just 15 below the largest int32_t, so adding an entry size of 16 or more to this start
  // overflows a signed 32-bit sum.
  int32_t far = 0x7FFFFFF0;
  std::memcpy(b.data() + 60, &far, 4);
  ASSERT_TRUE(Open(b));
  EXPECT_EQ(Drawing.layer_table_size, 0);
}

TEST_F(Header, TooLittleMemoryForTheTables) {
  pc::Settings settings;
  // With layer 0 the file has 81 layers, which leaves less than 25 bytes for each.
  settings.free_memory = 2000;
  machine_.Boot({.settings = settings});
  DwgWriter w("AC1009");
  for (int i = 0; i < 80; ++i) w.AddLayer("L" + std::to_string(i), 1);
  EXPECT_FALSE(Open(w.Build()));
  EXPECT_NE(Screen().find("Insufficient memory to display this drawing"), std::string::npos);
  EXPECT_FALSE(DrawingIsOpen());
}

// A dialog that chooses another file starts the insert frames afresh and
// then opens the file, which starts them once more: nothing may be lost on
// the way, or every file chosen costs memory.
TEST_F(Header, OpeningAfterAFreshStartOfTheFramesGivesAllMemoryBack) {
  DwgWriter w("AC1009");
  std::vector<uint8_t> bytes = w.Build();
  // Whatever is open must be closed before the first measurement, or its memory would count as
  // given back later.
  CloseDrawing();
  uint32_t before = pc::dos::FarFreeMemory();
  for (int i = 0; i < 3; ++i) {
    ResetInsertFrames();
    // Called directly, because Open would put a CloseDrawing between the reset of the frames and
    // the opening.
    ASSERT_TRUE(OpenDrawingFromMemory(bytes.data(), uint32_t(bytes.size()), 1));
    CloseDrawing();
  }
  EXPECT_EQ(pc::dos::FarFreeMemory(), before);
}

TEST_F(Header, FilesThatCannotBeOpened) {
  vexlo_test::TempDir c;
  c.MakeDir("SUB");
  pc::Settings settings;
  settings.start_dir = c.path();
  settings.program_dir = c.path();
  machine_.Boot({.settings = settings, .map_drives = true});
  // A missing name, a directory and a path on another drive must all end in the same message.
  for (const char* path : {"C:\\NOPE.DWG", "C:\\SUB", "Q:\\PLAN.DWG"}) {
    pc::TheMachine().screen = pc::TextScreen{};
    EXPECT_FALSE(OpenDrawing(path, 1)) << path;
    EXPECT_NE(Screen().find("Error opening drawing"), std::string::npos) << path;
  }
}

}  // namespace
