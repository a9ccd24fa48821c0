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
  return pc::RunProgram(argc, argv, "VEXLO2.EXE", &StandaloneMain, {});
}
