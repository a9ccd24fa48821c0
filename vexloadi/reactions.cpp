/*
 * Puts the text screen back before a fatal message is printed and the program ends, and gives
 * lesser troubles a beep or a message that waits for a key.
 */
#include "vexloadi/reactions.h"

#include "pc/pc.h"
#include "vexloadi/devices/display.h"
#include "vexloadi/shell/shell.h"
#include "vexloadi/startup/settings.h"

namespace vexloadi {

void FatalOutOfMemory() {
  GoText();
  if (!Shell.DisplayNotStarted && !Startup.AcadMode) TermDisplay();
  RestoreTextScreen();
  pc::dos::Puts("\nFatal Error: Out of Memory");
  pc::dos::Exit(1);
}

void ReportError(const char* message) {
  pc::dos::Printf("\n %s \n press a key ", message);
  pc::bios::ReadKey();
}

void Beep() {
  pc::bios::SpeakerOn(150);
  pc::bios::IdleTurns(20000);
  pc::bios::SpeakerOff();
}

}  // namespace vexloadi
