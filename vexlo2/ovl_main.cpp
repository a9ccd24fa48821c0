// The host entry of VEXLO2.OVL, the plot program that VEXLOADI starts.
#include "pc/pc.h"
#include "vexlo2/vexlo2.h"

namespace {

int OverlayMain(int argc, char** argv) {
  return vexlo2::PlotProgramMain(argc, argv, "VEXLO-A.CFG");
}

}  // namespace

int main(int argc, char** argv) {
  return pc::RunProgram(argc, argv, "VEXLO2.OVL", &OverlayMain, {});
}
