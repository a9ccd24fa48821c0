/*
 * Moves the machine between the text shell, the viewer's display and DOS, with the shared
 * ShellState carrying what must outlast each step. ViewSelection saves the text screen, runs the
 * viewer and puts the screen back. The critical-error handler can also end the shell from inside a
 * disk call; there TermDisplay comes before RestoreTextScreen, which clears the text screen.
 */
#include "vexloadi/shell/shell.h"

#include "pc/pc.h"
#include "vexloadi/devices/detect.h"
#include "vexloadi/devices/display.h"
#include "vexloadi/devices/pointer.h"
#include "vexloadi/shell/screen.h"
#include "vexloadi/startup/settings.h"
#include "vexloadi/viewer/viewer.h"

namespace vexloadi {

ShellState Shell;

void RestoreTextScreen() {
  pc::dos::Free(Startup.StartDirectory);
  // Cleared so that a second call cannot free the same block again.
  Startup.StartDirectory = nullptr;
  pc::con::Window(1, 1, 80, 25);
  pc::con::TextAttr(7);
  SetCursorVisible(true);
  pc::con::ClrScr();
  if (Startup.PointingDeviceKind == PointingDevice::kAdiDigitizer && !Startup.AcadMode &&
      !Shell.DisplayNotStarted) {
    EndDigitizer();
  } else {
    StopMouse();
  }
}

void FlushKeys() {
  while (pc::bios::KeyWaiting()) pc::bios::ReadKey();
}

void SetCursorVisible(bool on) {
  // Bit 5 of the start line, 0x20 in the high byte, hides the cursor.
  pc::bios::SetCursorShape(on ? Startup.saved_cursor_shape : 0x2000);
}

void ViewSelection(int count) {
  if (count <= 0) return;
  Shell.view_cells = static_cast<uint8_t*>(pc::dos::Alloc(80 * 25 * 2));
  if (Shell.view_cells == nullptr) FatalOutOfMemory();
  pc::con::GetText(1, 1, 80, 25, Shell.view_cells);
  if (Shell.DisplayNotStarted) {
    InitDisplay(Startup.adi_vector, Startup.screen_config);
    Shell.DisplayNotStarted = false;
  }
  ViewFiles(Shell.ViewNames, count);
  pc::bios::IdleTurns(65535);
  pc::con::PutText(1, 1, 80, 25, Shell.view_cells);
  ShowPathTitle();
  pc::dos::Free(Shell.view_cells);
  Shell.view_cells = nullptr;
  SetCursorVisible(false);
  // Keys still waiting from the viewer would otherwise act as shell commands.
  FlushKeys();
}

int CriticalErrorHandler(uint16_t error_code, uint16_t device_word) {
  if (device_word & 0x8000) return 0;
  pc::con::Window(10, 24, 79, 24);
  char text[64];
  // The low byte counts drives from 0, so 2 names drive C; the $ ends the string for DOS.
  std::snprintf(text, sizeof text, "\aError reading drive %c!  Abort, Retry, or Ignore:$",
                'A' + (device_word & 0xFF));
  pc::dos::PrintDollarString(text);
  int key = std::toupper(pc::dos::GetCharNoEcho());
  if (key == 'A') {
    TermDisplay();
    RestoreTextScreen();
    return 2;
  }
  return key == 'R' ? 1 : 0;
}

void InstallCriticalErrorHandler() {
  pc::FarPtr& handler = Shell.critical_error_handler;
  // The routine is registered on the first call, while the vector is set on each.
  if (handler == 0) {
    handler = pc::RegisterRoutine([](pc::Regs& r, std::span<const uint16_t>) {
      // DOS hands the error in DI and the device in AX (bit 15 clear for a
      // disk, the drive in AL); the answer goes back in AL.
      r.set_al(uint8_t(CriticalErrorHandler(r.di, r.ax)));
    });
  }
  pc::SetVector(0x24, handler);
}

}  // namespace vexloadi
