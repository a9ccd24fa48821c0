// The generated drawing of the benchmarks holds exactly the entities asked
// for, every record sound.
#include "tools/lib/generated_drawing.h"

#include <gtest/gtest.h>

#include "tests/dwg_writer/record_walk.h"

namespace {

using dwg_test::I32At;

TEST(GeneratedDrawing, HoldsExactlyTheEntitiesAskedFor) {
  // Counts that end a cell early, after a text and after an insert.
  for (int64_t count : {0, 1, 4, 19, 1001}) {
    SCOPED_TRACE(count);
    const std::vector<uint8_t> f = vexlo_tools::BuildGeneratedDrawing(count);
    const dwg_test::Walk entities = dwg_test::WalkRecords(
        f, uint32_t(I32At(f, 0x14)), uint32_t(I32At(f, 0x18)), dwg_test::FormatOfFile(f), true);
    ASSERT_TRUE(entities.clean) << entities.problem;
    EXPECT_EQ(int64_t(entities.records.size()), count);
    for (const dwg_test::ParsedRecord& r : entities.records) EXPECT_TRUE(r.check_ok) << r.offset;
  }
}

}  // namespace
