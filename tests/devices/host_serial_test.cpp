// A host serial device behind COM1: a pseudo-terminal stands in for the
// cable. The program's line settings reach it through termios, its bytes
// reach the program's own Microsoft mouse driver.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "pc/core/machine.h"
#include "pc/core/settings.h"
#include "tests/support/machine.h"
// Program headers last: they forbid host calls from here on.
#include "pc/pc.h"
#include "vexloadi/devices/pointer.h"
#include "vexloadi/startup/program_state.h"

using namespace vexloadi;

namespace {

class HostSerial : public testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_path_ = ptsname(master_);
  }
  void TearDown() override {
    machine_.End();  // the port lets the terminal go before it closes
    close(master_);
  }

  void Boot(const std::string& com1) {
    pc::Settings settings;
    settings.mouse = "none";
    settings.com1 = com1;
    machine_.Boot({.settings = settings});
    ResetProgramState();
  }

  int master_ = -1;
  std::string slave_path_;
  vexlo_test::TestMachine machine_;
};

TEST_F(HostSerial, TheProgramsLineSettingsAndBytes) {
  Boot(slave_path_);
  StartMouse(Mouse::kMicrosoftCom1);
  SetMouseRatio(16, 16);
  // The line as the driver set it up: 1200 baud, no parity, one stop bit
  // (a pseudo-terminal keeps its eight data bits).
  const int slave = open(slave_path_.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios t{};
  ASSERT_EQ(tcgetattr(slave, &t), 0);
  EXPECT_EQ(cfgetospeed(&t), speed_t(B1200));
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB), 0u);
  EXPECT_EQ(t.c_lflag & ICANON, 0u) << "raw bytes";
  close(slave);
  // A Microsoft report from the other end: left button, 1 across, 63 down.
  const unsigned char report[] = {0x60, 0x01, 0x3F};
  ASSERT_EQ(write(master_, report, sizeof report), ssize_t(sizeof report));
  int16_t x = 0, y = 0, buttons = -1;
  for (int i = 0; i < 1000 && buttons < 0; ++i) {
    pc::bios::KeyWaiting();  // a poll of the program's
    ReadMouse(&x, &y, &buttons);
    if (buttons < 0) usleep(1000);
  }
  EXPECT_EQ(buttons, 4);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, -63);
  StopMouse();
}

TEST_F(HostSerial, APathThatIsNoSerialDeviceLeavesThePortEmpty) {
  testing::internal::CaptureStderr();
  Boot("/dev/null");
  StartMouse(Mouse::kMicrosoftCom1);
  StopMouse();
  Boot("/nonexistent/ttyS9");
  StartMouse(Mouse::kMicrosoftCom1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("VEXLO_COM1=/dev/null is not a serial device"), std::string::npos) << err;
  EXPECT_NE(err.find("VEXLO_COM1=/nonexistent/ttyS9 cannot be opened"), std::string::npos) << err;
}

}  // namespace
