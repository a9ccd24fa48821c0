// The device switches, the METAPARM rule, the detection mapping and the
// display-driver switches of the command line.
#include <string>
#include <vector>

#include "pc/core/machine.h"
#include "tests/support/machine.h"
#include "tests/support/test_support.h"
#include "vexloadi/startup/device_switches.h"
#include "vexloadi/startup/program_state.h"
#include "vexloadi/startup/settings.h"
#include "vexloadi/startup/startup.h"

using namespace vexloadi;

namespace {

// An adaptor of 0 means that no switch chose one, which leaves the choice to ChooseDevices.
struct SwitchCase {
  const char* tail;
  const char* metaparm;  // null: not set
  uint16_t adaptor;
  int16_t mouse;
};

class Switches : public ::testing::TestWithParam<SwitchCase> {};

// Checks the codes as read from the command tail or METAPARM, before ChooseDevices works on them.
// No ResetProgramState runs here, so when the cases share a process, an expected 0 also shows that
// the code of the case before was cleared.
TEST_P(Switches, ReadDeviceSwitches) {
  const SwitchCase& c = GetParam();
  std::map<std::string, std::string> env;
  if (c.metaparm != nullptr) env["METAPARM"] = c.metaparm;
  vexlo_test::TestMachine machine(
      {.program = "Z:\\VEXLOADI.EXE", .tail = c.tail, .environment = env});
  ReadDeviceSwitches();
  EXPECT_EQ(Startup.AdaptorCode, c.adaptor);
  EXPECT_EQ(int(Startup.MouseCode), c.mouse);
}

// 125 letters and the 4 of "/E:7" make 129; the cut to 127 leaves "/E", a valid switch with
// another code. The table keeps only a pointer into this string, so it must live as long as the
// tests run.
const std::string kLongMetaparm = std::string(125, 'X') + "/E:7";

// A later adaptor switch replaces the earlier code and is not merged with it: "/E /C:2" gives 0x4,
// not 0x210 | 0x4 = 0x214. Adaptor and mouse are read independently, so one tail can set both.
INSTANTIATE_TEST_SUITE_P(
    Table, Switches,
    ::testing::Values(SwitchCase{" /E", nullptr, 0x210, 0},
                      SwitchCase{" /E:1", nullptr, 0x200, 0},        // "/E" does not match "/E:1"
                      SwitchCase{" /E:9", nullptr, 0, 0},            // no row: left to detection
                      SwitchCase{" /e:8 /m:d", nullptr, 0x234, 32},  // any letter case
                      SwitchCase{" / E : 3", nullptr, 0x210, 0},     // blanks removed
                      SwitchCase{" /E /C:2", nullptr, 0x4, 0},       // the later switch wins
                      SwitchCase{" /A:1", nullptr, 0x80, 0}, SwitchCase{" /X:2", nullptr, 0x801, 0},
                      SwitchCase{" /M:S1", nullptr, 0, -97}, SwitchCase{" /M:S2", nullptr, 0, -96},
                      SwitchCase{" /1", nullptr, 0, 1}, SwitchCase{" /M:B PLAN", nullptr, 0, 16},
                      SwitchCase{" PLAN", "/E:7 /M:2", 0x232, 18},  // no "/" in the tail: METAPARM
                      SwitchCase{" /M:1", "/E:7", 0, 17},  // a tail switch: METAPARM ignored
                      SwitchCase{" PLAN", kLongMetaparm.c_str(), 0x210, 0}));  // cut to 127: "/E"

struct ChooseCase {
  const char* tail;
  std::string mouse_setting;
  int16_t mouse;
  uint8_t kind;
  uint16_t adaptor;
};

class Choose : public ::testing::TestWithParam<ChooseCase> {};

// ReadDeviceSwitches must come first: ChooseDevices keeps the codes it read and fills in what the
// tail left open from the machine and its settings.
TEST_P(Choose, ChooseDevices) {
  const ChooseCase& c = GetParam();
  pc::Settings settings;
  settings.mouse = c.mouse_setting;
  vexlo_test::TestMachine machine(
      {.settings = settings, .program = "Z:\\VEXLOADI.EXE", .tail = c.tail});
  ResetProgramState();
  ReadDeviceSwitches();
  ChooseDevices();
  EXPECT_EQ(int(Startup.MouseCode), c.mouse);
  EXPECT_EQ(int(Startup.PointingDeviceKind), c.kind);
  EXPECT_EQ(Startup.AdaptorCode, c.adaptor);
}

// "/M:0" ends with mouse code 0 although the host has a pointer, while an empty tail gives 32, so
// a refused mouse differs from an unnamed one. The negative codes of the serial switches turn into
// a device kind: "/M:S1" is read as -97 and ends as mouse 0, kind 2.
INSTANTIATE_TEST_SUITE_P(
    Table, Choose,
    ::testing::Values(ChooseCase{"", "auto", 32, 0, 0x232},  // DOS mouse driver, VGA
                      ChooseCase{"", "none", 0, 0, 0x232},   // no pointer on the host
                      ChooseCase{" /M:0", "auto", 0, 0, 0x232},
                      ChooseCase{" /M:A", "auto", 0, 1, 0x232},
                      ChooseCase{" /M:S1", "auto", 0, 2, 0x232},
                      ChooseCase{" /M:S2 /H", "auto", 0, 3, 0x8},
                      ChooseCase{" /M:2", "auto", 18, 0, 0x232}));

// The mapping must be applied just once, because its results can be inputs as well: 0x230 gives
// 0x210, and 0x210 would in turn give 0x200.
TEST(Detection, MappingOfTheDetectionResult) {
  struct Row {
    uint16_t s, adaptor;
  };
  const Row rows[] = {
      {0x4140, 0x4140}, {0x664A, 0x664A}, {0x273, 0x273}, {0x218, 0x200}, {0x208, 0x230},
      {0x214, 0x200},   {0x204, 0x230},   {0x300, 0x232}, {0x310, 0x233}, {0x210, 0x200},
      {0x270, 0x230},   {0x230, 0x210},   {0x200, 0x210}, {0x81, 0x82},   {0x80, 0x80},
      {0x4000, 0x4000}, {0x4, 0x6},       {0x8, 0x8},     {0x12, 0x13},   {0x10, 0x10},
      {0x400, 0x400},   {0x100, 0x100},   {0x801, 0x801}, {0x800, 0x800}, {0x20, 0x20},
      {0x40, 0x42},     {0x2, 0x42},      {0x1, 0},       {0, 0},
  };
  for (const Row& r : rows) EXPECT_EQ(AdaptorForDetection(r.s), r.adaptor) << std::hex << r.s;
}

// The tail names no adaptor, so the code comes from detection on the profile's machine. On "mono"
// it stays 0, the code for no graphics adaptor.
TEST(Detection, MachineProfiles) {
  struct Row {
    const char* profile;
    uint16_t adaptor;
  };
  for (const Row& r : {Row{"vga", 0x232}, Row{"mcga", 0x233}, Row{"mono", 0}}) {
    pc::Settings settings;
    settings.profile = r.profile;
    vexlo_test::TestMachine machine(
        {.settings = settings, .program = "Z:\\VEXLOADI.EXE", .tail = " /M:0"});
    ReadDeviceSwitches();
    ChooseDevices();
    EXPECT_EQ(Startup.AdaptorCode, r.adaptor) << r.profile;
  }
}

// The value after /I is read as hex, with or without 0x; a missing, unreadable or zero value gives
// 0x7A. /N clears one bit for each letter: C takes 1 from 0x8077 and S takes 2, so both leave
// 0x8074, in either order.
TEST(DriverSwitches, VectorAndScreenConfiguration) {
  struct Row {
    std::vector<std::string> args;
    uint16_t vector, config;
  };
  const Row rows[] = {
      {{"/I0x7B"}, 0x7B, 0x8077}, {{"/i7c"}, 0x7C, 0x8077},          {{"/I"}, 0x7A, 0x8077},
      {{"/IZZ"}, 0x7A, 0x8077},   {{"/I0x0"}, 0x7A, 0x8077},         {{"/Nc"}, 0x7A, 0x8076},
      {{"/NS"}, 0x7A, 0x8075},    {{"/ncs"}, 0x7A, 0x8074},          {{"/NSC"}, 0x7A, 0x8074},
      {{"/N"}, 0x7A, 0x8077},     {{"/NC", "/I0x60"}, 0x60, 0x8076},
  };
  for (const Row& r : rows) {
    std::vector<std::string> storage = {"Z:\\VEXLOADI.EXE"};
    storage.insert(storage.end(), r.args.begin(), r.args.end());
    std::vector<char*> argv;
    for (auto& s : storage) argv.push_back(s.data());
    // Only the configuration is set anew for each row, since the switches clear bits in it. The
    // vector is not, so ReadDriverSwitches has to put back 0x7A itself after a row that chose
    // 0x7C.
    Startup.screen_config = 0x8077;
    ReadDriverSwitches(int(argv.size()), argv.data());
    EXPECT_EQ(Startup.adi_vector, r.vector) << r.args[0];
    EXPECT_EQ(Startup.screen_config, r.config) << r.args[0];
  }
}

// Both tables hold one entry more than their row count: the entry at that index has code 0 and the
// text for nothing found, so code that searches for a switch must stop before it.
TEST(SwitchTables, RowsAsListed) {
  EXPECT_EQ(std::string(PointerTable[0].text), "/M:0");
  EXPECT_EQ(PointerTable[9].code, 2);
  EXPECT_EQ(PointerTable[kPointerRows].code, 0);
  EXPECT_STREQ(PointerTable[kPointerRows].description,
               "*** No input devices or serial ports located ***");
  EXPECT_EQ(std::string(AdaptorTable[kAdaptorRows - 1].text), "/X:2");
  EXPECT_EQ(AdaptorTable[kAdaptorRows].code, 0);
  EXPECT_STREQ(AdaptorTable[kAdaptorRows].description,
               "*** WARNING: No graphics adaptors located. ***");
}

}  // namespace
