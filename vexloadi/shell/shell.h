// Shell services that the rest of VEXLOADI calls: the fatal out-of-memory
// stop, giving back the text screen, the beep, the key flush, and viewing a
// selection of files.
#pragma once

#include <cstdint>

// The names handed to the viewer (up to four, 13 characters each) and the
// directory they lie in (without drive; "\" for the root, "" for the
// current directory).
extern char ViewNames[4][13];
extern char CurrentPath[81];
extern bool DisplayNotStarted;

[[noreturn]] void FatalOutOfMemory();
void RestoreTextScreen();
void Beep();
void FlushKeys();
void SetCursorVisible(bool on);
void ViewSelection(int count);

// The DOS critical-error handler of the shell: 0 ignore, 1 retry, 2 abort.
int CriticalErrorHandler(uint16_t error_code, uint16_t device_word);
void InstallCriticalErrorHandler();

// One run of the file manager; 1 when it is to run again, 0 on eXit.
int ShellCycle(const char* directory_argument);
void TitleScreen();
