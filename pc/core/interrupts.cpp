// Far addresses, registered routines, the interrupt vector table and the
// port bus.
#include <array>
#include <map>
#include <unordered_map>
#include <vector>

#include "pc/core/machine.h"
#include "pc/core/regs.h"

namespace pc {
namespace {

// Data blocks get segments from a ring; a block seen again keeps its
// segment while it is among the last kDataSegments mapped.
constexpr uint16_t kFirstDataSegment = 0x1000;
constexpr uint32_t kDataSegments = 0x8000;

struct FarMap {
  std::vector<const void*> bases = std::vector<const void*>(kDataSegments, nullptr);
  std::unordered_map<const void*, uint16_t> segment_of;
  uint32_t next = 0;
};

FarMap& Map() {
  static FarMap map;
  return map;
}

// Code addresses: segment 0xC000 upward, four bytes a routine.
constexpr uint16_t kCodeSegment = 0xC000;

struct Routines {
  std::map<FarPtr, FarRoutine> by_address;
  uint32_t next_id = 1;
};

Routines& Code() {
  static Routines routines;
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

}  // namespace

FarPtr FarAddress(const void* block) {
  if (block == nullptr) return 0;
  FarMap& m = Map();
  auto found = m.segment_of.find(block);
  if (found != m.segment_of.end()) return MakeFar(found->second, 0);
  uint32_t slot = m.next;
  m.next = (m.next + 1) % kDataSegments;
  if (m.bases[slot] != nullptr) m.segment_of.erase(m.bases[slot]);
  m.bases[slot] = block;
  uint16_t segment = uint16_t(kFirstDataSegment + slot);
  m.segment_of[block] = segment;
  return MakeFar(segment, 0);
}

void* HostAddress(FarPtr p) {
  uint16_t segment = FarSegment(p);
  if (segment < kFirstDataSegment || segment >= kFirstDataSegment + kDataSegments) return nullptr;
  const void* base = Map().bases[segment - kFirstDataSegment];
  if (base == nullptr) return nullptr;
  return const_cast<char*>(static_cast<const char*>(base)) + FarOffset(p);
}

FarPtr RegisterRoutine(FarRoutine routine) {
  Routines& r = Code();
  uint32_t id = r.next_id++;
  FarPtr address = MakeFar(uint16_t(kCodeSegment + (id >> 14)), uint16_t((id & 0x3FFF) << 2));
  r.by_address[address] = std::move(routine);
  return address;
}

void UnregisterRoutine(FarPtr code) {
  Code().by_address.erase(code);
}

void CallFar(FarPtr code, Regs& regs, std::span<const uint16_t> stack) {
  if (MachineExists()) TheMachine().SafePoint();
  auto found = Code().by_address.find(code);
  if (found == Code().by_address.end()) return;
  // A copy, so that a routine may unregister itself while it runs.
  FarRoutine routine = found->second;
  routine(regs, stack);
}

void CallFar(FarPtr code, std::span<const uint16_t> stack) {
  Regs regs;
  CallFar(code, regs, stack);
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
  // A program that lets interrupts in is waiting for what they bring (a
  // loop over the mouse state): it polls, so time passes and a script goes
  // on even when the loop makes no other call.
  TheMachine().PollInput();
}

}  // namespace pc

namespace pc::detail {

void ResetInterruptTables() {
  Vectors().fill(0);
  Code().by_address.clear();
  Ports().clear();
}

}  // namespace pc::detail
