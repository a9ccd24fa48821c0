// Broken packets and far addresses that map to nothing: ignored, never
// followed, never a crash.
#include "tests/adi/adi_fixture.h"

namespace adi_test {
namespace {

// A segment below every data segment of the machine: it maps to nothing.
constexpr int16_t kNowhere = 0x0042;

class AdiBadInput : public AdiTest {
 protected:
  void SetUp() override {
    Boot("320x200");
    Initialise(0x8077);
    Fill(0, 0, 319, 15, -12);
    Vector(0, 0, 255, 127, 3);
  }
};

TEST_F(AdiBadInput, PacketShorterThanItsLayoutIsIgnored) {
  std::vector<uint8_t> before = Dots();
  Send({5, 0, 0, 100, 100, 1, 2, 0}, 14);
  Send({27, 0, 0, 50, 50, 1}, 10);
  Send({32, 0, 0, 50, 50, 1, 2, 0}, 15);
  Send({3, 0, 0}, 4);
  pc::FarPtr s = pc::FarAddress("text");
  Send({31, 0, 1, 0, 0, Offset(s), Segment(s), 1, 2}, 16);
  pc::FarPtr shape = pc::FarAddress(arrow_.data());
  Send({33, 50, 50, Offset(shape), Segment(shape)}, 8);
  Send({19}, 2);
  Send({}, 0);
  Send({5}, 1);
  EXPECT_EQ(Dots(), before);

  // Nothing is answered into a short packet either.
  Words size = Send({28, 0, 0, 9, 9, -1, -1}, 12);
  EXPECT_EQ(size[5], -1);
  std::vector<uint8_t> record(58, 0xAB);
  record[0] = 1;
  record[1] = 0;
  const uint16_t stack[3] = {pc::FarOffset(pc::FarAddress(record.data())),
                             pc::FarSegment(pc::FarAddress(record.data())), 54};
  pc::CallFar(handler_, stack);
  EXPECT_EQ(WordAt(record, 8), int16_t(0xABAB));
}

TEST_F(AdiBadInput, FarAddressesThatMapToNothingAreNotFollowed) {
  std::vector<uint8_t> before = Dots();
  Send({31, 0, 1, 0, 0, 0, kNowhere, 1, 2});
  Send({31, 0, 1, 0, 0, 0, 0, 1, 2});
  Send({33, 50, 50, 0, kNowhere});
  Send({33, 50, 50, 0, 0});
  EXPECT_EQ(Dots(), before);
  // The packet itself nowhere.
  const uint16_t stack[3] = {0x10, uint16_t(kNowhere), 16};
  pc::CallFar(handler_, stack);
  const uint16_t too_few[2] = {0, 0};
  pc::CallFar(handler_, too_few);
  // A save buffer nowhere: the driver keeps the area itself.
  Words save = Send({29, 0, 0, 9, 9, 0, kNowhere, 100, 0, 0, 0, 0});
  EXPECT_NE(save[9], 0);
  Fill(0, 0, 9, 9, 5);
  save[0] = 30;
  Send(save);
  EXPECT_EQ(Dots(), before);
  // Restoring from a buffer nowhere changes nothing.
  Fill(0, 0, 9, 9, 5);
  std::vector<uint8_t> filled = Dots();
  Send({30, 0, 0, 9, 9, 0, kNowhere, 100, 0, 0, 0, 0});
  EXPECT_EQ(Dots(), filled);
}

TEST_F(AdiBadInput, UnknownOpcodesAndLongLengthsAreHarmless) {
  std::vector<uint8_t> before = Dots();
  Send({99, 1, 2, 3, 4});
  Send({-3, 1, 2, 3});
  EXPECT_EQ(Dots(), before);
  // A length beyond any layout: only the layout is read.
  Words packet(29, 0);
  packet = {5, 10, 10, 20, 10, 6, 2, 0};
  packet.resize(29, 0);
  Send(packet, 65535);
  EXPECT_EQ(Dot(15, 143 - 10), 6);
}

TEST_F(AdiBadInput, DriverWithoutInterfaceFunctionsIgnoresThem) {
  Boot("320x200", "noaui");
  Initialise();
  Fill(0, 0, 50, 50, 1);
  pc::FarPtr s = pc::FarAddress("text");
  Send({31, 0, 1, 0, 0, Offset(s), Segment(s), 1, 2});
  EXPECT_EQ(Dots(), std::vector<uint8_t>(320 * 200, 0));
  Vector(0, 0, 10, 0, 2);
  EXPECT_EQ(Dot(5, 143), 2);
}

}  // namespace
}  // namespace adi_test
