// VEXLOADI run headless with each pointing device on the machine: the host
// pointer of the script drives the mouse, the tablet and the digitizer
// alike, and a device that is not there ends the start with its message.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

struct Device {
  const char* name;
  const char* pointer_switch;  // "" for the mouse found by detection
};

class DevicesRun : public testing::Test {
 protected:
  vexlo_test::RunResult Run(const std::string& pointer_switch, const std::string& keys,
                            const std::string& shots, bool with_devices = true) {
    vexlo_test::RunOptions options;
    options.keys = keys;
    options.cwd = drive_.path();
    options.env["VEXLO_DRIVES"] = "C=" + drive_.path();
    options.env["VEXLO_SCREEN_DIR"] = shots;
    if (with_devices) {
      options.env["VEXLO_COM1"] = "tablet";
      options.env["VEXLO_DIGITIZER"] = "1";
    }
    std::vector<std::string> args;
    if (!pointer_switch.empty()) args.push_back(pointer_switch);
    args.push_back("COVRPAGE.DWG");
    return vexlo_test::RunProgram("vexloadi", args, options);
  }

  vexlo_test::TempDir drive_;
};

TEST_F(DevicesRun, EveryDeviceZoomsByAWindowOfTwoPicks) {
  VEXLO_REQUIRE_TESTDATA();
  const std::string drawing = vexlo_test::TestDataDir() + "/dwg/AC1009/cnc-autolisp__COVRPAGE.DWG";
  ASSERT_TRUE(vexlo_test::FileExists(drawing)) << "the shared test data has no " << drawing;
  fs::copy_file(drawing, drive_.File("COVRPAGE.DWG"));
  const std::string keys =
      "{shot start}{mouse 100,-80}{click left}{mouse 200,-150}{shot band}{click left}{shot zoomed}"
      "{Esc}";
  const Device devices[] = {{"mouse", ""}, {"tablet", "/M:S1"}, {"digitizer", "/M:A"}};
  vexlo_test::TempDir shots;
  for (const Device& d : devices) {
    const std::string folder = shots.File(d.name);
    fs::create_directories(folder);
    vexlo_test::RunResult r = Run(d.pointer_switch, keys, folder);
    ASSERT_EQ(r.exit_code, 0) << d.name << ": " << r.out << r.err;
    EXPECT_NE(vexlo_test::ReadFile(folder + "/zoomed.png"),
              vexlo_test::ReadFile(folder + "/start.png"))
        << d.name << ": no zoom";
  }
  // The tablet and the digitizer follow the host pointer dot for dot: the
  // same band, the same zoom. (The mouse moves 1.5 dots a count across.)
  for (const char* shot : {"band", "zoomed"}) {
    EXPECT_EQ(vexlo_test::ReadFile(shots.File(std::string("tablet/") + shot + ".png")),
              vexlo_test::ReadFile(shots.File(std::string("digitizer/") + shot + ".png")))
        << shot;
  }
  EXPECT_NE(vexlo_test::ReadFile(shots.File("tablet/band.png")),
            vexlo_test::ReadFile(shots.File("mouse/band.png")));
}

TEST_F(DevicesRun, AMissingDeviceEndsTheStartWithItsMessage) {
  vexlo_test::TempDir shots;
  vexlo_test::RunResult tablet = Run("/M:S2", "", shots.path());
  EXPECT_EQ(tablet.exit_code, 1);
  EXPECT_NE(tablet.out.find("Error initializing tablet.  Check connections."), std::string::npos)
      << tablet.out;
  vexlo_test::RunResult digitizer = Run("/M:A", "", shots.path(), false);
  EXPECT_EQ(digitizer.exit_code, 1);
  EXPECT_NE(digitizer.out.find("ADI digitizer driver not found at interrupt 0x79"),
            std::string::npos)
      << digitizer.out;
}

}  // namespace
