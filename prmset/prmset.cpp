/*
 * Takes the vector and screen options from the command line, has the ADI driver at that vector
 * fill in a record, and writes the record to disk as it lies in memory. The steps pass their
 * results through State alone, so options, InitADI and WriteKinit must run in that order. The
 * driver is ended before the file is made; its answers stay in State.kinit.
 */
#include "prmset/prmset.h"

#include "common/program_file.h"

namespace prmset {

PrmsetState State;

namespace {

const char* const kUsage[] = {
    "\n\n\nUSAGE:  PRMSET [/I0xN] [/N<c><s>]",
    "\n\nwhere:  /I0xN   - optional ADI display driver interrupt vector.",
    "\n                     Ex. /I0x7A        (default)",
    "\n        /Ncs    - optional screen configuration.  Use to disable",
    "\n                  portions of the graphics screen.",
    "\n\n                     Choices:  /Nc  - no command prompt area.",
    "\n                               /Ns  - no screen menu area.",
    "\n                               /Ncs - no command prompt and",
    "\n                                      screen menu area.",
    "\n\n                  default is all areas enabled.",
};

// An interrupt number beyond 0xFF names no vector at all.
bool VectorIsNull(int16_t vector) {
  // The range test comes first because the narrowing would turn 0x17A into 0x7A and look up a
  // different vector.
  return uint16_t(vector) > 0xFF || pc::GetVector(uint8_t(vector)) == 0;
}

}  // namespace

int PrmsetMain(int argc, char** argv) {
  State.Reset();
  State.path = argv[0];
  pc::dos::Puts("\nPRMSET.EXE v1.0 - ADI display driver configuration program.");
  if (argc > 1 && std::strcmp(argv[1], "/?") == 0) {
    for (const char* line : kUsage) pc::dos::Puts(line);
    return 0;
  }
  pc::dos::Puts("\n\n");
  SetAdiOptions(argc, argv);
  InitADI(State.intVector, State.dispOpt);
  return WriteKinit();
}

// Sets only the vector back to its default; dispOpt starts from what Reset left.
void SetAdiOptions(int argc, char** argv) {
  State.intVector = 0x7A;
  for (int i = 1; i < argc; ++i) {
    // Changes argv itself, so /i0x7a is read as /I0X7A. The cast keeps a negative char away from
    // toupper, where it is undefined.
    for (char* p = argv[i]; *p != '\0'; ++p) *p = char(std::toupper(uint8_t(*p)));
    if (std::strncmp(argv[i], "/I", 2) == 0) {
      State.intVector = int16_t(ParseHexSwitch(argv[i] + 2));
      if (State.intVector == 0) State.intVector = 0x7A;
    }
    if (std::strncmp(argv[i], "/N", 2) == 0)
      State.dispOpt = int16_t(ApplyScreenSwitch(argv[i], uint16_t(State.dispOpt)));
  }
}

void InitADI(int16_t vector, int16_t config) {
  if (VectorIsNull(vector)) {
    pc::dos::Printf("\nADI display driver not found at interrupt 0x%X", unsigned(uint16_t(vector)));
    pc::dos::Exit(1);
  }
  State.kinit.pfunc = 1;
  State.kinit.pconfig = config;
  State.kinit.pintlev = 6;
  pc::Regs r = CallAdiInitialise(uint8_t(vector), uint16_t(config));
  if (r.ax == 0) {
    pc::dos::Puts("\nUnsuccessful ADI initialization");
    pc::dos::Exit(1);
  }
  if (r.bx != 0) {
    pc::dos::Puts("\nThe ADI driver does not support the packet interface.");
    pc::dos::Puts("\nRequest a newer driver (if available) from the graphics card manufacturer.");
    pc::dos::Exit(1);
  }
  State.pkthndlr = pc::MakeFar(r.dx, r.cx);
  State.kinit.ybias = 0;
  // An answer of 1 in AX gets only the short length. WriteKinit still writes the whole struct, so
  // the file's size is the same either way.
  SendAdiPacket(State.pkthndlr, &State.kinit, r.ax >= 2 ? kKinitLength : kKinitShortLength);
  TermADI();
}

// GoText uses the same kfonly packet, so the terminate code has to be stored after it returns.
void TermADI() {
  if (State.pkthndlr == 0) return;
  GoText();
  State.kfonly.pfunc = kAdiTerminate;
  SendAdiPacket(State.pkthndlr, &State.kfonly, sizeof State.kfonly);
}

void GoText() {
  State.kfonly.pfunc = kAdiTextMode;
  SendAdiPacket(State.pkthndlr, &State.kfonly, sizeof State.kfonly);
}

int WriteKinit() {
  char file_name[kBesideProgramBytes];
  uint16_t handle = 0;
  if (!FileBesideProgram(State.path, "VEXLOADI.PRM", file_name, sizeof file_name) ||
      pc::dos::Create(file_name, 0, &handle) != pc::dos::kOk) {
    pc::dos::Puts("\nError creating VEXLOADI.PRM");
    pc::dos::Exit(1);
  }
  uint16_t written = 0;
  // DOS can report success for a write cut short by a full disk, hence the check of the count too.
  if (pc::dos::Write(handle, &State.kinit, sizeof State.kinit, &written) == pc::dos::kOk &&
      written == sizeof State.kinit) {
    pc::dos::Puts("\nVEXLOADI.PRM successfully created.");
  }
  return pc::dos::Close(handle);
}

}  // namespace prmset
