// The pointing-device starts that start-up makes. The readings, the cursors
// and the tablet's serial protocol are not built yet: the tablet start
// reports that no tablet answers, as it would on a machine without one.
#include "vexloadi/devices/pointer.h"

#include "pc/pc.h"
#include "vexloadi/devices/display.h"
#include "vexloadi/shell/shell.h"
#include "vexloadi/startup/settings.h"

namespace vexloadi {

PointerState Pointer;

namespace {

void DigitizerFailure(const char* message) {
  if (!Startup.AcadMode && !Shell.DisplayNotStarted) TermDisplay();
  RestoreTextScreen();
  pc::dos::Printf(message, 0x79);
  pc::dos::Exit(1);
}
}  // namespace

void StartDigitizer() {
  Startup.PointingDeviceKind = 0;
  if (pc::GetVector(0x79) == 0)
    DigitizerFailure("\nADI digitizer driver not found at interrupt 0x%X");
  pc::Regs r;
  r.ax = 1;
  r.bx = 1;
  pc::Int86(0x79, r);
  if (r.ax == 0) DigitizerFailure("\nUnsuccessful ADI digitizer initialization");
  Startup.PointingDeviceKind = 1;
}

void EndDigitizer() {
  pc::Regs r;
  r.ax = 2;
  pc::Int86(0x79, r);
}

void SetDigitizerStep(int sx, int sy) {
  Pointer.step_x = sx;
  Pointer.step_y = sy;
}

void StartTablet(int port) {
  RestoreTextScreen();
  pc::dos::Puts("\nError initializing tablet.  Check connections.");
  pc::dos::Exit(1);
}

void SetMouseRatio(int rx, int ry) {
  Pointer.ratio_x = rx;
  Pointer.ratio_y = ry;
}

}  // namespace vexloadi
