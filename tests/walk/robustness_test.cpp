// Broken drawings that once held the program or went past what its numbers
// can hold (found by fuzzing); each must draw what it can and end.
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
