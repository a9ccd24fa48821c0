// The machine's tables of the processor side: the far map of data blocks,
// the registered routines and their code marks, the interrupt vector table
// and the port bus. The machine holds one of each (Machine::bus); only
// interrupts.cpp looks inside, and the BIOS's key check at the vectors.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "pc/core/ports.h"
#include "pc/core/regs.h"

namespace pc::detail {

// Data blocks get segments from a ring (FarMemory::bases); a block seen
// again keeps its segment while it is among the last kDataSegments mapped.
// The block mapped or looked up last (FarMemory::last) stays mapped until
// another block takes its slot, and that block is then the last one.
// A program sends its packets from a few places (its stack at the depths
// of a few callers, a record or two of its own) turn by turn, so blocks
// looked up are also kept in a small table by their address's bits, found
// there without hashing; a block leaves it when its slot goes to another.
struct FarMap {
  std::unordered_map<const void*, uint16_t> segment_of;
  uint32_t next = 0;
  static constexpr size_t kNearBlocks = 64;
  std::array<LastFarBlock, kNearBlocks> near{};
  static size_t NearIndex(const void* block) {
    // Stack frames and records lie 16 bytes apart at the least.
    return (reinterpret_cast<uintptr_t>(block) >> 4) % kNearBlocks;
  }
};

// A registered routine as it is called: its entry and context. A routine
// registered as a FarRoutine is held here, and is the context of an entry
// that calls it. An empty slot has no entry.
struct RoutineSlot {
  FarEntry entry = nullptr;
  void* context = nullptr;
  std::unique_ptr<FarRoutine> function;
};

// Routines by number: the address is made from the number, so a call finds
// its routine without a search. The numbers go on from machine to machine,
// so that an address kept from an ended machine is known for one.
struct Routines {
  std::vector<RoutineSlot> slots;  // numbers first_id upward
  uint32_t first_id = 1;
  // The FarRoutines running; one unregistered meanwhile (perhaps itself)
  // is kept until none runs. Entries are their owners' to keep.
  int running = 0;
  std::vector<std::unique_ptr<FarRoutine>> retired;
  // The routine called last and its address: a program calls one routine
  // many times over (a driver's packet handler). Forgotten whenever a
  // routine goes.
  FarPtr last_code = 0;
  FarEntry last_entry = nullptr;
  void* last_context = nullptr;
};

struct PortRange {
  uint16_t first, last;
  PortDevice device;
};

struct Bus {
  Bus();
  FarMemory far_memory;
  FarMap far_map;
  Routines routines;
  // The routine called last while it may be called at once (regs.h).
  DirectCall direct_call;
  std::array<FarPtr, 256> vectors{};
  // The BIOS's own keyboard service: while vector 16h holds it, no program
  // has taken the keyboard interrupt.
  FarPtr bios_keyboard = 0;
  std::vector<PortRange> ports;
  // The signature words that routines carry before their entries.
  std::unordered_map<FarPtr, std::pair<uint16_t, uint16_t>> marks;
};

// From the next far call on, every call goes the whole way until one has
// (a routine went, an interrupt line opened).
void ForgetDirectCall();

}  // namespace pc::detail
