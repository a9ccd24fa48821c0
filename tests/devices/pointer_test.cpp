// The pointing devices against the machine's device models: the digitizer
// driver, the tablet on the 8250 model, the DOS mouse driver fed by a
// headless script.
#include "pc/core/pointer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pc/core/machine.h"
#include "pc/core/settings.h"
#include "pc/core/text_screen.h"
#include "pc/devices/devices.h"
#include "tests/support/machine.h"
// Program headers last: they forbid host calls from here on.
#include "pc/pc.h"
#include "vexloadi/devices/display.h"
#include "vexloadi/devices/pointer.h"
#include "vexloadi/startup/program_state.h"
#include "vexloadi/startup/settings.h"
#include "vexloadi/viewer/viewer_state.h"

using namespace vexloadi;

namespace {

// Feeds the digitizer, the tablet and the DOS mouse driver with device input and checks the
// pointer move and button code of each reading. A start routine that fails ends the program by
// throwing pc::ProgramEnd; ExitCodeOf turns that into the exit code and gives -1 when the call
// returned normally. Input comes from queued digitizer reports, host pointer calls, the bytes of a
// serial device or a key script. The program keeps its side in the globals Pointer, Startup and
// Display, so ResetProgramState follows the boot before a device is started.
int ExitCodeOf(void (*call)(int), int argument) {
  try {
    call(argument);
  } catch (const pc::ProgramEnd& end) {
    return end.exit_code;
  }
  return -1;
}

void BootWith(vexlo_test::TestMachine& machine, const pc::Settings& settings) {
  machine.Boot({.settings = settings});
  ResetProgramState();
}

// One step of a device: what the device reports, then one reading.
struct Step {
  // For the three button kinds, a is the button: 0 left, 1 right. kClick presses and releases
  // before a single reading, so the press has to be remembered until then. The cases fill the
  // fields by position, which makes their order matter.
  enum Kind { kReport, kMove, kPress, kRelease, kClick, kNothing } kind;
  int a = 0, b = 0, c = 0, d = 0;  // kReport: AX, BX, CX, DX; kMove: host pixels
  int dx = 0, dy = 0;              // the pointer's expected move
  int code = 0;                    // the expected button code
};

struct DeviceCase {
  const char* name;
  int kind;  // 1 the digitizer, 2 the tablet on COM1
  std::vector<Step> steps;
};

class DeviceArithmetic : public testing::TestWithParam<DeviceCase> {};

TEST_P(DeviceArithmetic, MovesAndButtons) {
  vexlo_test::TestMachine machine;
  const DeviceCase& c = GetParam();
  pc::Settings settings;
  settings.digitizer = c.kind == 1;
  settings.com1 = c.kind == 2 ? "tablet" : "";
  BootWith(machine, settings);
  // The host pointer at the bottom left: raw (0, 0).
  pc::PointerMoveTo(0, 199);
  if (c.kind == 1) {
    // StartDigitizer takes no argument, so a lambda without captures adapts it to the function
    // pointer that ExitCodeOf expects.
    ASSERT_EQ(ExitCodeOf([](int) { StartDigitizer(); }, 0), -1);
    EXPECT_EQ(Startup.PointingDeviceKind, PointingDevice::kAdiDigitizer);
  } else {
    ASSERT_EQ(ExitCodeOf(StartTablet, 1), -1);
    EXPECT_GT(Pointer.digitizer.tablet_timeout, 0);
  }
  // Raw positions are divided by 10 on each axis: 1000 gives 100 and 1055 gives 105, which is a
  // move of 5.
  SetDigitizerStep(10, 10);
  // x and y start away from 0 to show that a reading adds to them. No step expects the code 7, so
  // a reading that fails to write its code is noticed at the first step.
  int16_t x = 500, y = 500, code = 7;
  for (size_t i = 0; i < c.steps.size(); ++i) {
    const Step& s = c.steps[i];
    switch (s.kind) {
      case Step::kReport:
        // AX selects the kind of report. With 2 and 3 the position is in BX and CX, and the codes
        // are 0 and 4. With 5 it is in CX and DX: after the position 10, 20 the report 900, 150,
        // 250 gives 15, 25, a move of 5, 5. The values 1, 4 and 9 move nothing; 4 gives code 1,
        // while 1 and 9 leave the last code standing.
        pc::devices::QueueDigitizerReport(uint16_t(s.a), uint16_t(s.b), uint16_t(s.c),
                                          uint16_t(s.d));
        break;
      case Step::kMove:
        pc::PointerMove(s.a, s.b);
        break;
      case Step::kPress:
        pc::PointerButton(s.a, true);
        break;
      case Step::kRelease:
        pc::PointerButton(s.a, false);
        break;
      case Step::kClick:
        pc::PointerButton(s.a, true);
        pc::PointerButton(s.a, false);
        break;
      case Step::kNothing:
        break;
    }
    const int16_t x0 = x, y0 = y;
    // The tablet gives a button once for each press. While it is held, a move still changes x and
    // y but the code is -1, and the reading at the release is -1 too; the next move gives 0. A
    // click between two readings still comes out as 4.
    if (c.kind == 1)
      ReadDigitizer(&x, &y, &code, false);
    else
      ReadTablet(&x, &y, &code, false);
    EXPECT_EQ(x - x0, s.dx) << c.name << ", step " << i;
    EXPECT_EQ(y - y0, s.dy) << c.name << ", step " << i;
    EXPECT_EQ(code, s.code) << c.name << ", step " << i;
  }
}

// Text mode: 640 x 200 host pixels, 10 raw units a pixel, so that step 10
// makes one pixel one dot (the tablet reports in units of four).
INSTANTIATE_TEST_SUITE_P(
    Part, DeviceArithmetic,
    testing::Values(DeviceCase{"digitizer moves by the change of the divided raw position",
                               1,
                               {{Step::kReport, 2, 1000, 1000, 0, 100, 100, 0},
                                {Step::kReport, 2, 1055, 990, 0, 5, -1, 0}}},
                    DeviceCase{"digitizer: the same coordinates twice are no move",
                               1,
                               {{Step::kReport, 2, 300, 400, 0, 30, 40, 0},
                                {Step::kReport, 2, 300, 400, 0, 0, 0, -1}}},
                    DeviceCase{"digitizer: every answer",
                               1,
                               {{Step::kNothing, 0, 0, 0, 0, 0, 0, -1},
                                {Step::kReport, 3, 100, 200, 0, 10, 20, 4},
                                {Step::kReport, 1, 900, 900, 900, 0, 0, 4},  // the code stays
                                {Step::kReport, 4, 900, 900, 900, 0, 0, 1},
                                {Step::kReport, 5, 900, 150, 250, 5, 5, 4},
                                {Step::kReport, 9, 900, 900, 900, 0, 0, 4}}},
                    DeviceCase{"digitizer: the host pointer",
                               1,
                               {{Step::kMove, 12, -7, 0, 0, 12, 7, 0},
                                {Step::kPress, 0, 0, 0, 0, 0, 0, 4},
                                {Step::kRelease, 0, 0, 0, 0, 0, 0, -1},
                                {Step::kPress, 1, 0, 0, 0, 0, 0, 1}}},
                    DeviceCase{"tablet: a held button once, nothing after its release",
                               2,
                               {{Step::kNothing, 0, 0, 0, 0, 0, 0, -1},  // the first report
                                {Step::kMove, 20, 0, 0, 0, 20, 0, 0},
                                {Step::kPress, 0, 0, 0, 0, 0, 0, 4},
                                {Step::kNothing, 0, 0, 0, 0, 0, 0, -1},
                                {Step::kMove, 0, -10, 0, 0, 0, 10, -1},  // moved, button held
                                {Step::kRelease, 0, 0, 0, 0, 0, 0, -1},
                                {Step::kMove, -4, 0, 0, 0, -4, 0, 0},
                                {Step::kNothing, 0, 0, 0, 0, 0, 0, -1}}},
                    DeviceCase{"tablet: other buttons and a click between two reports",
                               2,
                               {{Step::kPress, 1, 0, 0, 0, 0, 0, 1},
                                {Step::kRelease, 1, 0, 0, 0, 0, 0, -1},
                                {Step::kClick, 0, 0, 0, 0, 0, 0, 4},
                                {Step::kNothing, 0, 0, 0, 0, 0, 0, -1},
                                {Step::kNothing, 0, 0, 0, 0, 0, 0, -1}}}),
    [](const testing::TestParamInfo<DeviceCase>& info) {
      // GoogleTest allows letters, digits and underscores in these names, and the case texts have
      // spaces and colons, so the index is used.
      return "case" + std::to_string(info.index);
    });

TEST(Tablet, AnAbsentTabletEndsTheStartAndTimesOutEveryReading) {
  vexlo_test::TestMachine machine;
  BootWith(machine, pc::Settings{});
  // Nothing is attached to COM2, so the start has no tablet to talk to and ends the program with
  // code 1.
  EXPECT_EQ(ExitCodeOf(StartTablet, 2), 1);
  EXPECT_NE(pc::ScreenText(pc::TheMachine().screen).find("Error initializing tablet.  Check"),
            std::string::npos);
  // A reading from a port with nothing behind it after the timeout.
  Pointer.digitizer.tablet_ports = TabletPorts{0x2F8, 0x2F9, 0x2FB, 0x2FC, 0x2FD};
  // The ports above are COM2's data, interrupt enable, line control, modem control and line status
  // registers, filled in by hand because the start failed. The limit of 200 lets the reading come
  // back although no byte arrives.
  Pointer.digitizer.tablet_timeout = 200;
  // Starting values other than those expected after a reading show what a timeout does: x and y
  // are left alone, and the code goes from 0 to -1.
  int16_t x = 3, y = 4, code = 0;
  ReadTablet(&x, &y, &code, true);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);
  EXPECT_EQ(code, -1);
}

// A tablet that answers each request with the bytes it is given.
class ScriptedTablet : public pc::devices::SerialDevice {
 public:
  struct Byte {
    uint8_t value;
    uint8_t errors;
  };
  explicit ScriptedTablet(std::vector<Byte> answer) : answer_(std::move(answer)) {}
  void Received(uint8_t byte) override {
    // 0x50 is the request for a report; any other byte from the program gets no answer.
    if (byte != 0x50) return;
    // The whole answer is sent at once, so the reader comes to its end or its damaged byte without
    // a pause. port_ belongs to the base class and can be used once the device is attached to a
    // port.
    for (const Byte& b : answer_) port_->Send(b.value, b.errors);
  }

 private:
  std::vector<Byte> answer_;
};

TEST(Tablet, ABrokenAnswerCostsAReadingNeverAHang) {
  vexlo_test::TestMachine machine;
  using B = ScriptedTablet::Byte;
  const uint8_t kFraming = pc::devices::kFramingError;
  // Bit 7 is clear in 0x01, so none of these bytes can start a report, and there are more of them
  // than the timeout of 100 used below.
  const std::vector<B> garbage(500, B{0x01, 0});
  struct {
    const char* what;
    std::vector<B> answer;
    int dx, code;
  } cases[] = {
      {"a report cut short", {{0x81, 0}, {0x10, 0}}, 0, -1},
      {"bytes that never start a report", garbage, 0, -1},
      {"a damaged byte inside the report",
       {{0x80, 0}, {5, 0}, {0, kFraming}, {0, 0}, {0, 0}},
       0,
       -1},
      {"a damaged start, then a good report",
       {{0x80, kFraming}, {0x80, 0}, {25, 0}, {0, 0}, {0, 0}, {0, 0}},
       10,
       -1},  // the first report after the start: the state becomes "no button"
  };
  // Each case gets a fresh boot and program state, so that neither a half-read report nor the last
  // position is carried into the next one.
  for (const auto& c : cases) {
    BootWith(machine, pc::Settings{});
    pc::devices::ComPort(2)->Attach(std::make_unique<ScriptedTablet>(c.answer));
    Pointer.digitizer.tablet_ports = TabletPorts{0x2F8, 0x2F9, 0x2FB, 0x2FC, 0x2FD};
    Pointer.digitizer.tablet_timeout = 100;
    int16_t x = 0, y = 0, code = 0;
    ReadTablet(&x, &y, &code, false);
    // In the last case the damaged 0x80 is thrown away, the second 0x80 opens the report, and the
    // 25 behind it comes out as a move of 10. In the other cases x stays 0: an incomplete or
    // damaged report moves nothing.
    EXPECT_EQ(x, c.dx) << c.what;
    EXPECT_EQ(code, c.code) << c.what;
  }
}

TEST(Tablet, TheTimeoutIsHalfATimerTickOfPolls) {
  vexlo_test::TestMachine machine;
  pc::Settings settings;
  settings.com2 = "tablet";
  BootWith(machine, settings);
  // StartTablet measures how many polls fit into a timer tick and keeps half of them; in whole
  // numbers 999 / 2 is 499.
  ASSERT_EQ(ExitCodeOf(StartTablet, 2), -1);
  // A scripted machine's tick lasts 1000 polls; the measurement sees 999.
  EXPECT_EQ(Pointer.digitizer.tablet_timeout, 499);
  // The argument 2 selected COM2, whose registers begin at 0x2F8.
  EXPECT_EQ(Pointer.digitizer.tablet_ports.data, 0x2F8);
}

TEST(Digitizer, MissingOrRefusingDriverEndsTheProgram) {
  vexlo_test::TestMachine machine;
  BootWith(machine, pc::Settings{});
  // The default settings provide no digitizer driver, so the start ends with code 1 and names the
  // interrupt where it looked.
  EXPECT_EQ(ExitCodeOf([](int) { StartDigitizer(); }, 0), 1);
  EXPECT_NE(pc::ScreenText(pc::TheMachine().screen)
                .find("ADI digitizer driver not found at interrupt 0x79"),
            std::string::npos);
}

TEST(Pointer, ClampKeepsTheGraphicsAreaAndTheMenuRow) {
  vexlo_test::TestMachine machine;
  BootWith(machine, pc::Settings{});
  Display.kinit.pixdots = 639;
  Display.kinit.piydots = 449;
  struct {
    int x, y, list_mode, want_x, want_y;
  } cases[] = {{-5, -5, 0, 0, 0},
               {700, 460, 0, 639, 451},
               {-5, 449, 1, -5, 449},
               {639, 450, 0, 639, 451},
               {10, 20, 0, 10, 20}};
  for (const auto& c : cases) {
    Pointer.list_mode = uint8_t(c.list_mode);
    int16_t x = int16_t(c.x), y = int16_t(c.y);
    // x is held between 0 and pixdots. A y above the graphics area becomes piydots + 2, so 450 and
    // 460 both give 451, one place for the whole menu row. With list_mode 1 the point (-5, 449)
    // passes unchanged.
    ClampPointer(&x, &y);
    EXPECT_EQ(x, c.want_x) << c.x << "," << c.y;
    EXPECT_EQ(y, c.want_y) << c.x << "," << c.y;
  }
}

// The program's side of the mouse, driven by a headless key script the way
// a user's mouse drives it: every reading between two keys is summed.
struct MouseRun {
  std::vector<int> buttons;  // the codes of the readings that reported
  int x = 0, y = 0;
};

// x1 and y1 are the upper ends of the two ranges. The result holds the final position, counted
// from 0, and one button code for each reading that found a report.
MouseRun RunMouse(const std::string& script, int ratio_x, int ratio_y, int x1 = 32767,
                  int y1 = 32767) {
  pc::Settings settings;
  settings.host = "headless";
  // The q ends the run: KeyWaiting sees it once the mouse steps before it have been played.
  // Without a key the loop below would not stop.
  settings.keys = script + "q";
  settings.keys_given = true;
  vexlo_test::TestMachine machine({.settings = settings, .headless = true});
  ResetProgramState();
  StartMouse(Mouse::kDosDriver);
  SetMouseRatio(ratio_x, ratio_y);
  SetMouseRange(x1, y1, -32767, -32767);  // put in order by the call
  MouseRun run;
  int16_t x = 0, y = 0, code = 0;
  while (!pc::bios::KeyWaiting()) {
    ReadMouse(&x, &y, &code);
    if (code >= 0) run.buttons.push_back(code);
  }
  StopMouse();
  run.x = x;
  run.y = y;
  return run;
}

TEST(Mouse, ReadingsFollowTheScript) {
  // Each move is one report with code 0 and each click is two, press and release, which makes 0,
  // 0, 4, 0, 1, 0. Across, 10 counts times 24 / 16 are 15 units.
  MouseRun run = RunMouse("{mouse 10,0}{mouse 0,-4}{click left}{click right}", 24, 16);
  EXPECT_EQ(run.x, 15);  // 1.5 units a count across
  EXPECT_EQ(run.y, 4);   // one unit a count, upward
  EXPECT_EQ(run.buttons, (std::vector<int>{0, 0, 4, 0, 1, 0}));
}

TEST(Mouse, SixteenCountsMakeAUnitAtTheSmallestRatio) {
  // Counts times the ratio are divided by 16 and the remainder is kept. 15 counts give 0 units,
  // and one more in a later move completes the first unit.
  EXPECT_EQ(RunMouse("{mouse 15,0}", 1, 1).x, 0);
  EXPECT_EQ(RunMouse("{mouse 15,0}{mouse 1,0}", 1, 1).x, 1);
  // A long move reaches the program whole, in pieces a mouse can send.
  EXPECT_EQ(RunMouse("{mouse 300,-300}", 16, 16).x, 300);
}

TEST(Mouse, TheRangeHoldsThePosition) {
  // With x1 at 0 the pointer starts at the upper end of its range, so three moves to the right add
  // nothing.
  MouseRun run = RunMouse("{mouse 127,0}{mouse 127,0}{mouse 127,127}", 24, 16, 0, 0);
  EXPECT_EQ(run.x, 0);  // the range is (-32767 ... 0) on both axes
  // The host's -50 in y is upward and would be +50, so it is cut to 0, while x is free to go down
  // to -50.
  run = RunMouse("{mouse -50,-50}", 16, 16, 0, 0);
  EXPECT_EQ(run.x, -50);
  EXPECT_EQ(run.y, 0);
}

TEST(Mouse, ALoopOverTheMouseAloneGetsTheScript) {
  pc::Settings settings;
  settings.host = "headless";
  settings.keys = "{mouse 3,0}{click left}";
  settings.keys_given = true;
  vexlo_test::TestMachine machine({.settings = settings, .headless = true});
  ResetProgramState();
  StartMouse(Mouse::kDosDriver);
  // The code starts at -1 so that the loop is entered. No key is tested in it, so ReadMouse itself
  // must bring the script forward, or code 4 would not arrive.
  int16_t x = 0, y = 0, code = -1;
  while (code != 4) ReadMouse(&x, &y, &code);
  EXPECT_EQ(x, 3);
}

TEST(Mouse, AReportWaitsWhileInterruptsAreDisabled) {
  vexlo_test::TestMachine machine;
  machine.Boot();
  ResetProgramState();
  StartMouse(Mouse::kDosDriver);
  SetMouseRatio(16, 16);
  pc::DisableInterrupts();
  pc::PointerMove(5, 0);
  // 0x8000 is what report holds while nothing has arrived. The move waits for EnableInterrupts and
  // is then delivered once: the first reading takes it, and the second finds nothing and leaves x
  // at 5.
  EXPECT_EQ(Pointer.mouse.report, 0x8000) << "applied inside a section with interrupts off";
  pc::EnableInterrupts();
  int16_t x = 0, y = 0, code = 0;
  ReadMouse(&x, &y, &code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(x, 5);
  ReadMouse(&x, &y, &code);
  EXPECT_LT(code, 0);
  EXPECT_EQ(x, 5);
}

TEST(Mouse, NoDriverNoReadings) {
  vexlo_test::TestMachine machine;
  machine.Boot();
  ResetProgramState();
  // The settings name no mouse for COM1, so the move and the press below have no way into this
  // driver. The code starts at 0, which makes the negative result visible.
  StartMouse(Mouse::kMicrosoftCom1);  // a serial mouse: its driver is not there
  pc::PointerMove(5, 5);
  pc::PointerButton(0, true);
  int16_t x = 0, y = 0, code = 0;
  ReadMouse(&x, &y, &code);
  EXPECT_LT(code, 0);
  EXPECT_EQ(x, 0);
}

}  // namespace
