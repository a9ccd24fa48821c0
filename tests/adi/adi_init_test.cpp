// The driver's answers to the initialisation: the kinit record for several
// modes and screen configurations, the test switches, and its settings.
#include <cstddef>

#include "common/kinit.h"
#include "tests/adi/adi_fixture.h"

namespace adi_test {
namespace {

// The driver fills the record at the places the programs' own record has.
static_assert(offsetof(Kinit, pixdots) == 8 && offsetof(Kinit, piydots) == 10);
// The tests read the answered record by byte offset, so WordAt(k, 24) is pixwid and LongAt(k, 30)
// is pefmodes only while these places hold.
static_assert(offsetof(Kinit, pixwid) == 24 && offsetof(Kinit, pefmodes) == 30);
static_assert(offsetof(Kinit, pnuxchars) == 40 && offsetof(Kinit, pnuybpc) == 46);
static_assert(offsetof(Kinit, ybias) == 56);

using AdiInit = AdiTest;

TEST_F(AdiInit, RecordForModesAndScreenConfigurations) {
  struct Case {
    const char* mode;
    uint16_t config;
    // pixdots and piydots are the last dot of the graphics area, not its size. For 1024x768 with
    // both areas, 1024 - 8 * 8 - 1 = 959 and 768 - 16 - 3 * 16 - 1 = 703. Clearing bit 0 of config
    // gives back the prompt rows (751), clearing bit 1 the menu columns (1023). At 1280x1024 the
    // 51 rows of 20 dots fill only 1020, yet without a prompt area piydots is 1024 - 20 - 1 =
    // 1003.
    int pixdots, piydots, columns, rows, cw, ch;
  };
  // The prompt area is three rows at the bottom, the screen menu eight
  // columns at the right, and the top row is left for the menu bar.
  const Case cases[] = {
      {"", 0x8077, 959, 703, 128, 48, 8, 16},
      {"", 0x8076, 959, 751, 128, 48, 8, 16},   // /Nc
      {"", 0x8075, 1023, 703, 128, 48, 8, 16},  // /Ns
      {"", 0x8074, 1023, 751, 128, 48, 8, 16},  // /Ncs: the whole screen below the bar
      {"1024x768", 0x8027, 959, 703, 128, 48, 8, 16},
      {"640x480", 0x8077, 575, 415, 80, 30, 8, 16},
      {"640x350:8x14", 0x8077, 575, 293, 80, 25, 8, 14},
      {"800x600:8x8", 0x8074, 799, 591, 100, 75, 8, 8},
      {" 1280X1024 : 10x20 ", 0x8074, 1279, 1003, 128, 51, 10, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " config " + std::to_string(c.config));
    Boot(c.mode);
    pc::Regs r = Interrupt(c.config);
    EXPECT_EQ(r.ax, 2);
    EXPECT_EQ(r.bx, 0);
    std::vector<uint8_t> k = Initialise(c.config);
    EXPECT_EQ(WordAt(k, 8), c.pixdots);
    EXPECT_EQ(WordAt(k, 10), c.piydots);
    EXPECT_EQ(WordAt(k, 40), c.columns);
    EXPECT_EQ(WordAt(k, 42), c.rows);
    EXPECT_EQ(WordAt(k, 44), c.cw);
    EXPECT_EQ(WordAt(k, 46), c.ch);
    EXPECT_EQ(WordAt(k, 24), WordAt(k, 26));
    EXPECT_GT(WordAt(k, 24), 0);
    // 0xB0 is the full set of mode bits; each switch tested further down takes one of them away.
    EXPECT_EQ(LongAt(k, 30), 0x10 | 0x20 | 0x80);
    // ybias: one dot below the graphics area, which starts one row down.
    EXPECT_EQ(WordAt(k, 56), c.ch + c.piydots + 1);
    // What the program sent stays as it was.
    EXPECT_EQ(WordAt(k, 0), 1);
    EXPECT_EQ(WordAt(k, 4), int16_t(c.config));
    EXPECT_EQ(WordAt(k, 6), 6);
    const pc::GraphicsSurface& g = pc::TheMachine().graphics;
    // Only the width is compared with the cells: 51 rows of 20 dots would give 1020 for a screen
    // 1024 high.
    EXPECT_EQ(g.width, c.columns * c.cw);
    EXPECT_TRUE(pc::TheMachine().graphics_mode);
  }
}

TEST_F(AdiInit, ModeMaySayTheDotsAreNotSquare) {
  // The third part of the mode is handed on as given, width first; without it the two words are
  // equal.
  Boot("640x350:8x14:35x48");
  std::vector<uint8_t> k = Initialise();
  EXPECT_EQ(WordAt(k, 24), 35);
  EXPECT_EQ(WordAt(k, 26), 48);
}

TEST_F(AdiInit, NonsenseModeSaysSoAndTakesTheDefault) {
  // Wrong in different ways: no number, a side missing, sizes out of range, a zero in the cell or
  // dot shape, one part too many.
  for (const char* mode : {"abc", "1024", "1024x", "x768", "10x10", "99999x768", "1024x768:0x16",
                           "1024x768:8x16:1x1:4", "1024x768:64x64", "640x480:8x16:0x1"}) {
    SCOPED_TRACE(mode);
    // The mode is judged while the machine boots, so the capture must surround Boot and end before
    // the checks.
    testing::internal::CaptureStderr();
    Boot(mode);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("VEXLO_ADI_MODE"), std::string::npos) << err;
    EXPECT_NE(err.find(mode), std::string::npos) << err;
    EXPECT_NE(err.find("1024x768"), std::string::npos) << err;
    std::vector<uint8_t> k = Initialise();
    EXPECT_EQ(WordAt(k, 8), 959);
    EXPECT_EQ(WordAt(k, 10), 703);
    EXPECT_EQ(pc::TheMachine().graphics.width, 1024);
    EXPECT_EQ(pc::TheMachine().graphics.height, 768);
  }
}

TEST_F(AdiInit, TestSwitchesAnswerLikeOlderDrivers) {
  struct Case {
    const char* answer;
    uint16_t ax, bx;
    int32_t pefmodes;
  };
  // Against 0xB0, noaui clears 0x10, nosave 0x20 and nopointer 0x80. Switches add up (noaui with
  // NoSave leaves 0x80), and neither upper case nor blanks around a name matter.
  const Case cases[] = {
      {"noaui", 2, 0, 0xA0},
      {"nosave", 2, 0, 0x90},
      {"nopointer", 2, 0, 0x30},
      {"noaui,NoSave", 2, 0, 0x80},
      {"nopacket", 2, 1, 0xB0},
      {"fail", 0, 0, 0xB0},
      {" ax1 , nopointer", 1, 0, 0x30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    Boot("", c.answer);
    pc::Regs r = Interrupt(0x8077);
    EXPECT_EQ(r.ax, c.ax);
    EXPECT_EQ(r.bx, c.bx);
    // After AX = 0 no record is asked for, so the pefmodes given in the "fail" row is not
    // compared.
    if (c.ax == 0) continue;
    std::vector<uint8_t> k = Initialise();
    EXPECT_EQ(LongAt(k, 30), c.pefmodes);
  }
}

TEST_F(AdiInit, Ax1DriverNeitherReadsNorWritesYbias) {
  Boot("", "ax1");
  EXPECT_EQ(Interrupt(0x8077).ax, 1);
  // The record is built by hand because Initialise sends a zeroed one, in which an untouched ybias
  // could not be told from one answered as 0.
  Kinit k;
  k.pfunc = 1;
  k.pconfig = int16_t(0x8077);
  k.pintlev = 6;
  k.ybias = 0x1234;
  // Even a caller that sends all 58 bytes keeps its ybias.
  SendAdiPacket(handler_, &k, kKinitLength);
  EXPECT_EQ(k.ybias, 0x1234);
  EXPECT_EQ(k.pixdots, 959);
  EXPECT_EQ(int32_t{k.pefmodes}, 0xB0);  // a copy: the packed field is not aligned
}

TEST_F(AdiInit, ShortRecordLeavesYbiasAlone) {
  Boot();
  Interrupt(0x8077);
  Kinit k;
  k.pfunc = 1;
  k.pconfig = int16_t(0x8077);
  // A marker value: it survives only if the driver stops writing at the length it was given.
  k.ybias = 0x4321;
  SendAdiPacket(handler_, &k, kKinitShortLength);
  EXPECT_EQ(k.ybias, 0x4321);
  EXPECT_EQ(k.piydots, 703);
}

TEST_F(AdiInit, UnknownSwitchIsReportedAndIgnored) {
  testing::internal::CaptureStderr();
  Boot("", "nosave,bogus");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("\"bogus\""), std::string::npos) << err;
  // nosave, named before the unknown word, still counts: 0xB0 without 0x20.
  EXPECT_EQ(LongAt(Initialise(), 30), 0x90);
}

TEST_F(AdiInit, VectorSetting) {
  // With "none" neither the vector nor the framebuffer is set up.
  Boot("", "", "", "none");
  EXPECT_EQ(pc::GetVector(0x7A), 0u);
  EXPECT_EQ(pc::TheMachine().graphics.pixels, nullptr);

  Boot("", "", "", "0x60");
  EXPECT_EQ(pc::GetVector(0x7A), 0u);
  EXPECT_NE(pc::GetVector(0x60), 0u);
  pc::Regs r;
  r.ax = 1;
  // The driver answers at the vector it was given, with the same AX = 2 as at the default one.
  pc::Int86(0x60, r);
  EXPECT_EQ(r.ax, 2);

  // The number is hexadecimal with or without the 0x prefix.
  Boot("", "", "", "7b");
  EXPECT_NE(pc::GetVector(0x7B), 0u);

  // Unlike a bad mode, a bad vector has no default to fall back on: the driver is left out
  // altogether. Zero, a number above 0xFF and anything trailing the digits are refused.
  for (const char* nonsense : {"zz", "0x100", "0", "0x", "7A h"}) {
    SCOPED_TRACE(nonsense);
    testing::internal::CaptureStderr();
    Boot("", "", "", nonsense);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("VEXLO_ADI_VECTOR"), std::string::npos) << err;
    EXPECT_EQ(pc::GetVector(0x7A), 0u);
    EXPECT_EQ(pc::TheMachine().graphics.pixels, nullptr);
  }
}

TEST_F(AdiInit, ModesAndTermination) {
  Boot();
  // Booting alone leaves the machine in text mode; packet 1 switches to graphics. Packet 19 goes
  // before packet 2 so that terminating has a graphics mode to leave.
  EXPECT_FALSE(pc::TheMachine().graphics_mode);
  Initialise();
  EXPECT_TRUE(pc::TheMachine().graphics_mode);
  Send({18});
  EXPECT_FALSE(pc::TheMachine().graphics_mode);
  Send({19, 0});
  EXPECT_TRUE(pc::TheMachine().graphics_mode);
  Send({2});
  EXPECT_FALSE(pc::TheMachine().graphics_mode);
}

TEST_F(AdiInit, OtherInterruptFunctionsFail) {
  Boot();
  pc::Regs r;
  // Any function but 1 would do; the answer is the same AX = 0 as for a failed initialisation.
  r.ax = 7;
  pc::Int86(0x7A, r);
  EXPECT_EQ(r.ax, 0);
}

}  // namespace
}  // namespace adi_test
