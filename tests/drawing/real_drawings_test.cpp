// Every real drawing of the shared test data opens, or is refused as the
// version rule says, and its header fields are those of the manifest.
#include <cmath>
#include <cstring>

#include "pc/core/machine.h"
#include "pc/core/text_screen.h"
#include "tests/support/machine.h"
#include "tests/support/manifest.h"
#include "tests/support/test_support.h"
#include "vexloadi/drawing/drawing.h"
#include "vexloadi/startup/program_state.h"
#include "vexloadi/viewer/viewer_state.h"

using namespace vexloadi;

namespace {

using vexlo_test::ManifestEntry;

// The tolerance is relative: 1000 and 1000.009 match, as about 0.01 is allowed, but 0 and 0.001 do
// not. The equality test comes first because equal infinities would otherwise give a NaN
// difference and fail.
bool Near(double a, double b) {
  if (a == b) return true;
  return std::fabs(a - b) <= 1e-5 * std::max(std::fabs(a), std::fabs(b)) + 1e-300;
}

// A missing or non-numeric field throws and so fails the test instead of passing as 0. A double
// holds 32-bit offsets exactly, which lets callers compare them with EXPECT_EQ.
double Field(const ManifestEntry& e, const char* name) {
  return std::stod(e.header.at(name));
}

class RealDrawings : public ::testing::Test {
 protected:
  void SetUp() override {
    VEXLO_REQUIRE_TESTDATA();
    machine_.Boot();
    ResetProgramState();
    Viewports.list[0].x1 = 1023;
    Viewports.list[0].y1 = 700;
  }
  void TearDown() override { CloseDrawing(); }

  vexlo_test::TestMachine machine_;
};

TEST_F(RealDrawings, AcceptedVersionsOpenWithTheManifestHeader) {
  int opened = 0, refused = 0;
  for (const ManifestEntry& e : vexlo_test::ReadManifest()) {
    if (e.kind != "DWG") continue;
    SCOPED_TRACE(e.path);
    std::string bytes = vexlo_test::ReadFile(vexlo_test::TestDataDir() + "/" + e.path);
    // Byte order decides, as in the version rule: AC1.40 is below since '.' sorts before '0', and
    // AC2.10 is above. The file must have at least six bytes.
    bool below = std::memcmp(bytes.data(), "AC1002", 6) < 0;
    // With the screen of the file's own shape the stored view keeps its
    // numbers, so they can be compared with the manifest.
    double aspect = 0.0;
    // The eight bytes at 348 end at 356, hence the size check; a shorter file leaves aspect at 0
    // and the view comparison below is skipped. The copy avoids reading a double from an unaligned
    // address.
    if (bytes.size() >= 356) std::memcpy(&aspect, bytes.data() + 348, 8);
    Viewports.screen_aspect = std::isfinite(aspect) && aspect > 0 ? aspect : 1.0;
    pc::TheMachine().screen = pc::TextScreen{};
    bool ok = OpenDrawingFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()),
                                    uint32_t(bytes.size()), 1);
    std::string screen = pc::ScreenText(pc::TheMachine().screen);
    if (below) {
      EXPECT_FALSE(ok);
      EXPECT_NE(screen.find("Unsupported drawing version"), std::string::npos);
      ++refused;
      // Nothing was opened, so there is nothing to close before the next file.
      continue;
    }
    // A failure here ends the whole run over the manifest, and the trace above names the file.
    ASSERT_TRUE(ok);
    EXPECT_EQ(screen.find("press a key"), std::string::npos) << screen;
    ++opened;
    EXPECT_EQ(Drawing.header.entity_start, Field(e, "ent_start"));
    EXPECT_EQ(Drawing.header.entity_end, Field(e, "ent_end"));
    EXPECT_EQ(Drawing.header.block_start, Field(e, "blk_start"));
    EXPECT_EQ(Drawing.header.extra_start, Field(e, "extra_start"));
    EXPECT_EQ(Drawing.header.block_entry_size, Field(e, "blk_entry_size"));
    EXPECT_EQ(Drawing.header.block_count, Field(e, "blk_count"));
    EXPECT_EQ(Drawing.header.layer_entry_size, Field(e, "lay_entry_size"));
    EXPECT_EQ(Drawing.header.layer_count, Field(e, "lay_count"));
    EXPECT_EQ(Drawing.header.layer_table_start, Field(e, "lay_start"));
    double min[3], max[3];
    ASSERT_TRUE(vexlo_test::ParseTriple(e.header.at("ext_min"), min));
    ASSERT_TRUE(vexlo_test::ParseTriple(e.header.at("ext_max"), max));
    // A minimum above the maximum in x or y marks extents that were never set; z has no say in it.
    if (min[0] <= max[0] && min[1] <= max[1]) {
      EXPECT_TRUE(Near(Drawing.header.extents_min.x, min[0]) &&
                  Near(Drawing.header.extents_min.y, min[1]) &&
                  Near(Drawing.header.extents_min.z, min[2]));
      EXPECT_TRUE(Near(Drawing.header.extents_max.x, max[0]) &&
                  Near(Drawing.header.extents_max.y, max[1]) &&
                  Near(Drawing.header.extents_max.z, max[2]));
    } else if (aspect > 0 && Field(e, "view_h") > 0) {
      // Extents never set: the stored view's box stands in for them.
      EXPECT_TRUE(
          Near(Drawing.header.extents_max.y - Drawing.header.extents_min.y, Field(e, "view_h")));
    }
    // With any other aspect the screen was given 1.0, so the stored view may be refitted and its
    // numbers need not match.
    if (std::isfinite(aspect) && aspect > 0) {
      EXPECT_TRUE(Near(Drawing.header.view_centre_x, Field(e, "view_cx")));
      EXPECT_TRUE(Near(Drawing.header.view_centre_y, Field(e, "view_cy")));
      EXPECT_TRUE(Near(Drawing.header.view_height, Field(e, "view_h")));
    }
    double dir[3];
    if (vexlo_test::ParseTriple(e.header.at("view_dir"), dir)) {
      double length = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
      const Point3& d = Viewports.list[0].view_direction;
      // The viewport gets the direction at length one, so (0, 0, 2) is expected as (0, 0, 1). A
      // zero vector, or one whose squares overflow, cannot be scaled, and z must then be 1.
      if (length > 0 && std::isfinite(length)) {
        EXPECT_NEAR(d.x, dir[0] / length, 1e-5);
        EXPECT_NEAR(d.y, dir[1] / length, 1e-5);
        EXPECT_NEAR(d.z, dir[2] / length, 1e-5);
      } else {
        EXPECT_EQ(d.z, 1.0);
      }
    }
    // Release 10 and later carry 3D points; the AC2.10 files are older.
    EXPECT_EQ(Drawing.header.AC1006Layout, e.version == "AC1006" || e.version == "AC1009");
    // Must come before the end of the pass, where the bytes the drawing was opened on are freed.
    CloseDrawing();
  }
  // Keeps the test from passing on an empty or badly cut manifest, where the loop would check
  // little or nothing. The refused count is exact, so adding or removing old drawings in the test
  // data means changing it.
  EXPECT_GT(opened, 300);
  EXPECT_EQ(refused, 64);
}

}  // namespace
