// PRMSET: asks the display driver for its screen parameters and saves them
// in VEXLOADI.PRM beside itself.
#pragma once

#include "common/kinit.h"
#include "pc/pc.h"

// In a namespace of its own: VEXLOADI has its own kinit and GoText, and the
// tests link both programs.
namespace prmset {

// The program's state, set anew by every run.
struct PrmsetState {
  const char* path = nullptr;  // argv[0]
  int16_t intVector = 0x7A;
  int16_t dispOpt = int16_t(0x8027);
  Kinit kinit;
  Pkfonly kfonly;
  pc::FarPtr pkthndlr = 0;

  void Reset() { *this = PrmsetState{}; }
};

extern PrmsetState State;

int PrmsetMain(int argc, char** argv);
void SetAdiOptions(int argc, char** argv);
void InitADI(int16_t vector, int16_t config);
void TermADI();
void GoText();
int WriteKinit();

}  // namespace prmset
