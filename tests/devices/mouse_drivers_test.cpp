// The program's own mouse drivers on the machine's device models: byte
// streams through the serial handlers, the serial and bus mice driven by the
// host pointer, the detection of mouse interfaces, and what StopMouse puts
// back.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "pc/core/machine.h"
#include "pc/core/pointer.h"
#include "pc/core/settings.h"
#include "pc/devices/devices.h"
#include "pc/devices/serial.h"
#include "tests/support/machine.h"
// Program headers last: they forbid host calls from here on.
#include "pc/pc.h"
#include "vexloadi/devices/detect.h"
#include "vexloadi/devices/pointer.h"
#include "vexloadi/startup/program_state.h"

using namespace vexloadi;

namespace {

// Runs serial byte streams and host pointer moves through the program's own mouse drivers and
// compares what ReadMouse gives back. Input enters through the port's Send or through
// pc::PointerMove and pc::PointerButton, passes the handler that StartMouse installed, and is
// folded into x, y and buttons. A negative button code means that no report arrived; otherwise 4
// is left, 1 is right and 0 is no button. The order of calls is boot, ResetProgramState,
// StartMouse, SetMouseRatio, then input and reading. StopMouse ends a run and its effect on
// vectors and interrupt masks is checked too.
struct Byte {
  int value;
  uint8_t errors = 0;
};

// A report as the reader sees it: counts at the ratio 16 (one unit each).
using Seen = std::tuple<int, int, int>;

// Turns the DOS mouse driver off whatever the caller put in settings, so that a reading can come
// from no source but the serial or bus driver under test.
void Boot(vexlo_test::TestMachine& machine, pc::Settings settings = {}) {
  settings.mouse = "none";
  machine.Boot({.settings = settings});
  ResetProgramState();
}

// Reads after every byte, so that each report shows on its own.
std::vector<Seen> Stream(Mouse code, const std::vector<Byte>& bytes) {
  vexlo_test::TestMachine machine;
  Boot(machine);
  StartMouse(code);
  SetMouseRatio(16, 16);
  // No device is attached here: bytes go straight into the port, so a stream can hold damage and
  // partial reports. The port is fixed to COM1, so the driver code must be one for COM1 as well.
  pc::devices::SerialPort* port = pc::devices::ComPort(1);
  std::vector<Seen> seen;
  int16_t x = 0, y = 0, buttons = 0;
  for (const Byte& b : bytes) {
    port->Send(uint8_t(b.value), b.errors);
    // x and y add up over the whole stream, so the difference from the values before the reading
    // is the move of one report. A byte that completes no report leaves buttons negative and adds
    // no entry.
    const int16_t x0 = x, y0 = y;
    ReadMouse(&x, &y, &buttons);
    if (buttons >= 0) seen.emplace_back(x - x0, y - y0, buttons);
  }
  StopMouse();
  return seen;
}

struct StreamCase {
  const char* name;
  Mouse code;
  std::vector<Byte> bytes;
  std::vector<Seen> seen;
};

class SerialStreams : public testing::TestWithParam<StreamCase> {};

TEST_P(SerialStreams, ReportsAsTheDriverTakesThem) {
  // Whole lists are compared, so an extra report fails as well as a missing one. An empty list
  // demands that the driver stay silent for the entire stream.
  const StreamCase& c = GetParam();
  EXPECT_EQ(Stream(c.code, c.bytes), c.seen) << c.name;
}

constexpr Mouse kMsc = Mouse::kMouseSystemsCom1, kMs = Mouse::kMicrosoftCom1;
constexpr uint8_t kFraming = pc::devices::kFramingError, kOverrun = pc::devices::kOverrun;

// Mouse Systems: 0x80 to 0x87 start a report, a clear bit among the low three is a pressed button
// (0x83 left, 0x86 right), and the next two byte pairs are moves reported separately. Microsoft:
// bit 6 marks the first byte, bits 5 and 4 are left and right, and the low four bits are the top
// bits of dy and dx. So 0x42, 0x1C makes dx 0x9C = -100, which is dropped, and 0x1D makes -99. Its
// dy counts downward and is negated: 0x5F, 0x3F, 0x3F is dx -1, dy -1 and reads as x -1, y 1.
INSTANTIATE_TEST_SUITE_P(
    Examples, SerialStreams,
    testing::Values(StreamCase{"Mouse Systems: two halves, no button",
                               kMsc,
                               {{0x87}, {5}, {-3}, {2}, {0}},
                               {{5, -3, 0}, {2, 0, 0}}},
                    StreamCase{"Mouse Systems: left, then right (inverted bits)",
                               kMsc,
                               {{0x83}, {1}, {1}, {0}, {0}, {0x86}, {0}, {0}, {0}, {0}},
                               {{1, 1, 4}, {0, 0, 4}, {0, 0, 1}, {0, 0, 1}}},
                    StreamCase{
                        "Mouse Systems: a half of -100 is dropped with the rest of its report",
                        kMsc,
                        {{0x87}, {-100}, {3}, {2}, {2}},
                        {}},
                    StreamCase{"Mouse Systems: -99 is applied",
                               kMsc,
                               {{0x87}, {-99}, {3}, {2}, {2}},
                               {{-99, 3, 0}, {2, 2, 0}}},
                    StreamCase{"Mouse Systems: dy of -100 in the second half",
                               kMsc,
                               {{0x87}, {1}, {1}, {4}, {-100}},
                               {{1, 1, 0}}},
                    StreamCase{"Mouse Systems: a first byte restarts a partial report",
                               kMsc,
                               {{0x87}, {5}, {0x83}, {1}, {2}},
                               {{1, 2, 4}}},
                    StreamCase{"Mouse Systems: bytes before a first byte are ignored",
                               kMsc,
                               {{5}, {6}, {0x87}, {1}, {1}},
                               {{1, 1, 0}}},
                    StreamCase{"Mouse Systems: a damaged byte drops the report",
                               kMsc,
                               {{0x87}, {5, kFraming}, {3}, {4}, {0x87}, {1}, {2}},
                               {{1, 2, 0}}},
                    StreamCase{"Microsoft: left button, dx 1, dy 63 downward",
                               kMs,
                               {{0x60}, {0x01}, {0x3F}},
                               {{1, -63, 4}}},
                    StreamCase{"Microsoft: the high bits, right button",
                               kMs,
                               {{0x5F}, {0x3F}, {0x3F}, {0x50}, {0}, {0}},
                               {{-1, 1, 1}, {0, 0, 1}}},
                    StreamCase{"Microsoft: dx of -100 is dropped, -99 applied",
                               kMs,
                               {{0x42}, {0x1C}, {0}, {0x42}, {0x1D}, {0}},
                               {{-99, 0, 0}}},
                    StreamCase{"Microsoft: an overrun drops the report",
                               kMs,
                               {{0x40}, {0x05, kOverrun}, {0x02}, {0x40}, {1}, {1}},
                               {{1, -1, 0}}},
                    StreamCase{"Microsoft: a first byte restarts; the mouse's M is one",
                               kMs,
                               {{'M'}, {0x60}, {0x01}, {0x40}, {0x02}, {0x03}},
                               {{2, -3, 0}}}));

TEST(SerialMouse, StartSetsTheLineUpAndStopPutsItBack) {
  vexlo_test::TestMachine machine;
  for (Mouse code : {Mouse::kMouseSystemsCom1, Mouse::kMicrosoftCom2}) {
    Boot(machine);
    const bool com2 = code == Mouse::kMicrosoftCom2;
    // COM1 uses IRQ 4 and COM2 IRQ 3. The vector is 8 plus the IRQ (0x0C, 0x0B), and the mask bit
    // is 1 shifted left by it (0x10, 0x08).
    const uint8_t vector = com2 ? 0x0B : 0x0C, line_bit = com2 ? 0x08 : 0x10;
    const pc::FarPtr before = pc::GetVector(vector);
    const uint8_t mask_before = pc::In(0x21);
    StartMouse(code);
    const pc::devices::SerialPort* port = pc::devices::ComPort(com2 ? 2 : 1);
    EXPECT_EQ(port->line().baud, 1200u);
    EXPECT_EQ(port->line().data_bits, com2 ? 7 : 8);
    // 0x0B is DTR, RTS and OUT2, while 0x08 is OUT2 alone. OUT2 lets the port's interrupt through
    // to the controller, so both drivers need it.
    EXPECT_EQ(port->modem_control(), com2 ? 0x0B : 0x08);
    EXPECT_NE(pc::GetVector(vector), before);
    EXPECT_EQ(pc::In(0x21) & line_bit, 0) << "the line is open";
    StopMouse();
    EXPECT_EQ(pc::GetVector(vector), before);
    // The line's own bit must end up set whatever it was before, and the other bits must be as
    // they were. The register at base plus 1 enables the port's interrupts and has to read 0.
    EXPECT_EQ(pc::In(0x21), mask_before | line_bit);
    EXPECT_EQ(pc::In(uint16_t((com2 ? 0x2F8 : 0x3F8) + 1)), 0);
  }
}

TEST(SerialMouse, AnotherCopyOfTheDriversKeepsItsLine) {
  vexlo_test::TestMachine machine;
  Boot(machine);
  // This routine plays a handler installed earlier: it carries the two marks, its line is unmasked
  // (0xEF clears bit 4) and the port's receive interrupt is on. All of that must be in place
  // before StartMouse, so that StopMouse finds it when the vector goes back. Unlike after an
  // ordinary stop, the mask bit then stays clear and the interrupt enable register stays 1.
  const pc::FarPtr other = pc::RegisterRoutine([](pc::Regs&, std::span<const uint16_t>) {});
  pc::SetRoutineMarks(other, 0xFADE, 0xFEED);
  pc::SetVector(0x0C, other);
  pc::Out(0x21, uint8_t(pc::In(0x21) & 0xEF));
  pc::Out(0x3F9, 1);
  StartMouse(Mouse::kMicrosoftCom1);
  StopMouse();
  EXPECT_EQ(pc::GetVector(0x0C), other);
  EXPECT_EQ(pc::In(0x21) & 0x10, 0) << "left open for the other copy";
  EXPECT_EQ(pc::In(0x3F9), 1);
}

// The serial and bus mice of the machine, moved by the host pointer.
struct HostCase {
  const char* name;
  std::string com1, com2;
  // 0 means that the machine has no bus mouse card. Otherwise this is the IRQ, and the expected
  // vector is 8 plus it, so 5 gives 0x0D.
  int bus_line;
  const char* profile;
  Mouse code;
  uint8_t vector;  // where the handler goes
};

class HostMice : public testing::TestWithParam<HostCase> {};

TEST_P(HostMice, FollowThePointer) {
  vexlo_test::TestMachine machine;
  const HostCase& c = GetParam();
  pc::Settings settings;
  settings.com1 = c.com1;
  settings.com2 = c.com2;
  settings.bus_mouse_line = c.bus_line;
  settings.profile = c.profile;
  Boot(machine, settings);
  const pc::FarPtr before = pc::GetVector(c.vector);
  StartMouse(c.code);
  // Stops here if no handler went in, since the readings below would then all be empty and hide
  // the cause.
  ASSERT_NE(pc::GetVector(c.vector), before) << c.name;
  SetMouseRatio(16, 16);
  int16_t x = 0, y = 0, buttons = 0;
  // The host pointer counts y downward and the program upward, so -5 here reads as 5.
  pc::PointerMove(10, -5);
  ReadMouse(&x, &y, &buttons);
  EXPECT_EQ(x, 10) << c.name;
  EXPECT_EQ(y, 5) << c.name << ": y upward";
  EXPECT_EQ(buttons, 0) << c.name;
  // A long move arrives whole, in reports no driver drops.
  pc::PointerMove(-300, 250);
  ReadMouse(&x, &y, &buttons);
  // x and y are positions, not moves: 10 - 300 = -290 and 5 - 250 = -245. A count in a serial
  // report is a signed byte, so 300 takes several reports, and one ReadMouse returns their sum.
  EXPECT_EQ(x, -290) << c.name;
  EXPECT_EQ(y, -245) << c.name;
  pc::PointerButton(0, true);
  ReadMouse(&x, &y, &buttons);
  EXPECT_EQ(buttons, 4) << c.name;
  pc::PointerButton(0, false);
  // The release and this press both fall before one reading. Moves are summed over the reports,
  // but the button state is that of the last one, so the code is 1.
  pc::PointerButton(1, true);
  ReadMouse(&x, &y, &buttons);
  EXPECT_EQ(buttons, 1) << c.name << ": the last report";
  ReadMouse(&x, &y, &buttons);
  EXPECT_LT(buttons, 0) << c.name << ": nothing new";
  StopMouse();
  EXPECT_EQ(pc::GetVector(c.vector), before) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Machine, HostMice,
    testing::Values(
        HostCase{"Microsoft on COM1", "mouse:microsoft", "", 0, "vga", Mouse::kMicrosoftCom1, 0x0C},
        HostCase{"Microsoft on COM2", "", "mouse:microsoft", 0, "vga", Mouse::kMicrosoftCom2, 0x0B},
        HostCase{"Mouse Systems on COM1", "mouse:mousesystems", "", 0, "vga",
                 Mouse::kMouseSystemsCom1, 0x0C},
        HostCase{"Mouse Systems on COM2", "", "mouse:mousesystems", 0, "vga",
                 Mouse::kMouseSystemsCom2, 0x0B},
        HostCase{"bus mouse on IRQ 5", "", "", 5, "vga", Mouse::kBus, 0x0D},
        HostCase{"bus mouse on IRQ 3", "", "", 3, "vga", Mouse::kBus, 0x0B},
        HostCase{"bus mouse on IRQ 4", "", "", 4, "vga", Mouse::kBus, 0x0C},
        HostCase{"bus mouse on IRQ 2 of an AT (line 9)", "", "", 2, "vga", Mouse::kBus, 0x0A},
        HostCase{"bus mouse on IRQ 2 of an XT", "", "", 2, "cga", Mouse::kBus, 0x0A}));

TEST(SerialMouse, AMicrosoftMouseWithoutPowerSendsNothing) {
  vexlo_test::TestMachine machine;
  // The Mouse Systems driver leaves DTR and RTS down.
  pc::Settings settings;
  settings.com1 = "mouse:microsoft";
  Boot(machine, settings);
  // A Mouse Systems driver meets a Microsoft mouse here, and with modem control 0x08 the mouse
  // gets no supply. buttons starts at 0, so a negative value shows that ReadMouse wrote it.
  StartMouse(Mouse::kMouseSystemsCom1);
  int16_t x = 0, y = 0, buttons = 0;
  pc::PointerMove(10, 10);
  pc::PointerButton(0, true);
  ReadMouse(&x, &y, &buttons);
  EXPECT_EQ(x, 0);
  EXPECT_LT(buttons, 0);
}

TEST(SerialMouse, AMouseUnpluggedHearsThePointerNoMore) {
  vexlo_test::TestMachine machine;
  pc::Settings settings;
  settings.com1 = "mouse:mousesystems";
  Boot(machine, settings);
  StartMouse(Mouse::kMouseSystemsCom1);
  // Attach takes ownership of a device, so null removes the mouse while the driver stays
  // installed. The move that follows must not reach the removed object.
  pc::devices::ComPort(1)->Attach(nullptr);
  pc::PointerMove(10, 10);
  int16_t x = 0, y = 0, buttons = 0;
  ReadMouse(&x, &y, &buttons);
  EXPECT_LT(buttons, 0);
}

TEST(BusMouse, ATimerPulseWithNothingNewReportsNothing) {
  vexlo_test::TestMachine machine;
  pc::Settings settings;
  settings.bus_mouse_line = 5;
  Boot(machine, settings);
  StartMouse(Mouse::kBus);
  int16_t x = 0, y = 0, buttons = 0;
  // One interrupt of the card's timer, with neither a move nor a button change behind it.
  pc::devices::BusMouseTick();
  ReadMouse(&x, &y, &buttons);
  EXPECT_LT(buttons, 0);
  pc::PointerButton(0, true);
  pc::PointerButton(0, false);
  ReadMouse(&x, &y, &buttons);
  EXPECT_EQ(buttons, 0) << "pressed and released between two reads: the release was last";
  pc::devices::BusMouseTick();
  ReadMouse(&x, &y, &buttons);
  EXPECT_LT(buttons, 0);
}

TEST(DetectMouse, EachStepReturnsWhatItFinds) {
  struct Row {
    const char* mouse;
    int bus_line;
    uint16_t found;
  };
  for (const Row& r : {Row{"auto", 5, kDetectedDosDriver}, Row{"none", 5, kDetectedBusMouse},
                       Row{"none", 0, kDetectedCom1 | kDetectedCom2}}) {
    pc::Settings settings;
    settings.bus_mouse_line = r.bus_line;
    settings.mouse = r.mouse;
    // The settings go straight to the machine, because Boot would turn off the DOS driver that the
    // first row needs.
    vexlo_test::TestMachine machine({.settings = settings});
    ResetProgramState();
    EXPECT_EQ(DetectMouse(), r.found) << r.mouse << " " << r.bus_line;
    if (r.found == kDetectedDosDriver) {
      EXPECT_EQ(pc::In(0x23D), 0) << "the bus mouse probe was not made";
    }
  }
}

TEST(BusMouse, WithoutTheCardNothingIsInstalled) {
  vexlo_test::TestMachine machine;
  Boot(machine);
  const pc::FarPtr before = pc::GetVector(0x0D);
  // The default settings hold no card. The watched vector, 0x0D, belongs to IRQ 5, and mode must
  // still be 0 afterwards.
  StartMouse(Mouse::kBus);
  EXPECT_EQ(pc::GetVector(0x0D), before);
  EXPECT_EQ(Pointer.mouse.mode, 0);
}

}  // namespace

// The wheel of the DOS mouse driver reaches a program that asked for it
// (function 11h), and only one that did.
TEST(DosMouseWheel, NotchesReachTheProgramThatAsksAndNoOtherButtonsChange) {
  pc::Settings settings;
  vexlo_test::TestMachine machine({.settings = settings});
  ResetProgramState();
  pc::Regs r;
  // Function 0 resets the driver. Function 3 returns the buttons in BX, whose high byte would
  // carry the wheel count. Int86 writes its results into r, hence the fresh registers before the
  // second call.
  r.ax = 0;
  pc::Int86(0x33, r);
  pc::PointerWheel(1);
  r = pc::Regs{};
  r.ax = 3;
  pc::Int86(0x33, r);
  EXPECT_EQ(r.bx >> 8, 0) << "a program that never asked sees no wheel";

  StartMouse(Mouse::kDosDriver);
  int16_t x = 0, y = 0, buttons = 0;
  // Takes whatever is pending from before, so that the next reading shows the two turns below.
  ReadMouse(&x, &y, &buttons);
  pc::PointerWheel(2);
  pc::PointerWheel(-1);
  // A turn is a report of its own, without a button, and moves nothing.
  ReadMouse(&x, &y, &buttons);
  EXPECT_EQ(buttons, 0);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  // 2 - 1 = 1. Taking the steps also sets the sum back to 0, as the second call shows.
  EXPECT_EQ(TakeWheelSteps(), 1) << "up is positive, notches add up";
  EXPECT_EQ(TakeWheelSteps(), 0);
  // Turned with the right button held: the notch is no button.
  pc::PointerButton(1, true);
  pc::PointerWheel(-1);
  ReadMouse(&x, &y, &buttons);
  // Press and turn fall into one reading. The report of the turn comes last and still carries the
  // held button, so the code is 1 and not 0.
  EXPECT_EQ(buttons, 1);
  EXPECT_EQ(TakeWheelSteps(), -1);
  pc::PointerButton(1, false);
  StopMouse();
}
