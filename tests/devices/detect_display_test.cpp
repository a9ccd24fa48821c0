// Display detection over every machine profile: the flag word the probes
// make and the adaptor code start-up maps it to; the memory probe.
#include <gtest/gtest.h>

#include <set>

#include "pc/core/machine.h"
#include "pc/core/profile.h"
#include "pc/core/settings.h"
#include "tests/support/machine.h"
// Program headers last: they forbid host calls from here on.
#include "pc/pc.h"
#include "vexloadi/devices/detect.h"
#include "vexloadi/startup/device_switches.h"
#include "vexloadi/startup/program_state.h"

using namespace vexloadi;

namespace {

// Boots a machine with the hardware of a named profile and runs the program's display detection on
// it. Every call also resets the program's state, so one TestMachine can go through the profiles
// in turn. The tests compare the detected words and adaptor codes with a table, and check that
// memory probes leave what they found.
void Boot(vexlo_test::TestMachine& machine, const char* profile) {
  pc::Settings settings;
  settings.profile = profile;
  machine.Boot({.settings = settings});
  ResetProgramState();
}

TEST(DetectDisplay, EveryProfile) {
  vexlo_test::TestMachine machine;
  struct Row {
    const char* profile;
    uint16_t s, adaptor;
  };
  // Different words may share an adaptor: 0x2F2 and 0x2F8 both give 0x230. Others change on the
  // way, as 0x81 does to 0x82.
  const Row rows[] = {
      {"vga", 0x300, 0x232},      {"mcga", 0x310, 0x233},
      {"ega", 0x2F8, 0x230},      {"ega-mono", 0x2D1, 0x200},
      {"video7", 0x2D9, 0x200},   {"tseng", 0x2F4, 0x230},
      {"paradise", 0x2F5, 0x230}, {"genoa", 0x2F6, 0x230},
      {"nsi", 0x2F2, 0x230},      {"cga", 0x6, 0x6},
      {"mono", 0x1, 0},           {"hercules", 0x8, 0x8},
      {"stb", 0x100, 0x100},      {"toshiba", 0x4000, 0x4000},
      {"nec", 0x273, 0x273},      {"pc3270", 0x800, 0x800},
      {"sigma", 0x20, 0x20},      {"att", 0x80, 0x80},
      {"att-deb", 0x81, 0x82},    {"wyse", 0x40, 0x42},
      {"fullpage", 0x2, 0x42},    {"tecmar", 0x10, 0x10},
  };
  std::set<std::string> tested;
  for (const Row& r : rows) {
    Boot(machine, r.profile);
    EXPECT_EQ(DetectDisplay(), r.s) << r.profile;
    // Maps the expected word, not the detected one, so a wrong detection does not also fail the
    // mapping.
    EXPECT_EQ(AdaptorForDetection(r.s), r.adaptor) << r.profile;
    tested.insert(r.profile);
  }
  // A profile added to the machine without a row above fails here by name.
  for (const pc::MachineProfile& p : pc::MachineProfiles())
    EXPECT_TRUE(tested.count(p.name)) << p.name << " has no row";
}

TEST(DetectDisplay, ProbesPutMemoryBack) {
  vexlo_test::TestMachine machine;
  Boot(machine, "hercules");
  pc::Out(0x3BF, 3);  // both pages
  pc::PokeWord(pc::MakeFar(0xB000, 0), 0x0741);
  // 0xB000:0xC000 is linear address 0xBC000, inside the second page, which starts at 0xB8000. The
  // two words differ, so mixing up the pages would show.
  pc::PokeWord(pc::MakeFar(0xB000, 0xC000), 0x1234);
  DetectDisplay();
  EXPECT_EQ(pc::PeekWord(pc::MakeFar(0xB000, 0)), 0x0741);
  EXPECT_EQ(pc::PeekWord(pc::MakeFar(0xB000, 0xC000)), 0x1234);
}

TEST(RamPresent, MemoryRomAndNothing) {
  vexlo_test::TestMachine machine;
  Boot(machine, "vga");
  pc::PokeWord(pc::MakeFar(0xB800, 0), 0x1F20);
  EXPECT_TRUE(RamPresent(0xB800));
  EXPECT_EQ(pc::PeekWord(pc::MakeFar(0xB800, 0)), 0x1F20) << "the word is put back";
  EXPECT_FALSE(RamPresent(0xA000)) << "nothing there";
  EXPECT_FALSE(RamPresent(0xF000)) << "ROM";
  // The model byte of the BIOS is read after the probe, so it also shows that the ROM still
  // answers as before.
  EXPECT_EQ(pc::PeekByte(pc::MakeFar(0xF000, 0xFFFE)), 0xFC) << "an AT";
}

}  // namespace
