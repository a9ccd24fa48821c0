// Far addresses, registered routines, the interrupt vector table and the
// port bus.
#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

#include "pc/core/machine.h"
#include "pc/core/pic.h"
#include "pc/core/ports.h"
#include "pc/core/regs.h"

namespace pc {
namespace {

using detail::kDataSegments;
using detail::kFirstDataSegment;

// Data blocks get segments from a ring (detail::far_bases); a block seen
// again keeps its segment while it is among the last kDataSegments mapped.
// The block mapped or looked up last (detail::last_far_block) stays mapped
// until another block takes its slot, and that block is then the last one.
struct FarMap {
  std::unordered_map<const void*, uint16_t> segment_of;
  uint32_t next = 0;
};

// Plain objects, not made on first use: every far call reaches them.
FarMap far_map;

FarMap& Map() {
  return far_map;
}

// Code addresses: segment 0xC000 upward, four bytes a routine.
constexpr uint16_t kCodeSegment = 0xC000;

// Routines by number: the address is made from the number, so a call finds
// its routine without a search. The numbers go on across boots, so that an
// address kept from an earlier machine names nothing.
struct Routines {
  std::vector<std::unique_ptr<FarRoutine>> slots;  // numbers first_id upward
  uint32_t first_id = 1;
  uint32_t next_id = 1;
  // Routines unregistered while some routine runs (perhaps themselves) are
  // kept until no routine runs.
  int running = 0;
  std::vector<std::unique_ptr<FarRoutine>> retired;
  // The routine called last and its address: a program calls one routine
  // many times over (a driver's packet handler). Forgotten whenever a
  // routine goes.
  FarPtr last_code = 0;
  FarRoutine* last_routine = nullptr;
};

Routines routines;

Routines& Code() {
  return routines;
}

std::array<FarPtr, 256>& Vectors() {
  static std::array<FarPtr, 256> vectors{};
  return vectors;
}

struct PortRange {
  uint16_t first, last;
  PortDevice device;
};

std::vector<PortRange>& Ports() {
  static std::vector<PortRange> ports;
  return ports;
}

// The slot of the routine at a code address, or null when the address
// names no routine of this machine. Part of every far call.
[[gnu::always_inline]] inline std::unique_ptr<FarRoutine>* Slot(Routines& r, FarPtr code) {
  uint16_t segment = FarSegment(code), offset = FarOffset(code);
  if (segment < kCodeSegment || (offset & 3) != 0) return nullptr;
  uint32_t id = (uint32_t(segment - kCodeSegment) << 14) | (offset >> 2);
  if (id < r.first_id || id - r.first_id >= r.slots.size()) return nullptr;
  return &r.slots[id - r.first_id];
}

// Apart from the calls, which seldom retire a routine.
[[gnu::noinline]] void ClearRetired(Routines& r) {
  r.retired.clear();
}

// Counts a routine running, also when it ends by an exception.
class Running {
 public:
  explicit Running(Routines& r) : r_(r) { ++r_.running; }
  ~Running() {
    if (--r_.running == 0 && !r_.retired.empty()) ClearRetired(r_);
  }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

 private:
  Routines& r_;
};

}  // namespace

detail::LastFarBlock detail::last_far_block;
const void* detail::far_bases[kDataSegments] = {};

// A block not mapped last: looked up, or given the next slot of the ring.
FarPtr detail::MapFarAddress(const void* block) {
  if (block == nullptr) return 0;
  FarMap& m = Map();
  auto found = m.segment_of.find(block);
  uint16_t segment = 0;
  if (found != m.segment_of.end()) {
    segment = found->second;
  } else {
    uint32_t slot = m.next;
    m.next = (m.next + 1) % kDataSegments;
    const void*& base = detail::far_bases[slot];
    if (base != nullptr) m.segment_of.erase(base);
    base = block;
    segment = uint16_t(kFirstDataSegment + slot);
    m.segment_of[block] = segment;
  }
  last_far_block = {block, MakeFar(segment, 0)};
  return last_far_block.address;
}

FarPtr RegisterRoutine(FarRoutine routine) {
  Routines& r = Code();
  uint32_t id = r.next_id++;
  r.slots.resize(id - r.first_id + 1);
  r.slots.back() = std::make_unique<FarRoutine>(std::move(routine));
  return MakeFar(uint16_t(kCodeSegment + (id >> 14)), uint16_t((id & 0x3FFF) << 2));
}

namespace {

// The signature words that routines carry before their entries.
std::unordered_map<FarPtr, std::pair<uint16_t, uint16_t>>& Marks() {
  static std::unordered_map<FarPtr, std::pair<uint16_t, uint16_t>> marks;
  return marks;
}

}  // namespace

void SetRoutineMarks(FarPtr code, uint16_t first, uint16_t second) {
  Marks()[code] = {first, second};
}

uint16_t PeekCodeWord(FarPtr address) {
  const auto& marks = Marks();
  if (marks.empty()) return 0;
  if (auto at = marks.find(address + 4); at != marks.end()) return at->second.first;
  if (auto at = marks.find(address + 2); at != marks.end()) return at->second.second;
  return 0;
}

void UnregisterRoutine(FarPtr code) {
  Marks().erase(code);
  Routines& r = Code();
  r.last_code = 0;
  r.last_routine = nullptr;
  std::unique_ptr<FarRoutine>* slot = Slot(r, code);
  if (slot == nullptr || *slot == nullptr) return;
  if (r.running > 0) r.retired.push_back(std::move(*slot));
  slot->reset();
}

namespace {

// Both forms of a far call in one body: packets come by the million.
inline void Call(FarPtr code, Regs& regs, std::span<const uint16_t> stack) {
  if (Machine* m = detail::booted_machine) m->SafePoint();
  Routines& r = Code();
  FarRoutine* routine = r.last_routine;
  if (code != r.last_code || routine == nullptr) {
    std::unique_ptr<FarRoutine>* slot = Slot(r, code);
    if (slot == nullptr || *slot == nullptr) return;
    routine = slot->get();
    r.last_code = code;
    r.last_routine = routine;
  }
  Running running(r);
  (*routine)(regs, stack);
}

}  // namespace

void CallFar(FarPtr code, Regs& regs, std::span<const uint16_t> stack) {
  Call(code, regs, stack);
}

void CallFar(FarPtr code, std::span<const uint16_t> stack) {
  Regs regs;
  Call(code, regs, stack);
}

FarPtr GetVector(uint8_t number) {
  return Vectors()[number];
}

void SetVector(uint8_t number, FarPtr handler) {
  Vectors()[number] = handler;
}

void Int86(uint8_t number, Regs& regs) {
  FarPtr handler = Vectors()[number];
  if (handler == 0) return;
  CallFar(handler, regs, {});
}

void AttachPorts(uint16_t first, uint16_t last, PortDevice device) {
  Ports().push_back({first, last, std::move(device)});
}

uint8_t In(uint16_t port) {
  for (auto& range : Ports()) {
    if (port >= range.first && port <= range.last && range.device.in) return range.device.in(port);
  }
  return 0xFF;
}

void Out(uint16_t port, uint8_t value) {
  for (auto& range : Ports()) {
    if (port >= range.first && port <= range.last && range.device.out) {
      range.device.out(port, value);
      return;
    }
  }
}

void DisableInterrupts() {
  TheMachine().interrupts_enabled = false;
}

void EnableInterrupts() {
  TheMachine().interrupts_enabled = true;
  // A handler that lets interrupts in again is not waiting for input.
  if (detail::ServingInterrupt()) return;
  // A program that lets interrupts in is waiting for what they bring (a
  // loop over the mouse state): it polls, so time passes and a script goes
  // on even when the loop makes no other call.
  TheMachine().PollInput();
}

}  // namespace pc

namespace pc::detail {

void ResetInterruptTables() {
  Vectors().fill(0);
  Routines& r = Code();
  r.last_code = 0;
  r.last_routine = nullptr;
  for (auto& slot : r.slots) {
    if (slot != nullptr && r.running > 0) r.retired.push_back(std::move(slot));
  }
  r.slots.clear();
  r.first_id = r.next_id;
  Marks().clear();
  Ports().clear();
}

}  // namespace pc::detail
