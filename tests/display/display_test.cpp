// The display client against the machine's ADI driver: the packets it sends
// byte for byte, the start-up failures, and VEXLOADI.PRM inside AutoCAD.
#include "vexloadi/devices/display.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/clip.h"
#include "pc/core/memory.h"
#include "tests/display/machine_fixture.h"
#include "vexloadi/startup/program_state.h"
#include "vexloadi/startup/settings.h"
#include "vexloadi/startup/startup.h"
#include "vexloadi/viewer/viewer_state.h"

using namespace vexloadi;

namespace {

using display_test::ExitCodeOf;
using display_test::MachineOptions;
using display_test::Packet;
using display_test::WithAnswer;
using display_test::WithFreeMemory;
using display_test::WithVector;
using testing::ElementsAre;

// Checks the display client by the packets it sends to the ADI driver, written as lists of words
// that begin with the operation: 1 starts the driver, 2 ends it, 18 and 19 switch to text and
// graphics, 3 clears, 5 draws a line, 27 fills a box, and 28 to 30 query, save and restore an
// area. InitDisplay fills Display.kinit from the driver or, inside AutoCAD, from VEXLOADI.PRM, and
// later calls take the screen's size and abilities from it. TakePackets empties the log, so each
// take shows what was sent since the one before.
constexpr int kConfig = 0x8077;

// The 58 bytes of a record for VEXLOADI.PRM.
std::string RecordBytes(const Kinit& kinit) {
  return std::string(reinterpret_cast<const char*>(&kinit), sizeof kinit);
}

// A record as PRMSET would have saved it from a 640 x 350 driver.
Kinit SavedRecord() {
  Kinit kinit;
  kinit.pfunc = 1;
  kinit.pconfig = int16_t(0x8027);
  kinit.pintlev = 6;
  // pixdots and piydots are the highest coordinates, one less than the resolution: 639 for 640 and
  // 349 for 350. The text grid agrees with them, as 80 x 8 = 640 and 25 x 14 = 350.
  kinit.pixdots = 639;
  kinit.piydots = 349;
  kinit.pixwid = 4;
  kinit.pixhgt = 3;
  kinit.pefmodes = 0x10 | 0x20;
  kinit.pnuxchars = 80;
  kinit.pnuychars = 25;
  kinit.pnuxbpc = 8;
  kinit.pnuybpc = 14;
  return kinit;
}

class DisplayTest : public display_test::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ResetProgram();
  }

  static void ResetProgram() {
    ResetProgramState();
    // Viewport 0 covers a 640 x 350 screen and is the rectangle that DrawLine clips against in the
    // tests below.
    Viewports.list[0].x1 = 639;
    Viewports.list[0].y1 = 349;
    Viewports.current_index = 0;
  }

  // Initialises the driver and forgets the packets that took.
  void StartDisplay() {
    // -1 means that InitDisplay returned without ending the program; otherwise the screen text
    // shows why. A failing ASSERT leaves this helper and not the test that called it.
    ASSERT_EQ(ExitCodeOf([] { InitDisplay(0x7A, kConfig); }), -1) << Screen();
    TakePackets();
  }

  void WritePrm(const std::string& bytes) { program_dir_.Write("VEXLOADI.PRM", bytes); }
};

TEST_F(DisplayTest, InitialisesWithTheWholeRecord) {
  // The 58 bytes go out as 29 words: operation 1, a zero, the configuration, the 6 of pintlev, and
  // zeros. The driver's answer comes back in the same record, which is why pixdots and pnuybpc are
  // above 0 afterwards.
  InitDisplay(0x7A, kConfig);
  EXPECT_THAT(TakePackets(), ElementsAre(Packet({1, 0, kConfig, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                 0, 0, 0,       0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})));
  EXPECT_GT(Display.kinit.pixdots, 0);
  EXPECT_GT(Display.kinit.pnuybpc, 0);
  EXPECT_NE(Display.kinit.pefmodes & kAdiUserInterface, 0);
  EXPECT_TRUE(Display.GraphicsActive);
  EXPECT_EQ(Display.AcadTopRows, 0);
  EXPECT_EQ(Display.LineOutput, &DrawLine);
  EXPECT_TRUE(DisplayStarted());
}

TEST_F(DisplayTest, OlderDriverGetsTheRecordWithoutYbias) {
  Boot(WithAnswer("ax1"));
  // ybias is the last word of the record. Setting it beforehand shows in two ways that an older
  // driver is not given it: 0x1234 is missing from the packet, and it still stands after the call.
  Display.kinit.ybias = 0x1234;
  InitDisplay(0x7A, 0x8074);
  // 28 words: the record up to ybias.
  EXPECT_THAT(TakePackets(), ElementsAre(Packet({1, 0, 0x8074, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                 0, 0, 0,      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})));
  EXPECT_EQ(Display.kinit.ybias, 0x1234);
  EXPECT_GT(Display.kinit.pixdots, 0);
}

struct FailureCase {
  const char* what;
  MachineOptions machine;
  uint16_t vector;
  std::vector<std::string> messages;
};

TEST_F(DisplayTest, StartFailuresEndTheProgramWithTheirMessage) {
  // 0x17A lies beyond the 256 interrupts. The default machine has a driver at 0x7A, so cutting the
  // number to a byte would find that one and hide the error.
  const FailureCase cases[] = {
      {"no driver", WithVector("none"), 0x7A, {"ADI display driver not found at interrupt 0x7A"}},
      {"no such interrupt", {}, 0x17A, {"ADI display driver not found at interrupt 0x17A"}},
      {"driver refuses", WithAnswer("fail"), 0x7A, {"Unsuccessful ADI initialization"}},
      {"no packet interface",
       WithAnswer("nopacket"),
       0x7A,
       {"Your ADI driver does not support the packet interface.",
        "Contact the graphics card manufacturer and request for a newer driver."}},
      {"no user interface functions",
       WithAnswer("noaui"),
       0x7A,
       {"ADI driver doesn't support AUI"}},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Machine and program state are both renewed, since the failure before this one stopped
    // InitDisplay partway.
    Boot(c.machine);
    ResetProgram();
    EXPECT_EQ(ExitCodeOf([&] { InitDisplay(c.vector, kConfig); }), 1);
    const std::string screen = Screen();
    for (const std::string& message : c.messages)
      EXPECT_NE(screen.find(message), std::string::npos) << screen;
  }
}

TEST_F(DisplayTest, DriverWithoutUserInterfaceIsPutBackIntoTextMode) {
  Boot(WithAnswer("noaui"));
  EXPECT_EQ(ExitCodeOf([] { InitDisplay(0x7A, kConfig); }), 1);
  // Whether the driver has the user interface functions is known after it has been initialised, so
  // the failure follows operation 1. Operation 18 must come next, or the message would meet a
  // graphics screen. Operation 2 is not sent.
  EXPECT_THAT(TakeOpcodes(), ElementsAre(1, 18));
}

TEST_F(DisplayTest, ClearGraphicsClearsTheWholeScreen) {
  StartDisplay();
  ClearGraphics();
  GoText();
  GoGraphics();
  GoGraphics();
  // By call: the clear; text mode; graphics mode with a clear; and a clear alone, because the
  // second GoGraphics finds graphics already on.
  EXPECT_THAT(TakePackets(), ElementsAre(Packet({3, 0, 0}), Packet({18}), Packet({19, 0}),
                                         Packet({3, 0, 0}), Packet({3, 0, 0})));
  EXPECT_TRUE(Display.GraphicsActive);
}

TEST_F(DisplayTest, InsideAutoCadTheParameterFileStandsInForInitialisation) {
  struct Case {
    int16_t ybias;
    int bottom;  // where every clear after the first ends
  };
  // Without ybias: two character rows, the graphics area less AutoCAD's
  // row, and one dot more.
  for (const Case c : {Case{0, 28 + (349 - 14) + 1}, Case{400, 400}}) {
    SCOPED_TRACE(c.ybias);
    Boot(MachineOptions{});
    ResetProgram();
    Kinit saved = SavedRecord();
    saved.ybias = c.ybias;
    WritePrm(RecordBytes(saved));
    // The file and this switch must be in place before InitDisplay, which then reads the record
    // and does not send operation 1. The packets are those of a change to graphics and a clear.
    Startup.AcadMode = true;
    InitDisplay(0x7A, kConfig);
    EXPECT_THAT(TakePackets(), ElementsAre(Packet({19, 0}), Packet({3, 0, 0})));
    EXPECT_EQ(Display.AcadTopRows, 1);
    EXPECT_EQ(Display.kinit.piydots, 349 - 14);
    EXPECT_TRUE(Display.GraphicsActive);

    ClearGraphics();
    // This clear is a box that leaves out the top two rows of 14 dots, so it starts at 28. With
    // ybias 0 it ends at 28 + 335 + 1 = 364; a ybias other than 0 is itself the end, here 400.
    EXPECT_THAT(TakePackets(), ElementsAre(Packet({27, 0, 28, 639, c.bottom, 0})));
    // AutoCAD keeps its driver.
    TermDisplay();
    // Text mode alone: outside AutoCAD operation 2 would follow and end the driver.
    EXPECT_THAT(TakePackets(), ElementsAre(Packet({18})));
  }
}

TEST_F(DisplayTest, InsideAutoCadWithoutParameterFileAsksForPrmset) {
  // No parameter file is written in this test, so there is nothing to take the screen's size from.
  // The program must then end before it sends the driver a single packet.
  Startup.AcadMode = true;
  EXPECT_EQ(ExitCodeOf([] { InitDisplay(0x7A, kConfig); }), 1);
  const std::string screen = Screen();
  EXPECT_NE(screen.find("You must run PRMSET.EXE once before using Vexlo! inside AutoCAD."),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("press a key."), std::string::npos) << screen;
  EXPECT_THAT(TakePackets(), ElementsAre());
}

// A screen of cells of 8 x 16 dots, and another.
Kinit UsableKinit(int16_t pattern) {
  Kinit k;
  // memset stores the low byte of pattern in every byte, so that a byte tells which record it came
  // from. The fields set after it are the ones that make the record pass ReadKinit.
  std::memset(static_cast<void*>(&k), pattern, sizeof k);
  k.pixdots = 959;
  k.piydots = 703;
  k.pnuxbpc = 8;
  k.pnuybpc = 16;
  k.pixwid = k.pixhgt = 1;
  return k;
}

std::string BytesOf(const Kinit& k) {
  return std::string(reinterpret_cast<const char*>(&k), sizeof k);
}

TEST_F(DisplayTest, ParameterFileOfAnotherSizeFillsWhatItHolds) {
  const std::string in_file = BytesOf(UsableKinit(0x11));
  const std::string before = BytesOf(UsableKinit(0x22));
  // One file is shorter than the 58-byte record and one is longer. The short one replaces bytes 0
  // to 19 and leaves 20 to 57 as they were; in the long one bytes 58 to 69 are 0xFF and must not
  // be stored. Both records have the same usable screen fields, so any mixture of them passes the
  // check.
  for (size_t file_size : {size_t(20), size_t(70)}) {
    SCOPED_TRACE(file_size);
    ResetProgram();
    WritePrm((in_file + std::string(20, '\xFF')).substr(0, file_size));
    std::memcpy(static_cast<void*>(&Display.kinit), before.data(), sizeof Display.kinit);
    ReadKinit();
    const std::string record = BytesOf(Display.kinit);
    for (size_t i = 0; i < sizeof(Kinit); ++i) {
      ASSERT_EQ(record[i], i < file_size ? in_file[i] : before[i]) << "byte " << i;
    }
    // Nothing beyond the record is read: the state after it is untouched.
    EXPECT_FALSE(Display.GraphicsActive);
    EXPECT_EQ(Display.AcadTopRows, 0);
  }
}

// A character cell of no dots divided by zero at the first view; every
// field the screen is laid out by is held to what a display mode may be.
TEST_F(DisplayTest, AParameterFileOfNoUsableScreenEndsTheProgram) {
  struct Case {
    const char* what;
    void (*spoil)(Kinit&);
  };
  const Case cases[] = {
      {"no cell width (offset 44)", [](Kinit& k) { k.pnuxbpc = 0; }},
      {"no cell height (offset 46)", [](Kinit& k) { k.pnuybpc = 0; }},
      {"a negative cell", [](Kinit& k) { k.pnuybpc = -16; }},
      {"no graphics area", [](Kinit& k) { k.pixdots = 0; }},
      {"no dot shape", [](Kinit& k) { k.pixhgt = 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetProgram();
    // Each case starts from a record that would pass and spoils one field, so the refusal can be
    // put down to that field.
    Kinit k = UsableKinit(0);
    c.spoil(k);
    WritePrm(BytesOf(k));
    EXPECT_EQ(ExitCodeOf([] { ReadKinit(); }), 1);
    EXPECT_NE(Screen().find("VEXLOADI.PRM holds no screen that Vexlo! can use: run PRMSET.EXE"),
              std::string::npos)
        << Screen();
  }
}

TEST_F(DisplayTest, TermDisplayEndsTheDriverOnlyWhenStarted) {
  // Before a start there is no driver to end, so nothing may be sent. After one, text mode has to
  // come before the end of the driver.
  TermDisplay();
  EXPECT_THAT(TakePackets(), ElementsAre());
  StartDisplay();
  TermDisplay();
  EXPECT_THAT(TakePackets(), ElementsAre(Packet({18}), Packet({2})));
  EXPECT_FALSE(Display.GraphicsActive);
}

TEST_F(DisplayTest, DrawLineSendsOnlyWhatIsInsideTheCurrentViewport) {
  StartDisplay();
  struct Case {
    const char* what;
    int32_t line[4];
    int16_t colour;
    std::vector<std::string> packets;
  };
  // The viewport is 0 to 639 by 0 to 349. The line from (-100, 300) to (100, 500) has slope 1 and
  // is at y 400 when it reaches x 0, so it misses although its bounding box overlaps the viewport.
  // The last case needs clipping before the cut to 16 bits, where 100000 would turn into -31072.
  const Case cases[] = {
      {"wholly left", {-10, 5, -1, 300}, 7, {}},
      {"wholly right", {650, 100, 700, 200}, 7, {}},
      {"across, ends swapped", {700, 10, -100, 10}, 7, {Packet({5, 0, 10, 639, 10, 7, 2, 0})}},
      {"through the corner, inverted",
       {-10, -10, 10, 10},
       -1,
       {Packet({5, 0, 0, 10, 10, -1, 2, 0})}},
      {"misses the corner", {-100, 300, 100, 500}, 7, {}},
      {"far outside 16 bits",
       {-100000, 100, 100000, 100},
       3,
       {Packet({5, 0, 100, 639, 100, 3, 2, 0})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawLine(c.line[0], c.line[1], c.line[2], c.line[3], c.colour);
    EXPECT_EQ(TakePackets(), c.packets);
  }

  // The rectangle follows the viewport that is current now.
  Viewports.list[1].x0 = 100;
  Viewports.list[1].y0 = 100;
  Viewports.list[1].x1 = 200;
  Viewports.list[1].y1 = 200;
  Viewports.current_index = 1;
  // Goes through LineOutput, which InitDisplay pointed at DrawLine. x is cut from 0 to 300 down to
  // 100 to 200, and the viewport's corner is not added to the coordinates.
  Display.LineOutput(0, 150, 300, 150, 2);
  EXPECT_THAT(TakePackets(), ElementsAre(Packet({5, 100, 150, 200, 150, 2, 2, 0})));
}

TEST_F(DisplayTest, InterfacePacketsByteForByte) {
  StartDisplay();
  // The packet carries the address of the text and not its letters, so the array is static and the
  // same far address can be worked out for the comparison.
  static const char kText[] = "File";
  FillBox(1, 2, 300, 400, -15);
  // Frame lines go out unclipped with the low 16 bits of each coordinate: 0x12345 becomes 0x2345,
  // and 70000 becomes 70000 - 65536 = 4464.
  DrawFrameLine(0x12345, -1, 70000, 5, -18);
  // The packet's order is not that of the call: the last argument, 1, follows the position, and
  // -13, -12 come out as -12, -13.
  DrawText(kText, 3, 4, -13, -12, 1);
  HidePointer();
  const pc::FarPtr text = pc::FarAddress(kText);
  EXPECT_THAT(
      TakePackets(),
      ElementsAre(Packet({27, 1, 2, 300, 400, -15}),
                  Packet({32, 0x2345, -1, int16_t(70000), 5, -18, 2, 0}),
                  Packet({31, 3, 4, 1, 0, pc::FarOffset(text), pc::FarSegment(text), -12, -13}),
                  Packet({34})));
}

TEST_F(DisplayTest, ShowPointerHandsTheArrowShape) {
  StartDisplay();
  ShowPointer(10, 20);
  const std::vector<std::string> packets = TakePackets();
  ASSERT_EQ(packets.size(), 1u);
  // A packet's text is its operation, its length in bytes and then the bytes in hex, low byte
  // first: 21 00 is operation 33, 0a 00 is x 10 and 14 00 is y 20. Bytes 6 to 9 are the offset and
  // then the segment of the shape, which MakeFar takes in the opposite order.
  const std::vector<uint8_t> bytes = display_test::PacketBytes(packets[0]);
  ASSERT_EQ(bytes.size(), 10u) << packets[0];
  EXPECT_EQ(packets[0].substr(0, 23), "33 10 21 00 0a 00 14 00") << packets[0];
  const auto* shape = static_cast<const uint16_t*>(pc::HostAddress(
      pc::MakeFar(uint16_t(bytes[8] | bytes[9] << 8), uint16_t(bytes[6] | bytes[7] << 8))));
  ASSERT_NE(shape, nullptr);
  // Two zero words, sixteen of 0xFFFF and sixteen rows of the arrow, which widens by a dot a row
  // from 0x8000 to 0xFF00 and then narrows to its stem.
  const uint16_t expected[34] = {0,      0,      0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0x8000, 0xC000, 0xE000,
                                 0xF000, 0xF800, 0xFC00, 0xFE00, 0xFF00, 0xF800, 0xD800,
                                 0x8C00, 0x0C00, 0x0600, 0x0600, 0x0000, 0x0000};
  EXPECT_EQ(std::memcmp(shape, expected, sizeof expected), 0);
}

TEST_F(DisplayTest, SaveAreaIntoABufferOfOurs) {
  StartDisplay();
  // Without this ability SaveArea uses no buffer, and the checks of memory and address below would
  // not apply.
  ASSERT_NE(Display.kinit.pefmodes & kAdiSaveBuffer, 0);
  const int32_t size = QuerySaveSize(16, 32, 48, 64);
  EXPECT_THAT(TakePackets(), ElementsAre(Packet({28, 16, 32, 48, 64, 0, 0})));
  ASSERT_GT(size, 0);
  const uint32_t free_before = pc::dos::FarFreeMemory();

  SaveArea(16, 32, 48, 64);
  ASSERT_NE(Display.save_buffer, nullptr);
  EXPECT_EQ(Display.save_size, uint32_t(size));
  EXPECT_EQ(pc::dos::FarFreeMemory(), free_before - uint32_t(size));
  const pc::FarPtr buffer = pc::FarAddress(Display.save_buffer);
  const int offset = pc::FarOffset(buffer), segment = pc::FarSegment(buffer);
  // The size has 32 bits and travels as two words, the low one first, just as the offset goes
  // before the segment.
  const int size_low = int(uint32_t(size) & 0xFFFF), size_high = int(uint32_t(size) >> 16);
  EXPECT_THAT(
      TakePackets(),
      ElementsAre(Packet({28, 16, 32, 48, 64, 0, 0}),
                  Packet({29, 16, 32, 48, 64, offset, segment, size_low, size_high, 0, 0, 0})));

  // RestoreArea sets the flag to 0, so the value that its packet must carry is read beforehand.
  const int flag = Display.SaveAreaPacket.flag;
  RestoreArea();
  EXPECT_THAT(
      TakePackets(),
      ElementsAre(Packet({30, 16, 32, 48, 64, offset, segment, size_low, size_high, flag, 0, 0})));
  EXPECT_EQ(Display.save_buffer, nullptr);
  EXPECT_EQ(Display.SaveAreaPacket.flag, 0);
  EXPECT_EQ(pc::dos::FarFreeMemory(), free_before);
}

TEST_F(DisplayTest, SavingAnotherAreaFirstPutsTheEarlierOneBack) {
  StartDisplay();
  const uint32_t free_before = pc::dos::FarFreeMemory();
  SaveArea(0, 0, 100, 50);
  SaveArea(200, 100, 260, 180);
  // 28 and 29 save the first area. The second save asks for its size (28), puts the first area
  // back (30) and then saves (29), because there is one buffer and one packet to remember an area
  // by. Free memory returning to its old value shows that both buffers were released.
  EXPECT_THAT(TakeOpcodes(), ElementsAre(28, 29, 28, 30, 29));
  RestoreArea();
  EXPECT_EQ(pc::dos::FarFreeMemory(), free_before);
}

TEST_F(DisplayTest, SaveAreaWithoutBuffersLeavesTheAreaToTheDriver) {
  Boot(WithAnswer("nosave"));
  ResetProgram();
  StartDisplay();
  ASSERT_EQ(Display.kinit.pefmodes & kAdiSaveBuffer, 0);
  SaveArea(16, 32, 48, 64);
  // There is no size query, and the words for address and size are 0.
  EXPECT_THAT(TakePackets(), ElementsAre(Packet({29, 16, 32, 48, 64, 0, 0, 0, 0, 0, 0, 0})));
  EXPECT_EQ(Display.save_buffer, nullptr);
  // The driver holds the area itself and says so in the flag; saving
  // another area first gives that one back.
  const int flag = Display.SaveAreaPacket.flag;
  // With a flag of 0 the packets below could not show that the value is handed back.
  ASSERT_NE(flag, 0);
  SaveArea(100, 100, 140, 120);
  EXPECT_THAT(TakePackets(), ElementsAre(Packet({30, 16, 32, 48, 64, 0, 0, 0, 0, flag, 0, 0}),
                                         Packet({29, 100, 100, 140, 120, 0, 0, 0, 0, 0, 0, 0})));
  RestoreArea();
  EXPECT_THAT(TakePackets(), ElementsAre(Packet({30, 100, 100, 140, 120, 0, 0, 0, 0, flag, 0, 0})));
  EXPECT_EQ(Display.SaveAreaPacket.flag, 0);
}

TEST_F(DisplayTest, SaveAreaWithoutMemoryIsFatal) {
  Boot(WithFreeMemory(64));
  ResetProgram();
  StartDisplay();
  // The area must need more than the memory there is; a smaller one would simply be saved and the
  // fatal stop would not be reached.
  ASSERT_GT(QuerySaveSize(0, 0, 200, 200), 64);
  EXPECT_EQ(ExitCodeOf([] { SaveArea(0, 0, 200, 200); }), 1);
  EXPECT_NE(Screen().find("Fatal Error: Out of Memory"), std::string::npos) << Screen();
}

TEST(DriverSwitchesTest, VectorAndScreenConfigurationOfVexloadi) {
  struct Case {
    std::vector<std::string> args;
    uint16_t vector;
    uint16_t config;
  };
  // The number after /I is hexadecimal with or without 0x, and letters may be in either case: /i7c
  // is 0x7C. Zero, nothing or a q gives the default 0x7A. After /N, c clears bit 0 of 0x8077 and s
  // clears bit 1, in either order, so one gives 0x8076 or 0x8075 and both give 0x8074.
  const Case cases[] = {
      {{}, 0x7A, 0x8077},        {{"/I0x7B"}, 0x7B, 0x8077}, {{"/i7c"}, 0x7C, 0x8077},
      {{"/I0x0"}, 0x7A, 0x8077}, {{"/I"}, 0x7A, 0x8077},     {{"/Iq"}, 0x7A, 0x8077},
      {{"/Nc"}, 0x7A, 0x8076},   {{"/Ns"}, 0x7A, 0x8075},    {{"/Ncs"}, 0x7A, 0x8074},
      {{"/NSC"}, 0x7A, 0x8074},  {{"/N"}, 0x7A, 0x8077},
  };
  for (const Case& c : cases) {
    std::vector<std::vector<char>> storage(1, std::vector<char>{'Z', ':', '\\', 'V', '\0'});
    for (const std::string& arg : c.args) {
      storage.emplace_back(arg.begin(), arg.end());
      storage.back().push_back('\0');
    }
    std::vector<char*> argv;
    // The pointers are gathered once storage has its final size. The null that ends the list is
    // not counted in the argument count, which is storage.size().
    for (auto& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    // 0 is none of the expected vectors, so the default 0x7A has to come from ReadDriverSwitches.
    // The configuration is set anew for each case because the switches clear bits in it.
    Startup.adi_vector = 0;
    Startup.screen_config = 0x8077;
    ReadDriverSwitches(int(storage.size()), argv.data());
    const std::string what = c.args.empty() ? "none" : c.args[0];
    EXPECT_EQ(Startup.adi_vector, c.vector) << what;
    EXPECT_EQ(Startup.screen_config, c.config) << what;
  }
}

TEST_F(DisplayTest, NothingIsSentBeforeTheDriverIsStarted) {
  // The fatal stops switch to text mode whether or not a file was viewed.
  GoText();
  ClearGraphics();
  // This line lies inside viewport 0, so clipping is not the reason that no packet appears.
  DrawLine(0, 0, 10, 10, 1);
  EXPECT_THAT(TakePackets(), ElementsAre());
  EXPECT_FALSE(DisplayStarted());
}

}  // namespace
