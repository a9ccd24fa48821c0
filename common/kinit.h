// The ADI display driver's initialisation record and the calls that every
// program makes to find and talk to the driver.
#pragma once

#include "pc/pc.h"

#pragma pack(push, 1)
// The 58-byte initialisation packet; also the content of VEXLOADI.PRM.
struct Kinit {
  int16_t pfunc = 0;
  int16_t pstat = 0;
  int16_t pconfig = 0;
  int16_t pintlev = 0;
  int16_t pixdots = 0;
  int16_t piydots = 0;
  int16_t pixdotsm = 0;
  int16_t pmodelinl = 0;
  int16_t pmnuchars = 0;
  int16_t pmaxboxes = 0;
  int16_t pmodes = 0;
  uint8_t psplit = 0;
  uint8_t phwfill = 0;
  int16_t pixwid = 0;
  int16_t pixhgt = 0;
  uint8_t phidlines = 0;
  uint8_t phidcols = 0;
  int32_t pefmodes = 0;
  int16_t pymenumax = 0;
  int16_t pnuxdots = 0;
  int16_t pnuydots = 0;
  int16_t pnuxchars = 0;
  int16_t pnuychars = 0;
  int16_t pnuxbpc = 0;
  int16_t pnuybpc = 0;
  int32_t pfdraw = 0;
  int32_t psavebl = 0;
  int16_t ybias = 0;
};

// A packet that holds only a function code.
struct Pkfonly {
  int16_t pfunc = 0;
};
#pragma pack(pop)

static_assert(sizeof(Kinit) == 58, "the kinit record is 58 bytes");
static_assert(sizeof(Pkfonly) == 2);

// The short form of the record that drivers answering AX = 1 take: without
// ybias.
constexpr uint16_t kKinitShortLength = 56;
constexpr uint16_t kKinitLength = 58;

// Capability bits of pefmodes.
constexpr int32_t kAdiUserInterface = 0x10;
constexpr int32_t kAdiSaveBuffer = 0x20;
constexpr int32_t kAdiOwnPointer = 0x80;

// The ADI packet opcodes the programs send. The display driver keeps its own
// list (pc/adi/adi.h) on purpose: it is resident on the PC, independent of
// the programs, and the programs see nothing of it but its interrupt and its
// packet handler. tests/adi/adi_opcodes_test.cpp pins the two lists to each
// other.
enum AdiOpcode : int16_t {
  kAdiInitialise = 1,
  kAdiTerminate = 2,
  kAdiClear = 3,
  kAdiVector = 5,
  kAdiTextMode = 18,
  kAdiGraphicsMode = 19,
  kAdiFillBox = 27,
  kAdiSaveSize = 28,
  kAdiSaveArea = 29,
  kAdiRestoreArea = 30,
  kAdiText = 31,
  kAdiInterfaceLine = 32,
  kAdiShowPointer = 33,
  kAdiHidePointer = 34,
};

// Raises the driver's interrupt with AX = 1, BX = config, CX = 6, DX = 0:
// AX returns 0 on failure, the record form otherwise; BX nonzero when the
// driver has no packet interface; DX:CX the packet handler.
pc::Regs CallAdiInitialise(uint8_t vector, uint16_t config);

// Hands a packet to the driver's handler: a far call with the packet's far
// address and its length on the stack. The handler is read where the
// program keeps it once the address is known: a vector's send then holds
// nothing over the mapping of a new block.
inline void SendAdiPacket(const pc::FarPtr& handler, void* packet, uint16_t length) {
  const pc::FarPtr address = pc::FarAddress(packet);
  // The address is pushed last: it is the first argument, offset word first.
  const uint16_t stack[3] = {pc::FarOffset(address), pc::FarSegment(address), length};
  pc::CallFar(handler, stack);
}

// Parses the hexadecimal value of a /I switch (text after the first "I"; a
// leading 0X accepted, reading stops at the first non-hex character); 0
// when there are no digits.
uint16_t ParseHexSwitch(const char* text);

// Applies a /N switch to the screen configuration word: a third or fourth
// character C removes the command prompt area (-1), S the screen menu area
// (-2).
uint16_t ApplyScreenSwitch(const char* argument, uint16_t config);
