// The pointing devices: the ADI digitizer driver, the Summagraphics tablet
// on a serial port, and the mouse drivers. Every reading moves a position
// that the caller keeps (device dots, x to the right, y upward) and returns
// a button code, whatever the device:
//   negative  nothing new happened
//   0         a report without a button
//   4         the pick button (left mouse button, digitizer pick, first
//             tablet button)
//   1         the second button (right mouse button, the digitizer's other
//             button, any other tablet button)
//   2         the middle mouse button, added to 1 or 4 when pressed together
#pragma once

#include "pc/pc.h"
#include "vexloadi/devices/rect.h"
#include "vexloadi/startup/settings.h"

namespace vexloadi {

// The five registers of the tablet's serial port.
struct TabletPorts {
  uint16_t data = 0x3F8;
  uint16_t interrupt_enable = 0x3F9;
  uint16_t line_control = 0x3FB;
  uint16_t modem_control = 0x3FC;
  uint16_t line_status = 0x3FD;
};

// The digitizer and the tablet share the steps; each has its own last
// position.
struct DigitizerState {
  uint16_t step_x = 10, step_y = 10;  // divisors of the raw coordinates
  uint16_t last_x = 0, last_y = 0;    // the digitizer's divided raw position
  uint16_t tablet_last_x = 0, tablet_last_y = 0;
  int16_t tablet_buttons = 0;  // 2 no button, 3 first button, 4 another
  int16_t tablet_timeout = 0;  // polls to wait for the start of a report
  TabletPorts tablet_ports;
};

// The mouse state the mouse drivers keep and ReadMouse takes. The drivers
// change it from their interrupt side (ApplyMouseReport).
struct MouseState {
  uint16_t report = 0x8000;                  // button bits of the last report; bit 15: already read
  int16_t gathered_x = 0, gathered_y = 0;    // units moved since the last read
  int16_t remainder_x = 0, remainder_y = 0;  // sixteenths carried to the next report
  uint8_t ratio_x = 16, ratio_y = 16;        // sixteenths of a unit per count
  int16_t min_x = -32767, min_y = -32767, max_x = 32767, max_y = 32767;
  int16_t x = 0, y = 0;  // the drivers' own position
  // 0 serial or nothing installed, 0xFF the DOS mouse driver, any other value
  // the bus mouse (the interrupt controller mask byte of its line).
  uint8_t mode = 0;
  uint16_t last_buttons = 0;     // the buttons of the previous device report
  pc::FarPtr event_routine = 0;  // ours, as given to the DOS mouse driver
  // The wheel of a DOS mouse driver that has one: notches turned and not yet
  // taken, positive away from the user.
  bool wheel = false;
  int16_t wheel_steps = 0;

  // The installed driver.
  uint16_t serial_base = 0x3F8;     // 0x3F8 COM1, 0x2F8 COM2
  uint16_t bus_base = 0x23C;        // the bus mouse's first port
  uint8_t interrupt_mask = 0xEF;    // controller mask byte that opens the line
  pc::FarPtr handler = 0;           // our interrupt handler, while installed
  pc::FarPtr saved_vector = 0;      // the vector it replaced
  uint8_t saved_vector_number = 0;  // 0: none saved
  bool serial_installed = false;
  // The serial report being assembled: 0 waiting for the first byte.
  uint8_t packet_state = 0;
  int8_t report_dx = 0, report_dy = 0;
  uint8_t report_buttons = 0;
};

// The viewer's cursors (cursor.h): both stand at one position.
struct CursorState {
  Point CursorPosition;  // device dots
  uint8_t crosshair_shown = 0;
  uint8_t arrow_shown = 0;
};

// PointerState::list_mode.
constexpr uint8_t kListClosed = 0;
constexpr uint8_t kListOpen = 1;
constexpr uint8_t kListPageUp = 97;
constexpr uint8_t kListPageDown = 98;

struct PointerState {
  DigitizerState digitizer;
  MouseState mouse;
  CursorState cursor;
  // Whether a list or a pull-down of the viewer is open, which frees the
  // pointer to the left edge; the page keys ask for the previous and the
  // next page through it.
  uint8_t list_mode = kListClosed;

  // Back to the state before start-up (tests).
  void Reset() { *this = PointerState{}; }
};

extern PointerState Pointer;

// The ADI digitizer driver at interrupt 0x79. StartDigitizer ends the
// program with exit code 1 when there is none or it does not start.
void StartDigitizer();
void ReadDigitizer(int16_t* x, int16_t* y, int16_t* buttons, bool clamp);
void EndDigitizer();
// The divisors of raw digitizer and tablet coordinates (0 counts as 1).
void SetDigitizerStep(int sx, int sy);

// The tablet on COM1 (port 1) or COM2 (port 2). StartTablet ends the program
// with exit code 1 when the tablet does not answer.
void StartTablet(int port);
void ReadTablet(int16_t* x, int16_t* y, int16_t* buttons, bool clamp);

// The mouse drivers, installed for a mouse code of start-up (kDosDriver the
// DOS mouse driver; codes without a driver install nothing, and ReadMouse then
// never reports anything).
void StartMouse(Mouse code);
void StopMouse();
// The position is kept within these bounds; each pair is put in order.
void SetMouseRange(int x0, int y0, int x1, int y1);
// Sixteenths of a unit per device count, per axis.
void SetMouseRatio(int rx, int ry);
void ReadMouse(int16_t* x, int16_t* y, int16_t* buttons);
// The wheel's notches since the last call (positive away from the user), 0
// without a wheel.
int TakeWheelSteps();
// One complete device report of the drivers' interrupt side: counts across
// and upward (signed bytes) and the button bits (4 left, 1 right, 2 middle).
void ApplyMouseReport(int dx, int dy, int buttons);

// Keeps a position on the graphics area: x in 0 ... pixdots (a negative x is
// kept while the viewer's list mode is set), y in 0 ... piydots, a y above
// it going to piydots + 2, the row of the menu bar.
void ClampPointer(int16_t* x, int16_t* y);

}  // namespace vexloadi
