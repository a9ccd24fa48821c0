// The host entry of PRMSET: the program runs on the PC.
#include "pc/pc.h"
#include "prmset/prmset.h"

int main(int argc, char** argv) {
  return pc::RunProgram(argc, argv, "PRMSET.EXE", &prmset::PrmsetMain,
                        {.adi_display = true, .dos_mouse = true}, {.version = "1.0"});
}
