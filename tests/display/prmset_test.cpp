// PRMSET: its switches, its usage text, the file it writes, and VEXLOADI
// reading that file back inside AutoCAD.
#include "prmset/prmset.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/display/machine_fixture.h"
#include "vexloadi/devices/display.h"
#include "vexloadi/startup/settings.h"

using namespace vexloadi;

namespace {

using display_test::MachineOptions;
using display_test::PacketBytes;
using display_test::WithAnswer;
using display_test::WithVector;
using testing::ElementsAre;

// What PRMSET writes for "/?", after its title.
constexpr const char kTitle[] = "\nPRMSET.EXE v1.0 - ADI display driver configuration program.";
// The leading line feeds belong to this text and not to the title, since the failure messages
// follow the same title with line feeds of their own. The tests compare it with the screen and
// with standard output.
constexpr const char kUsage[] =
    "\n\n\nUSAGE:  PRMSET [/I0xN] [/N<c><s>]"
    "\n\nwhere:  /I0xN   - optional ADI display driver interrupt vector."
    "\n                     Ex. /I0x7A        (default)"
    "\n        /Ncs    - optional screen configuration.  Use to disable"
    "\n                  portions of the graphics screen."
    "\n\n                     Choices:  /Nc  - no command prompt area."
    "\n                               /Ns  - no screen menu area."
    "\n                               /Ncs - no command prompt and"
    "\n                                      screen menu area."
    "\n\n                  default is all areas enabled.";

// Runs PRMSET inside the test process on the booted machine, then looks at the exit code, the
// logged packets, the screen and the file on the program drive. The base class boots the machine
// before each test.
class PrmsetTest : public display_test::MachineTest {
 protected:
  // Runs PRMSET from the program drive with these arguments.
  int Run(const std::vector<std::string>& args) {
    // Boot names VEXLOADI.EXE as the running program, so PRMSET has to be put in its place before
    // each run.
    pc::testing::SetProgramStart("Z:\\PRMSET.EXE", "");
    std::vector<std::vector<char>> storage;
    storage.emplace_back();
    const std::string program = "Z:\\PRMSET.EXE";
    storage.back().assign(program.begin(), program.end());
    for (const std::string& arg : args) storage.emplace_back(arg.begin(), arg.end());
    std::vector<char*> argv;
    // The arguments are writable copies, each given its terminating zero here, and the list ends
    // with a null pointer as it does for main.
    for (auto& s : storage) {
      s.push_back('\0');
      argv.push_back(s.data());
    }
    argv.push_back(nullptr);
    int code = -1;
    const int ended = display_test::ExitCodeOf(
        [&] { code = prmset::PrmsetMain(int(storage.size()), argv.data()); });
    // PRMSET can end in two ways. If it stops the program, ExitCodeOf gives the exit code; if
    // PrmsetMain returns, ExitCodeOf gives -1 and the returned value counts.
    return ended >= 0 ? ended : code;
  }

  // The screen as lines without their trailing blanks.
  static std::vector<std::string> ScreenLines() {
    std::vector<std::string> lines;
    std::string screen = Screen();
    size_t start = 0;
    while (start < screen.size()) {
      size_t end = screen.find('\n', start);
      std::string line = screen.substr(start, end - start);
      while (!line.empty() && line.back() == ' ') line.pop_back();
      lines.push_back(line);
      start = end + 1;
    }
    return lines;
  }

  bool PrmWritten() const { return vexlo_test::FileExists(program_dir_.File("VEXLOADI.PRM")); }
};

// A run of PRMSET and what it must leave behind. A pconfig of -1 also means that no parameter file
// may exist afterwards.
struct SwitchCase {
  const char* what;
  std::vector<std::string> args;
  MachineOptions machine;
  int exit_code;
  int pconfig;          // of the initialisation packet; -1: none sent
  const char* message;  // on the screen
};

TEST_F(PrmsetTest, SwitchesChooseVectorAndScreenConfiguration) {
  const char* const kCreated = "VEXLOADI.PRM successfully created.";
  // Switches add up: /nc takes 1 and /ns takes 2 from 0x8027, leaving 0x8024. The vector is
  // hexadecimal with or without 0x, and /IZZ, /I0x0 and /I fall back to 0x7A. Help is given only
  // for a first argument of /?, so after /NC it is passed over and the file is still written.
  const SwitchCase cases[] = {
      {"no arguments", {}, {}, 0, 0x8027, kCreated},
      {"/NC", {"/NC"}, {}, 0, 0x8026, kCreated},
      {"/NS", {"/NS"}, {}, 0, 0x8025, kCreated},
      {"/NCS", {"/NCS"}, {}, 0, 0x8024, kCreated},
      {"/NSC", {"/NSC"}, {}, 0, 0x8024, kCreated},
      {"/nc /ns", {"/nc", "/ns"}, {}, 0, 0x8024, kCreated},
      {"/N alone", {"/N"}, {}, 0, 0x8027, kCreated},
      {"/? second", {"/NC", "/?"}, {}, 0, 0x8026, kCreated},
      {"/I7B", {"/I7B"}, WithVector("0x7B"), 0, 0x8027, kCreated},
      {"/I0x7b", {"/I0x7b"}, {}, 1, -1, "ADI display driver not found at interrupt 0x7B"},
      {"/IZZ", {"/IZZ"}, {}, 0, 0x8027, kCreated},
      {"/I0x0", {"/I0x0"}, {}, 0, 0x8027, kCreated},
      {"/I", {"/I"}, {}, 0, 0x8027, kCreated},
      {"/IFFFF", {"/IFFFF"}, {}, 1, -1, "ADI display driver not found at interrupt 0xFFFF"},
      {"no driver",
       {},
       WithVector("none"),
       1,
       -1,
       "ADI display driver not found at interrupt 0x7A"},
      {"driver refuses", {}, WithAnswer("fail"), 1, -1, "Unsuccessful ADI initialization"},
      {"no packet interface",
       {},
       WithAnswer("nopacket"),
       1,
       -1,
       "The ADI driver does not support the packet interface."},
  };
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(c.what);
    Boot(c.machine);
    // The program folder outlives Boot, so the file of the case before would otherwise make
    // PrmWritten true. When there is none, the failed removal does not matter.
    std::remove(program_dir_.File("VEXLOADI.PRM").c_str());
    EXPECT_EQ(Run(c.args), c.exit_code);
    const std::vector<std::string> packets = TakePackets();
    if (c.pconfig < 0) {
      // Even a driver that is present but refuses leaves no packet in the log.
      EXPECT_THAT(packets, ElementsAre());
      EXPECT_FALSE(PrmWritten());
    } else {
      // Initialise, then text mode and terminate.
      ASSERT_EQ(packets.size(), 3u);
      const std::vector<uint8_t> init = PacketBytes(packets[0]);
      ASSERT_EQ(init.size(), 58u) << packets[0];
      // The configuration is the third word, bytes 4 and 5 with the low byte first: 0x27 and 0x80
      // make 0x8027.
      EXPECT_EQ(init[4] | init[5] << 8, c.pconfig);
      EXPECT_EQ(packets[1], display_test::Packet({18}));
      EXPECT_EQ(packets[2], display_test::Packet({2}));
      EXPECT_EQ(ProgramFile("VEXLOADI.PRM").size(), 58u);
    }
    EXPECT_NE(Screen().find(c.message), std::string::npos) << Screen();
  }
}

TEST_F(PrmsetTest, NoPacketInterfaceAsksForANewerDriver) {
  Boot(WithAnswer("nopacket"));
  EXPECT_EQ(Run({}), 1);
  EXPECT_NE(
      Screen().find("Request a newer driver (if available) from the graphics card manufacturer."),
      std::string::npos)
      << Screen();
}

TEST_F(PrmsetTest, UsageTextAndNothingElse) {
  EXPECT_EQ(Run({"/?"}), 0);
  // The text is cut at its line feeds into one entry per screen row. It begins with a line feed,
  // so the first expected row is empty.
  const std::string text = std::string(kTitle) + kUsage;
  std::vector<std::string> expected;
  size_t start = 0;
  while (true) {
    size_t end = text.find('\n', start);
    expected.push_back(text.substr(start, end == std::string::npos ? end : end - start));
    // The piece after the last line feed is a row too, so it is stored before the loop ends.
    if (end == std::string::npos) break;
    start = end + 1;
  }
  const std::vector<std::string> lines = ScreenLines();
  ASSERT_GE(lines.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "row " << i + 1;
  // Every row below the text has to be blank, which catches any further output.
  for (size_t i = expected.size(); i < lines.size(); ++i)
    EXPECT_EQ(lines[i], "") << "row " << i + 1;
  EXPECT_THAT(TakePackets(), ElementsAre());
  EXPECT_FALSE(PrmWritten());
}

TEST_F(PrmsetTest, OlderDriverStillGivesTheWholeFile) {
  Boot(WithAnswer("ax1"));
  EXPECT_EQ(Run({}), 0);
  const std::vector<std::string> packets = TakePackets();
  ASSERT_FALSE(packets.empty());
  // This driver is sent 28 words, the record without its last field ybias.
  EXPECT_EQ(PacketBytes(packets[0]).size(), 56u) << packets[0];
  const std::string file = ProgramFile("VEXLOADI.PRM");
  ASSERT_EQ(file.size(), 58u);
  // The file keeps its full 58 bytes all the same, with ybias, the last two, written as zero.
  // VEXLOADI can then read it like any other.
  EXPECT_EQ(file[56], 0);
  EXPECT_EQ(file[57], 0);
}

TEST_F(PrmsetTest, FileThatCannotBeCreatedEndsTheProgram) {
  // A folder that already has the file's name makes creating the file fail.
  program_dir_.MakeDir("VEXLOADI.PRM");
  EXPECT_EQ(Run({}), 1);
  EXPECT_NE(Screen().find("Error creating VEXLOADI.PRM"), std::string::npos) << Screen();
}

TEST_F(PrmsetTest, VexloadiReadsBackWhatPrmsetSaved) {
  ASSERT_EQ(Run({"/NC"}), 0);
  const std::string file = ProgramFile("VEXLOADI.PRM");
  // The size must be right before the comparison, which reads 58 bytes from the string.
  ASSERT_EQ(file.size(), 58u);
  EXPECT_EQ(std::memcmp(file.data(), &prmset::State.kinit, 58), 0);
  EXPECT_GT(prmset::State.kinit.pixdots, 0);
  EXPECT_NE(int32_t(prmset::State.kinit.pefmodes), 0);

  // VEXLOADI started inside AutoCAD from the same program drive.
  pc::testing::SetProgramStart("Z:\\VEXLOADI.EXE", "");
  // A fresh driver state makes sure that the record compared below can only have come from the
  // file.
  Display = DisplayDriver{};
  ReadKinit();
  EXPECT_EQ(std::memcmp(&Display.kinit, file.data(), 58), 0);
}

// The built program, started as a user would: the exit code reaches the
// host, and the text goes to standard output.
TEST(PrmsetProgramTest, RunsHeadlessWithItsExitCodes) {
  // The program is a separate build product, so its absence skips the test instead of failing it.
  if (!vexlo_test::FileExists(VEXLO_BIN_DIR "/prmset"))
    GTEST_SKIP() << "the prmset program is not built";
  const vexlo_test::RunResult usage = vexlo_test::RunProgram("prmset", {"/?"});
  EXPECT_EQ(usage.exit_code, 0) << usage.err;
  EXPECT_EQ(usage.out, std::string(kTitle) + kUsage);
  // No driver at 0x7B: nothing is written beside the program.
  const vexlo_test::RunResult missing = vexlo_test::RunProgram("prmset", {"/I0x7B"});
  EXPECT_EQ(missing.exit_code, 1) << missing.err;
  // The whole output is compared, so the title must come first and nothing may follow the message,
  // not even a line feed.
  EXPECT_EQ(missing.out,
            std::string(kTitle) + "\n\n\nADI display driver not found at interrupt 0x7B");
}

}  // namespace
