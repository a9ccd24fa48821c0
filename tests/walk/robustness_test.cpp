// Broken drawings that once held the program or went past what its numbers
// can hold (found by fuzzing); each must draw what it can and end.
#include "pc/core/machine.h"
#include "tests/support/front_end.h"
#include "tests/walk/walk_fixture.h"

namespace walk_test {
namespace {

TEST_F(Walk, InsertsThatMultiplyWithoutEndStop) {
  DwgWriter w("AC1009");
  int inner = w.BeginBlock("I", {0, 0});
  for (int i = 0; i < 20; ++i) w.Circle({double(i), 0}, 100);
  w.EndBlock();
  int outer = w.BeginBlock("O", {0, 0});
  w.Insert(inner, {0, 0}, {},
           {.columns = vexlo_tools::DwgArray{30000, 1}, .rows = vexlo_tools::DwgArray{30000, 1}});
  w.EndBlock();
  w.Insert(outer, {0, 0}, {},
           {.columns = vexlo_tools::DwgArray{30000, 1}, .rows = vexlo_tools::DwgArray{30000, 1}});
  SetDrawingBudget(200'000, 1'000'000);
  auto v = Draw(w.Build());
  SetDrawingBudget(20'000'000, 50'000'000);
  EXPECT_GT(v.size(), 0u);
  EXPECT_LE(v.size(), 1'000'000u);
}

// Block S holds a line and an insert of itself as an array; the drawing
// inserts S once. Below the nesting limit every copy is drawn; at the limit
// the copies are not, and once cost nothing, so the array one level up ran
// through all its cells for every vector drawn above it.
std::vector<uint8_t> SelfInsertingArray(int16_t count) {
  DwgWriter w("AC1009");
  int s = w.BeginBlock("S", {0, 0});
  w.Line({0, 0}, {1, 1});
  w.Insert(s, {0, 0}, {},
           {.columns = vexlo_tools::DwgArray{count, 1}, .rows = vexlo_tools::DwgArray{count, 1}});
  w.EndBlock();
  w.Insert(s, {0, 0});
  return w.Build();
}

TEST_F(Walk, EveryCopyOfASelfInsertingArrayCostsTheBudget) {
  for (int16_t count : {int16_t(100), int16_t(32767)}) {
    SCOPED_TRACE(count);
    SetDrawingBudget(1'000'000, 50'000'000);
    const uint64_t before = vexloadi::Walk.records_walked;
    auto v = Draw(SelfInsertingArray(count));
    // The budget ran out: the records read and the copies made together
    // took all of it, and every walk of S (the first dive reaches the
    // nesting limit) drew its line.
    EXPECT_EQ(vexloadi::Walk.records_left, 0u);
    const uint64_t records = vexloadi::Walk.records_walked - before;
    EXPECT_LT(records, 1'000'000u);
    EXPECT_GE(v.size(), size_t(kMaxInsertNesting - 1));
    EXPECT_LE(v.size(), records);
  }
  SetDrawingBudget(20'000'000, 50'000'000);
}

// Types Esc at the thousandth look at the keyboard, then counts the looks.
TEST_F(Walk, AKeyStopsASelfInsertingArrayAtOnce) {
  for (int16_t count : {int16_t(100), int16_t(32767)}) {
    SCOPED_TRACE(count);
    auto front = std::make_unique<vexlo_test::FakeFrontEnd>();
    front->escape_at_pump = 1000;
    vexlo_test::FakeFrontEnd* keys = front.get();
    pc::TheMachine().front = std::move(front);
    const uint64_t before = vexloadi::Walk.records_walked;
    Draw(SelfInsertingArray(count));
    // Every level gives up at its next look at the keyboard.
    EXPECT_GE(keys->pumps, 1000);
    EXPECT_LE(keys->pumps, 1000 + 2 * kMaxInsertNesting);
    EXPECT_LT(vexloadi::Walk.records_walked - before, 10'000u);
    pc::TheMachine().keys.clear();
  }
}

TEST_F(Walk, AStoredViewAtTheEndOfTheRangeStillZooms) {
  DwgWriter w("AC1009");
  w.Line({0, 0}, {1, 1});
  w.SetView(1e300, 1e300, 0.0, 1.0);
  auto bytes = w.Build();
  ASSERT_TRUE(OpenDrawingFromMemory(bytes.data(), uint32_t(bytes.size()), 1));
  ZoomStoredView();  // a window of one dot at INT32_MAX must not overflow
  SUCCEED();
}

TEST_F(Walk, AMeshCountTheFileCannotHoldIsNotAllocated) {
  DwgWriter w("AC1009");
  std::vector<DwgPoint> points;
  for (int j = 0; j < 4; ++j) points.push_back({double(j), 0});
  w.Mesh(1, 4, points, true, false);
  w.Line({0, 0}, {5, 5});
  auto bytes = w.Build();
  // The mesh's N (the second count of its polyline record) made 30000.
  bool patched = false;
  for (size_t i = 0; i + 3 < bytes.size() && !patched; ++i) {
    if (bytes[i] == 19 && bytes[i + 1] == 0x80) {  // a polyline record, vertices follow
      size_t length = bytes[i + 2] | (bytes[i + 3] << 8);
      for (size_t k = i + 8; k + 3 < i + length; ++k) {
        if (bytes[k] == 1 && bytes[k + 1] == 0 && bytes[k + 2] == 4 && bytes[k + 3] == 0) {
          bytes[k + 2] = 0x30;
          bytes[k + 3] = 0x75;
          patched = true;
          break;
        }
      }
    }
  }
  ASSERT_TRUE(patched);
  auto v = Draw(bytes);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0], (Vec{0, 0, 5, 5, 7}));
}

}  // namespace
}  // namespace walk_test
