// PRMSET: asks the display driver for its screen parameters and saves them
// in VEXLOADI.PRM beside itself.
#pragma once

#include <cstdint>

#include "common/kinit.h"

// In a namespace of its own: VEXLOADI has its own kinit and GoText, and the
// tests link both programs.
namespace prmset {

extern const char* path;
extern int16_t intVector;
extern int16_t dispOpt;
extern Kinit kinit;
extern Pkfonly kfonly;
extern pc::FarPtr pkthndlr;

int PrmsetMain(int argc, char** argv);
void SetAdiOptions(int argc, char** argv);
void InitADI(int16_t vector, int16_t config);
void TermADI();
void GoText();
int WriteKinit();

}  // namespace prmset
