// A key that comes while a drawing is drawn stops the walk at the next
// entity that looks at the keyboard, at every level of inserts, and stays
// in the buffer for the command loop.
#include "pc/core/machine.h"
#include "pc/core/regs.h"
#include "tests/support/front_end.h"
#include "tests/walk/walk_fixture.h"

namespace walk_test {
namespace {

// Types Esc at the first safe point after the walk has drawn `after`
// vectors.
class KeyAfterVectors : public pc::FrontEnd {
 public:
  explicit KeyAfterVectors(size_t after) : after_(after) {}
  void Pump() override {
    if (!typed_ && Captured().size() >= after_) {
      typed_ = true;
      pc::TheMachine().PushKey(vexlo_test::kEscKey);
    }
  }
  void Idle() override {}

 private:
  size_t after_;
  bool typed_ = false;
};

// Lines, lines on a layer that is off, points (which do not look), and
// inserts of a block of two lines, in a row.
std::vector<uint8_t> Row(bool blocks) {
  DwgWriter w("AC1009");
  const int16_t off = w.AddLayer("OFF", -1);
  int pair = -1;
  if (blocks) {
    pair = w.BeginBlock("PAIR", {0, 0});
    w.Line({0, 0}, {0, 1});
    w.Line({0, 1}, {0, 2});
    w.EndBlock();
  }
  for (int i = 0; i < 12; ++i) {
    const double x = 10.0 * i;
    w.Line({x, 0}, {x + 5, 0});
    w.Line({x, 9}, {x + 5, 9}, {.layer = off});  // looks, draws nothing
    w.Point({x, 5});
    if (blocks) w.Insert(pair, {x, 3});
  }
  return w.Build();
}

TEST_F(Walk, AKeyStopsTheWalkAtTheNextEntityThatLooks) {
  struct Case {
    bool blocks;
    size_t key_after;  // vectors drawn when the key comes
    size_t drawn;      // vectors drawn when the walk has stopped
  };
  // Each step of the top level draws a line (then looks), passes a line on
  // a layer that is off (and looks), draws a point (and does not look), and
  // in the second drawing an insert of two lines (each looks, and so does
  // the copy). The front end types at the safe points of the looks.
  const Case cases[] = {{false, 0, 1}, {false, 1, 1}, {false, 2, 3},  {false, 5, 5},
                        {true, 0, 1},  {true, 1, 1},  {true, 2, 3},   {true, 3, 3},
                        {true, 4, 4},  {true, 6, 7},  {true, 100, 48}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "blocks " << c.blocks << ", key after " << c.key_after);
    pc::TheMachine().keys.clear();
    pc::TheMachine().front = std::make_unique<KeyAfterVectors>(c.key_after);
    const std::vector<Vec> v = Draw(Row(c.blocks));
    EXPECT_EQ(v.size(), c.drawn);
    if (c.drawn < 48) {
      ASSERT_EQ(pc::TheMachine().keys.size(), 1u) << "the key is left for the command loop";
      EXPECT_EQ(pc::TheMachine().keys.front(), vexlo_test::kEscKey);
    }
    CloseDrawing();
  }
  pc::TheMachine().keys.clear();
}

// A program that has taken the keyboard interrupt answers every look the
// walk makes, and its answer stops the walk.
TEST_F(Walk, AKeyboardServiceOfTheProgramsAnswersTheWalksLooks) {
  static pc::FarPtr bios = 0;
  static int looks = 0;
  looks = 0;
  bios = pc::GetVector(0x16);
  pc::SetVector(0x16, pc::RegisterRoutine([](pc::Regs& r, std::span<const uint16_t>) {
                  if (r.ah() != 0x01) return pc::CallFar(bios, r, {});
                  if (++looks < 4) return pc::CallFar(bios, r, {});
                  r.flags &= uint16_t(~pc::Regs::kZero);
                  r.ax = vexlo_test::kEscKey;
                }));
  const std::vector<Vec> v = Draw(Row(false));
  pc::SetVector(0x16, bios);
  EXPECT_EQ(looks, 4);
  EXPECT_EQ(v.size(), 3u) << "line, point, line: the fourth look, at the second line off, stops";
}

}  // namespace
}  // namespace walk_test
