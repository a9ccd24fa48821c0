// VEXLO_ADI_LOG: every packet, byte for byte, as the program sent it.
#include "tests/adi/adi_fixture.h"
#include "tests/support/test_support.h"

namespace adi_test {
namespace {

using AdiLog = AdiTest;

TEST_F(AdiLog, EveryPacketOneLineAsSent) {
  vexlo_test::TempDir dir;
  std::string log = dir.File("adi.log");
  // The file exists beforehand to show that the log is appended to, not started afresh.
  dir.Write("adi.log", "earlier run\n");
  Boot("640x480", "", log);
  Initialise(0x8077);
  Vector(10, 20, 30, 40, 7);
  Send({28, 0, 0, 1, 1, 0, 0});
  Send({19, 0});
  Send({5, 1, 2}, 6);  // too short: still logged
  Send({18});

  // The record goes out as the program filled it: 50 zero bytes after pintlev.
  std::string zeros;
  for (int i = 0; i < 50; ++i) zeros += " 00";
  // Each line holds the opcode and the length in bytes, both decimal, then the bytes in hex, low
  // byte first. Packet 28 ends in zeros although the driver answers a size there, so the line must
  // be written before the packet is carried out.
  std::string expected =
      "earlier run\n"
      "1 58 01 00 00 00 77 80 06 00" +
      zeros +
      "\n"
      "5 16 05 00 0a 00 14 00 1e 00 28 00 07 00 02 00 00 00\n"
      "28 14 1c 00 00 00 00 00 01 00 01 00 00 00 00 00\n"
      "19 4 13 00 00 00\n"
      "5 6 05 00 01 00 02 00\n"
      "18 2 12 00\n";
  EXPECT_EQ(vexlo_test::ReadFile(log), expected);
}

TEST_F(AdiLog, LogSetAfterBootIsUsedFromTheNextPacket) {
  vexlo_test::TempDir dir;
  Boot();
  Initialise();
  // The setting is looked up for each packet, so the earlier initialisation is not in the file.
  pc::TheMachine().settings.adi_log = dir.File("late.log");
  Send({3, 0, 0});
  EXPECT_EQ(vexlo_test::ReadFile(dir.File("late.log")), "3 6 03 00 00 00 00 00\n");
}

TEST_F(AdiLog, UnwritableLogIsReportedOnceAndDrawingGoesOn) {
  testing::internal::CaptureStderr();
  Boot("640x480", "", "/nonexistent-folder/adi.log");
  Initialise(0x8074);
  Fill(0, 0, 3, 3, 1);
  Fill(4, 4, 5, 5, 2);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("/nonexistent-folder/adi.log"), std::string::npos) << err;
  // The first and the last place of the name are the same only if it occurs once, though three
  // packets failed to be logged.
  EXPECT_EQ(err.find("adi.log"), err.rfind("adi.log")) << "said more than once: " << err;
  EXPECT_EQ(Dot(3, 3), 1);
  EXPECT_EQ(Dot(5, 5), 2);
}

}  // namespace
}  // namespace adi_test
