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
  w.Insert(inner, {0, 0}, {}, {.columns = vexlo_tools::DwgArray{30000, 1}, .rows = vexlo_tools::DwgArray{30000, 1}});
  w.EndBlock();
  w.Insert(outer, {0, 0}, {}, {.columns = vexlo_tools::DwgArray{30000, 1}, .rows = vexlo_tools::DwgArray{30000, 1}});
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

}  // namespace
}  // namespace walk_test
