// The host entry of VEXLOADI: the program runs on the PC.
#include "pc/core/program.h"
#include "vexloadi/startup/startup.h"

int main(int argc, char** argv) {
  return pc::RunProgram(argc, argv, "VEXLOADI.EXE", &vexloadi::VexloadiMain);
}
