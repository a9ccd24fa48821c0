// The host entry of the second build of the plot program, which runs on its
// own from the command line with its own settings file.
#include "pc/pc.h"
#include "vexlo2/vexlo2.h"

namespace {

int StandaloneMain(int argc, char** argv) {
  return vexlo2::PlotProgramMain(argc, argv, "VEXLO.CFG");
}

}  // namespace

int main(int argc, char** argv) {
  return pc::RunProgram(
      argc, argv, "VEXLO2.EXE", &StandaloneMain, {},
      {.version = "4.0",
       .help_switch = nullptr,
       .usage = "  vexlo2 INIT DRAWING   the plot settings: printer, origin, area, "
                "orientation,\n"
                "                        to a file or not, calibration; kept in "
                "VEXLO.CFG\n"
                "  vexlo2 PLOT DRAWING   prints the plot vector file $PF.TMP of the "
                "current folder\n"});
}
