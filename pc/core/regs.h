// Register records, far addresses and the interrupt vector table of the PC.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <span>

#include "pc/boundary.h"

namespace pc {

// A 16-bit register set as a software interrupt sees it, in and out.
struct Regs {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, bp = 0, es = 0, ds = 0;
  uint16_t flags = 0;

  static constexpr uint16_t kCarry = 0x0001;
  static constexpr uint16_t kZero = 0x0040;

  uint8_t ah() const { return uint8_t(ax >> 8); }
  uint8_t al() const { return uint8_t(ax); }
  uint8_t bh() const { return uint8_t(bx >> 8); }
  uint8_t bl() const { return uint8_t(bx); }
  void set_ah(uint8_t v) { ax = uint16_t((ax & 0x00FF) | (v << 8)); }
  void set_al(uint8_t v) { ax = uint16_t((ax & 0xFF00) | v); }
  bool carry() const { return (flags & kCarry) != 0; }
  bool zero() const { return (flags & kZero) != 0; }
};

// A 32-bit segment:offset value. Data addresses map to host memory through
// the far map below; code addresses name routines registered with the PC.
using FarPtr = uint32_t;
constexpr FarPtr MakeFar(uint16_t segment, uint16_t offset) {
  return (FarPtr(segment) << 16) | offset;
}
constexpr uint16_t FarSegment(FarPtr p) {
  return uint16_t(p >> 16);
}
constexpr uint16_t FarOffset(FarPtr p) {
  return uint16_t(p);
}

namespace detail {
// Data blocks get the segments from kFirstDataSegment on, offset 0, from a
// ring: the block of each segment, null where none is mapped.
constexpr uint16_t kFirstDataSegment = 0x1000;
constexpr uint32_t kDataSegments = 0x8000;
// The block mapped or looked up last and its address: a program sends
// packet after packet from the same place, and finds it here.
struct LastFarBlock {
  const void* block = nullptr;
  FarPtr address = 0;
};
// The data side of the booted machine's far addresses, which the machine
// owns; far_memory points at it while the machine runs, and is null
// before the first boot and after the end.
struct FarMemory {
  // 256 KB of null pointers from calloc: fresh pages, which cost nothing
  // until a segment in them is mapped (a boot used to clear them all).
  struct Free {
    void operator()(const void** p) const { std::free(p); }
  };
  std::unique_ptr<const void* [], Free> bases { ZeroedBases() };
  LastFarBlock last;

  static const void** ZeroedBases() {
    void* block = std::calloc(kDataSegments, sizeof(const void*));
    if (block == nullptr) throw std::bad_alloc();
    return static_cast<const void**>(block);
  }
};
extern FarMemory* far_memory;
FarPtr MapFarAddress(const void* block);
}  // namespace detail

// The far address of a host data block; the same block keeps its address
// while it stays among the recently mapped ones. HostAddress maps back
// (null when no machine runs). Both are part of every packet, so the
// common case is inline.
inline FarPtr FarAddress(const void* block) {
  const detail::FarMemory* memory = detail::far_memory;
  if (memory != nullptr && block == memory->last.block && block != nullptr) {
    return memory->last.address;
  }
  return detail::MapFarAddress(block);
}
inline void* HostAddress(FarPtr p) {
  const detail::FarMemory* memory = detail::far_memory;
  // A driver reads the packet just sent, whose block the program mapped
  // last (none is mapped at 0: a null address finds the null block).
  if (memory != nullptr && p == memory->last.address) {
    return const_cast<void*>(memory->last.block);
  }
  const uint32_t index = uint32_t(FarSegment(p)) - detail::kFirstDataSegment;
  if (memory == nullptr || index >= detail::kDataSegments) return nullptr;
  const void* base = memory->bases[index];
  if (base == nullptr) return nullptr;
  return const_cast<char*>(static_cast<const char*>(base)) + FarOffset(p);
}

// A routine reachable by a far address: a software interrupt handler (the
// registers in and out) or a far procedure with stack arguments (the words
// pushed by the caller, first argument first).
using FarRoutine = std::function<void(Regs& regs, std::span<const uint16_t> stack)>;
// The same as a plain entry and the context it is given, for a routine
// called by the million (a driver's packet handler): a call is one jump,
// with nothing on the way. The context must outlive the registration.
using FarEntry = void (*)(void* context, Regs& regs, std::span<const uint16_t> stack);

// Registers a routine and returns its far code address (never null).
FarPtr RegisterRoutine(FarRoutine routine);
FarPtr RegisterRoutine(FarEntry entry, void* context);
void UnregisterRoutine(FarPtr code);

// Two words in the code just before a routine's entry, where a resident
// driver keeps its signature; PeekCodeWord reads code bytes (0 where no
// routine put any).
void SetRoutineMarks(FarPtr code, uint16_t first, uint16_t second);
uint16_t PeekCodeWord(FarPtr address);

namespace detail {
// The routine a far call may reach at once: the routine called last, while
// a front end counts the safe points and no interrupt line is open (the
// call then only counts its safe point). Whenever a call must go the whole
// way, its code is 0 and its count one that is never run down.
struct DirectCall {
  FarPtr code = 0;
  FarEntry entry = nullptr;
  void* context = nullptr;
  uint32_t* safe_points_left = &never_counted;  // the front end's count
  static inline uint32_t never_counted = 1;
};
extern DirectCall* direct_call;  // the booted machine's; null before and after
void CallFarTheWholeWay(FarPtr code, Regs& regs, std::span<const uint16_t> stack);
}  // namespace detail

// Calls the routine at a far code address as a far procedure. Inline: a
// driver's packet handler is called by the million, nearly always at once.
inline void CallFar(FarPtr code, Regs& regs, std::span<const uint16_t> stack) {
  detail::DirectCall* direct = detail::direct_call;
  if (direct != nullptr && code == direct->code && *direct->safe_points_left != 1) [[likely]] {
    --*direct->safe_points_left;
    direct->entry(direct->context, regs, stack);
    return;
  }
  detail::CallFarTheWholeWay(code, regs, stack);
}
inline void CallFar(FarPtr code, std::span<const uint16_t> stack) {
  Regs regs;
  CallFar(code, regs, stack);
}

// The interrupt vector table. A null vector raises nothing.
FarPtr GetVector(uint8_t number);
void SetVector(uint8_t number, FarPtr handler);

// The PC's first megabyte as programs read and write it directly: the BIOS
// data area at segment 0x40 (the serial port addresses, the timer tick count
// at 0040:006C, the EGA BIOS's bytes), and the adapter memory and ROMs of the
// machine profile. Addresses with nothing behind them read 0xFF and keep no
// write; the ROMs keep none either.
uint8_t PeekByte(FarPtr address);
uint16_t PeekWord(FarPtr address);
void PokeByte(FarPtr address, uint8_t value);
void PokeWord(FarPtr address, uint16_t value);

// Raises software interrupt `number` with the registers in and out.
void Int86(uint8_t number, Regs& regs);

// The port bus as a program sees it; the devices on it attach through
// ports.h. An unclaimed port reads 0xFF.
uint8_t In(uint16_t port);
void Out(uint16_t port, uint8_t value);

// Interrupts enabled or disabled (the CLI / STI of a program's critical
// sections); hardware interrupts are delivered only while enabled.
void DisableInterrupts();
void EnableInterrupts();

}  // namespace pc
