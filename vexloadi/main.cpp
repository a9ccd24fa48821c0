// The host entry of VEXLOADI: the program runs on the PC.
#include "pc/pc.h"
#include "vexloadi/startup/startup.h"

int main(int argc, char** argv) {
  return pc::RunProgram(argc, argv, "VEXLOADI.EXE", &vexloadi::VexloadiMain,
                        {.adi_display = true, .dos_mouse = true}, {.version = "4.0"});
}
