// Far addresses, registered routines, the interrupt vector table and the
// port bus.
#include <array>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "pc/core/bus.h"
#include "pc/core/machine.h"
#include "pc/core/pic.h"
#include "pc/core/ports.h"
#include "pc/core/regs.h"

namespace pc {
namespace {

using detail::kDataSegments;
using detail::kFirstDataSegment;
using detail::Routines;

// Code addresses: segment 0xC000 upward, four bytes a routine.
constexpr uint16_t kCodeSegment = 0xC000;

// The number the next routine gets, of whichever machine: numbers go on
// across boots (see Routines).
uint32_t next_routine_id = 1;

detail::Bus& TheBus() {
  return TheMachine().bus;
}

Routines& Code() {
  return TheBus().routines;
}

std::array<FarPtr, 256>& Vectors() {
  return TheBus().vectors;
}

std::vector<detail::PortRange>& Ports() {
  return TheBus().ports;
}

// The slot of the routine at a code address, or null when the address
// names no routine of this machine. Part of every far call.
[[gnu::always_inline]] inline detail::RoutineSlot* Slot(Routines& r, FarPtr code) {
  uint16_t segment = FarSegment(code), offset = FarOffset(code);
  if (segment < kCodeSegment || (offset & 3) != 0) return nullptr;
  uint32_t id = (uint32_t(segment - kCodeSegment) << 14) | (offset >> 2);
  if (id < r.first_id || id - r.first_id >= r.slots.size()) return nullptr;
  return &r.slots[id - r.first_id];
}

// Whether a code address names a routine of a machine that has ended.
bool OfAnEndedMachine(const Routines& r, FarPtr code) {
  uint16_t segment = FarSegment(code), offset = FarOffset(code);
  if (segment < kCodeSegment || (offset & 3) != 0) return false;
  uint32_t id = (uint32_t(segment - kCodeSegment) << 14) | (offset >> 2);
  return id != 0 && id < r.first_id;
}

// Apart from the calls, which seldom retire a routine.
[[gnu::noinline]] void ClearRetired(Routines& r) {
  r.retired.clear();
}

// Counts a routine the PC holds (a FarRoutine) running, also when it ends
// by an exception: while one runs, one that goes is kept (it may be itself).
// An entry's context is its owner's to keep, so entries are not counted.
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

detail::FarMemory* detail::far_memory = nullptr;

detail::Bus::Bus() {
  routines.first_id = next_routine_id;
}

// A block not mapped last: found among the blocks near at hand, looked up,
// or given the next slot of the ring.
FarPtr detail::MapFarAddress(const void* block) {
  if (block == nullptr) return 0;
  detail::Bus& bus = TheBus();
  detail::FarMap& m = bus.far_map;
  detail::FarMemory& memory = bus.far_memory;
  LastFarBlock& near = m.near[FarMap::NearIndex(block)];
  if (near.block == block) {
    memory.last = near;
    return near.address;
  }
  auto found = m.segment_of.find(block);
  uint16_t segment = 0;
  if (found != m.segment_of.end()) {
    segment = found->second;
  } else {
    uint32_t slot = m.next;
    m.next = (m.next + 1) % kDataSegments;
    const void*& base = memory.bases[slot];
    if (base != nullptr) {
      m.segment_of.erase(base);
      LastFarBlock& gone = m.near[FarMap::NearIndex(base)];
      if (gone.block == base) gone = {};
    }
    base = block;
    segment = uint16_t(kFirstDataSegment + slot);
    m.segment_of[block] = segment;
  }
  memory.last = {block, MakeFar(segment, 0)};
  near = memory.last;
  return memory.last.address;
}

namespace {

// The entry of a routine registered as a FarRoutine, which is its context.
void CallFunction(void* function, Regs& regs, std::span<const uint16_t> stack) {
  Running running(Code());
  (*static_cast<FarRoutine*>(function))(regs, stack);
}

FarPtr Register(detail::RoutineSlot slot) {
  Routines& r = Code();
  uint32_t id = r.first_id + uint32_t(r.slots.size());
  next_routine_id = id + 1;
  r.slots.push_back(std::move(slot));
  return MakeFar(uint16_t(kCodeSegment + (id >> 14)), uint16_t((id & 0x3FFF) << 2));
}

}  // namespace

FarPtr RegisterRoutine(FarRoutine routine) {
  auto function = std::make_unique<FarRoutine>(std::move(routine));
  void* context = function.get();
  return Register({CallFunction, context, std::move(function)});
}

FarPtr RegisterRoutine(FarEntry entry, void* context) {
  return Register({entry, context, nullptr});
}

namespace {

std::unordered_map<FarPtr, std::pair<uint16_t, uint16_t>>& Marks() {
  return TheBus().marks;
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
  r.last_entry = nullptr;
  r.last_context = nullptr;
  detail::ForgetDirectCall();
  detail::RoutineSlot* slot = Slot(r, code);
  if (slot == nullptr || slot->entry == nullptr) return;
  if (r.running > 0 && slot->function != nullptr) r.retired.push_back(std::move(slot->function));
  *slot = detail::RoutineSlot{};
}

namespace {

// After a call the whole way: the routine called last is reached at once
// from here on while the front end counts the safe points and no line is
// open.
void NoteDirectCall(Machine& m) {
  const Routines& r = m.bus.routines;
  detail::DirectCall& direct = m.bus.direct_call;
  if (m.front == nullptr || m.pic.lines_open || r.last_entry == nullptr) {
    direct = {};
    return;
  }
  direct = {r.last_code, r.last_entry, r.last_context, m.front->SafePointCount()};
}

}  // namespace

detail::DirectCall* detail::direct_call = nullptr;

void detail::ForgetDirectCall() {
  if (MachineExists()) TheMachine().bus.direct_call = {};
}

// A far call the whole way: the safe point with its pump and interrupts,
// the routine looked up. Apart from the calls that need none of it.
void detail::CallFarTheWholeWay(FarPtr code, Regs& regs, std::span<const uint16_t> stack) {
  Machine& m = TheMachine();
  m.SafePoint();
  Routines& r = m.bus.routines;
  if (code != r.last_code || r.last_entry == nullptr) {
    detail::RoutineSlot* slot = Slot(r, code);
    if (slot == nullptr && OfAnEndedMachine(r, code)) {
      throw std::logic_error("a routine of a machine that has ended is called");
    }
    if (slot == nullptr || slot->entry == nullptr) return;
    r.last_code = code;
    r.last_entry = slot->entry;
    r.last_context = slot->context;
  }
  NoteDirectCall(m);
  r.last_entry(r.last_context, regs, stack);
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
