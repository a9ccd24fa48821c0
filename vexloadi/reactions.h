// The program's common reactions to trouble, which every part may call:
// declarations only, so that including this pulls in nothing else. They
// are defined beside it, in reactions.cpp.
#pragma once

namespace vexloadi {

// Gives back the display and the text screen, writes "Fatal Error: Out of
// Memory" and ends the program with exit code 1.
[[noreturn]] void FatalOutOfMemory();
void Beep();
// Writes the message framed by "\n %s \n press a key " and waits for a key.
void ReportError(const char* message);

}  // namespace vexloadi
