// Saving and restoring screen areas, and the driver's own pointer: neither
// may leave a trace in the picture.
#include "tests/adi/adi_fixture.h"

namespace adi_test {
namespace {

class AdiScreen : public AdiTest {
 protected:
  void Start(const std::string& mode = "320x200", const std::string& answer = "") {
    Boot(mode, answer);
    Initialise(0x8077);
    // The picture goes through packets, so it can only be drawn after Initialise.
    Picture();
  }
  void Picture() {
    Fill(0, 0, 319, 15, -12);
    Text(" ESC  FILES  OPTIONS ", 0, 0, -12, -13);
    // Vectors count y upward from the bottom of the graphics area: in 320x200 screen y is 143 - y.
    // Fill and Text count from the top of the screen.
    for (int i = 0; i < 30; ++i) Vector(i * 8, 0, 255 - i * 5, 127, 1 + i * 8);
    Fill(60, 60, 90, 80, 7);
  }
  // Draws over the area the way a dialog does.
  void Scribble() {
    // All of this stays inside the areas the tests save and then compare with the whole screen; a
    // dot drawn outside would not come back.
    Fill(10, 10, 200, 120, -15);
    Send({32, 10, 10, 200, 120, -18, 2, 0});
    Text("DIALOG", 3, 2, -15, -16);
  }
  int32_t SaveSize(int x1, int y1, int x2, int y2) {
    Words p = Send({28, int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2), 0, 0});
    // The size comes in two signed words, low one first. Without the uint16_t casts a low word
    // above 0x7FFF would spread its sign: 40000 is stored as -25536.
    return int32_t(uint16_t(p[5]) | uint32_t(uint16_t(p[6])) << 16);
  }
  Words SavePacket(int x1, int y1, int x2, int y2, void* buffer, int32_t size) {
    pc::FarPtr b = pc::FarAddress(buffer);
    // Words 5 and 6 are the buffer's offset and segment, 7 and 8 its size, low word first. Word 9
    // is where the driver answers whether it holds the area itself, so Restore needs the packet
    // Send returned, not this one.
    return {29,         int16_t(x1),   int16_t(y1),         int16_t(x2), int16_t(y2), Offset(b),
            Segment(b), int16_t(size), int16_t(size >> 16), 0,           0,           0};
  }
  // The restore packet is the save packet sent again as 30.
  Words Restore(Words packet) {
    packet[0] = 30;
    return Send(packet);
  }
};

TEST_F(AdiScreen, SaveIntoTheProgramsBufferAndRestore) {
  Start();
  std::vector<uint8_t> picture = Dots();
  int32_t size = SaveSize(10, 10, 200, 120);
  // One byte a dot with both corners included: 200 - 10 + 1 = 191 by 120 - 10 + 1 = 111.
  ASSERT_EQ(size, 191 * 111);
  std::vector<uint8_t> buffer(size_t(size), 0xEE);
  Words saved = Send(SavePacket(10, 10, 200, 120, buffer.data(), size));
  EXPECT_EQ(saved[9], 0) << "the driver holds nothing itself";
  EXPECT_EQ(buffer[0], Dot(10, 10));
  EXPECT_EQ(buffer[size_t(size) - 1], Dot(200, 120));
  Scribble();
  // Makes sure there was something to restore; otherwise the last check would pass without a
  // restore.
  EXPECT_NE(Dots(), picture);
  Restore(saved);
  EXPECT_EQ(Dots(), picture);
}

TEST_F(AdiScreen, WithoutABufferTheDriverKeepsTheArea) {
  Start();
  std::vector<uint8_t> picture = Dots();
  Words saved = Send(SavePacket(10, 10, 200, 120, nullptr, 0));
  EXPECT_NE(saved[9], 0) << "the flag word says the driver holds the area";
  Scribble();
  Words restored = Restore(saved);
  EXPECT_EQ(Dots(), picture);
  EXPECT_EQ(restored[9], 0);
}

TEST_F(AdiScreen, AreasTheProgramCannotHoldAreKeptByTheDriver) {
  struct Case {
    const char* what;
    const char* mode;
    const char* answer;
    int x2, y2;
    int32_t given;  // buffer size in the packet, -1: as answered
  };
  // 400 * 300 = 120000 bytes is answered with size 0, so no buffer is passed. The other two pass a
  // buffer that the driver must decline: one although saving is switched off, one with 100 bytes
  // for an area of 201 * 121 = 24321.
  const Case cases[] = {
      // 64 KiB or more does not fit a buffer with a 16-bit size.
      {"large area", "640x480", "", 399, 299, -1},
      {"no save buffers", "320x200", "nosave", 200, 120, 201 * 121},
      {"buffer too small", "320x200", "", 200, 120, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(c.mode, c.answer);
    std::vector<uint8_t> picture = Dots();
    int32_t answered = SaveSize(0, 0, c.x2, c.y2);
    int32_t given = c.given < 0 ? answered : c.given;
    // The extra byte keeps the vector from being empty when the size is 0 and stands guard behind
    // the end otherwise.
    std::vector<uint8_t> buffer(size_t(given) + 1, 0xEE);
    if (c.given < 0 || std::string(c.answer) == "nosave") {
      EXPECT_EQ(answered, 0);
    }
    Words saved = Send(SavePacket(0, 0, c.x2, c.y2, given > 0 ? buffer.data() : nullptr, given));
    EXPECT_NE(saved[9], 0);
    EXPECT_EQ(buffer, std::vector<uint8_t>(size_t(given) + 1, 0xEE)) << "written past its size";
    Scribble();
    Restore(saved);
    EXPECT_EQ(Dots(), picture);
  }
}

TEST_F(AdiScreen, AreaReachingOffTheScreenIsCutToIt) {
  Start();
  // Cut to 0..5 both ways, 6 * 6 = 36 dots, whichever corner comes first. An area wholly to the
  // right of the 320 columns has size 0.
  EXPECT_EQ(SaveSize(-10, -10, 5, 5), 36);
  EXPECT_EQ(SaveSize(5, 5, -10, -10), 36);
  EXPECT_EQ(SaveSize(400, 0, 500, 10), 0);
  std::vector<uint8_t> picture = Dots();
  std::vector<uint8_t> buffer(36);
  Words saved = Send(SavePacket(5, 5, -10, -10, buffer.data(), 36));
  Fill(0, 0, 5, 5, 3);
  Restore(saved);
  EXPECT_EQ(Dots(), picture);
}

TEST_F(AdiScreen, PointerShownAndHiddenLeavesThePictureIntact) {
  Start();
  std::vector<uint8_t> picture = Dots();
  ShowPointer(100, 50);
  // The arrow inverts the dots it covers: the tip, then two dots a row down.
  EXPECT_EQ(Dot(100, 50), uint8_t(picture[50 * 320 + 100] ^ 0xFF));
  EXPECT_EQ(Dot(101, 50), picture[50 * 320 + 101]);
  EXPECT_EQ(Dot(101, 51), uint8_t(picture[51 * 320 + 101] ^ 0xFF));
  EXPECT_EQ(Dot(99, 50), picture[50 * 320 + 99]);
  // Since the arrow is drawn by inverting, drawing it a second time without care would wipe it
  // out.
  ShowPointer(100, 50);  // again in the same place: no change
  EXPECT_EQ(Dot(100, 50), uint8_t(picture[50 * 320 + 100] ^ 0xFF));
  HidePointer();
  EXPECT_EQ(Dots(), picture);
  // Hiding a hidden pointer must not invert the dots again.
  HidePointer();
  EXPECT_EQ(Dots(), picture);
}

TEST_F(AdiScreen, MovedPointerLeavesNothingBehind) {
  Start();
  std::vector<uint8_t> picture = Dots();
  // The places include ones where the arrow is cut by the right and bottom edges, has its tip off
  // the screen, or lies over the menu bar.
  for (auto [x, y] : {std::pair{100, 50}, {108, 55}, {315, 195}, {-5, -5}, {0, 199}, {30, 3}}) {
    ShowPointer(x, y);
  }
  HidePointer();
  EXPECT_EQ(Dots(), picture);
}

TEST_F(AdiScreen, DrawingUnderThePointerLeavesNoPointerDots) {
  auto draw = [&] {
    Vector(0, 80, 255, 80, 3);  // across the pointer at screen y 63
    Fill(95, 45, 110, 58, 2);
    Text("Hi", 12, 3, -15, -16);  // screen x 96..111, y 48..63
    // Inverting the same line twice cancels out; the third line stays inverted and runs along row
    // 50 through the tip of the pointer.
    Send({32, 90, 40, 130, 70, -1, 2, 0});
    Send({32, 90, 40, 130, 70, -1, 2, 0});
    Send({32, 90, 50, 130, 50, -1, 2, 0});
  };
  Start();
  draw();
  std::vector<uint8_t> without = Dots();

  // A fresh machine with the same picture, so the pointer is the only difference between the two
  // runs.
  Start();
  ShowPointer(100, 50);
  draw();
  // The pointer stays on top of what was drawn.
  EXPECT_EQ(Dot(100, 50), uint8_t(without[50 * 320 + 100] ^ 0xFF));
  HidePointer();
  EXPECT_EQ(Dots(), without);
}

TEST_F(AdiScreen, SavedAreaNeverHoldsThePointer) {
  Start();
  std::vector<uint8_t> picture = Dots();
  ShowPointer(50, 40);
  std::vector<uint8_t> buffer(size_t(SaveSize(40, 30, 90, 70)));
  Words with_buffer = Send(SavePacket(40, 30, 90, 70, buffer.data(), int32_t(buffer.size())));
  // This area starts at x 100, right of the first one, which ends at 90, so the order of the two
  // restores does not matter.
  Words own = Send(SavePacket(100, 30, 150, 70, nullptr, 0));  // replaces nothing of the first
  Scribble();
  Restore(own);
  Restore(with_buffer);
  ShowPointer(52, 41);
  HidePointer();
  // Only the first area is compared, as Scribble also drew outside both saved areas.
  for (int y = 30; y <= 70; ++y)
    for (int x = 40; x <= 90; ++x)
      ASSERT_EQ(Dot(x, y), picture[size_t(y) * 320 + size_t(x)]) << x << "," << y;
  // The tip at (50, 40) is 10 dots right and 10 down in an area 51 dots wide.
  EXPECT_EQ(buffer[10 * 51 + 10], picture[40 * 320 + 50])
      << "the buffer holds the picture under the tip";
}

TEST_F(AdiScreen, ClearWithThePointerShown) {
  Start();
  ShowPointer(100, 50);
  Send({3, 0, 0});
  // The cleared dot is 0, so the tip inverts it to a value other than 0.
  EXPECT_NE(Dot(100, 50), 0) << "the pointer is still shown";
  HidePointer();
  // The graphics area is clear (x 0..255, screen y 16..143); the menu bar
  // on the status row stays.
  int left = 0;
  for (int y = 16; y <= 143; ++y)
    for (int x = 0; x <= 255; ++x) left += Dot(x, y) != 0;
  EXPECT_EQ(left, 0);
  EXPECT_NE(Dot(2, 2), 0);
}

TEST_F(AdiScreen, DriverWithoutAPointerIgnoresItsPackets) {
  Start("320x200", "nopointer");
  std::vector<uint8_t> picture = Dots();
  ShowPointer(100, 50);
  EXPECT_EQ(Dots(), picture);
}

}  // namespace
}  // namespace adi_test
