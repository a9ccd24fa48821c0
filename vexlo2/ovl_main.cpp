// The host entry of VEXLO2.OVL, the plot program that VEXLOADI starts.
#include "pc/pc.h"
#include "vexlo2/vexlo2.h"

namespace {

int OverlayMain(int argc, char** argv) {
  // The bare name is joined to the directory part of argv[0], so a path there keeps the settings
  // beside the program, while $PF.TMP is opened by its bare name. A PLOT run ends in
  // pc::dos::Exit.
  return vexlo2::PlotProgramMain(argc, argv, "VEXLO-A.CFG");
}

}  // namespace

int main(int argc, char** argv) {
  // The usage text repeats the settings file name that OverlayMain passes, so the two must change
  // together.
  return pc::RunProgram(argc, argv, "VEXLO2.OVL", &OverlayMain, {},
                        {.version = "4.0",
                         .help_switch = nullptr,
                         .usage = "The printer-plot program that vexloadi starts for PLOT.\n"
                                  "  VEXLO2.OVL INIT DRAWING   the plot settings, kept in "
                                  "VEXLO-A.CFG beside it\n"
                                  "  VEXLO2.OVL PLOT DRAWING   prints the plot vector file "
                                  "$PF.TMP of the current folder\n"});
}
