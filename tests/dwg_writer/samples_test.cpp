/*
 * Checks the sample drawings in two ways: byte for byte against the committed copies, and record
 * by record through WalkRecords. The second test takes section offsets and table counts from each
 * file's header, walks the entities and the blocks, then holds the records' references against
 * those counts.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/dwg_writer/record_walk.h"
#include "tests/support/test_support.h"
#include "tools/lib/sample_drawings.h"

namespace {

using dwg_test::I16At;
using dwg_test::I32At;

// The committed samples must be what make_samples writes today.
TEST(Samples, CommittedSamplesAreWhatTheWriterMakes) {
  vexlo_test::TempDir dir;
  std::string error;
  ASSERT_TRUE(vexlo_tools::WriteSampleDrawings(dir.path(), error)) << error;
  for (const char* name : {"PLAN.DWG", "PART.DWG", "MODEL.DWG"}) {
    SCOPED_TRACE(name);
    const std::string committed = std::string(VEXLO_SOURCE_DIR) + "/samples/" + name;
    ASSERT_TRUE(vexlo_test::FileExists(committed));
    const std::string made = vexlo_test::ReadFile(dir.File(name));
    EXPECT_LT(made.size(), 100u * 1024);
    // Compared with == inside EXPECT_TRUE, so a mismatch prints the hint and not two whole binary
    // files.
    EXPECT_TRUE(made == vexlo_test::ReadFile(committed))
        << "regenerate with: build/tools/make_samples samples";
  }
}

// Every record of every sample is sound and names layers and blocks that exist.
TEST(Samples, EveryRecordIsSoundAndRefersToWhatExists) {
  for (const vexlo_tools::SampleDrawing& sample : vexlo_tools::BuildSampleDrawings()) {
    SCOPED_TRACE(sample.name);
    const std::vector<uint8_t>& f = sample.bytes;
    const dwg_test::WalkFormat format = dwg_test::FormatOfFile(f);
    const uint32_t block_start = I32At(f, 0x1C);
    const dwg_test::Walk entities =
        dwg_test::WalkRecords(f, I32At(f, 0x14), I32At(f, 0x18), format, true);
    ASSERT_TRUE(entities.clean) << entities.problem;
    // Only the low 24 bits of the word at 0x20 count as the size, so 0x40000123 means 0x123 bytes.
    // Jumps are not followed here; the walk goes straight through by record length.
    const dwg_test::Walk blocks = dwg_test::WalkRecords(
        f, block_start, block_start + (I32At(f, 0x20) & 0xFFFFFF), format, false);
    ASSERT_TRUE(blocks.clean) << blocks.problem;
    const int layers = I16At(f, 0x38), block_count = I16At(f, 0x2E);
    std::set<int> types;
    for (const dwg_test::Walk* walk : {&entities, &blocks}) {
      for (const dwg_test::ParsedRecord& r : walk->records) {
        types.insert(r.type);
        EXPECT_TRUE(r.known) << r.type;
        // A jump keeps its target where others keep their layer.
        if (r.type != 18) {
          EXPECT_LT(r.layer, layers) << "at " << r.offset;
        }
        if (r.type == 14 || r.type == 23) {
          // For both types the first decoded integer is the word that opens the type's own data,
          // used here as a block index.
          EXPECT_LT(r.integers.at(0), block_count);
        }
      }
    }
    EXPECT_GE(types.size(), 8u);
  }
}

}  // namespace
