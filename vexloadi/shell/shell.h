// Shell services that the rest of VEXLOADI calls: giving back the text
// screen, the key flush, and viewing a selection of files.
#pragma once

#include "pc/pc.h"
#include "vexloadi/reactions.h"

namespace vexloadi {

struct ShellState {
  // The names handed to the viewer (up to four, 13 characters each) and the
  // directory they lie in (without drive; "\" for the root, "" for the
  // current directory).
  char ViewNames[4][13] = {};
  char CurrentPath[81] = "\\";
  bool DisplayNotStarted = true;
  // The cells under the open pop-up box and its left column.
  uint8_t* popup_cells = nullptr;
  int popup_left = 0;
  // The shell's screen while the viewer has the display; still held when
  // the program ends from inside the viewer (ACAD).
  uint8_t* view_cells = nullptr;
  // The critical-error handler's routine, registered once a run.
  pc::FarPtr critical_error_handler = 0;

  // Back to the state before start-up (tests).
  void Reset() { *this = ShellState{}; }
};

extern ShellState Shell;

void RestoreTextScreen();
void FlushKeys();
void SetCursorVisible(bool on);
void ViewSelection(int count);

// The DOS critical-error handler of the shell: 0 ignore, 1 retry, 2 abort.
int CriticalErrorHandler(uint16_t error_code, uint16_t device_word);
void InstallCriticalErrorHandler();

// One run of the file manager; 1 when it is to run again, 0 on eXit.
int ShellCycle(const char* directory_argument);
void TitleScreen();

}  // namespace vexloadi
