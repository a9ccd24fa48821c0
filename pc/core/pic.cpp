#include "pc/core/pic.h"

#include <array>

#include "pc/core/machine.h"
#include "pc/core/ports.h"
#include "pc/core/regs.h"

namespace pc::detail {

namespace {

constexpr uint8_t kCascadeLine = 2;
// Served before the lines that follow them; the second controller's lines
// sit at the first one's line 2, which has a device of its own only on a
// machine without a second controller (a card's IRQ 2 on an XT).
constexpr int kPriority[16] = {0, 1, 2, 8, 9, 10, 11, 12, 13, 14, 15, 3, 4, 5, 6, 7};
// Interrupts served at one safe point at most, so that a handler that never
// quiets its device cannot hold the program.
constexpr int kMaxPerSafePoint = 64;

using Controllers = InterruptControllers;

Controllers& Pic() {
  return TheMachine().pic;
}

uint8_t VectorOf(int line) {
  return uint8_t(line < 8 ? 0x08 + line : 0x70 + line - 8);
}

// A line waits while a line of the same or a higher priority is in service;
// a second-controller line also waits while the cascade is in service.
bool Blocked(int line) {
  const Controllers& c = Pic();
  for (int higher : kPriority) {
    if (c.in_service & (1u << higher)) return true;
    if (higher == line) break;
  }
  return line >= 8 && (c.in_service & (1u << kCascadeLine)) != 0;
}

// Non-specific end of interrupt: the highest-priority line in service on
// that controller.
void EndOfInterrupt(bool second) {
  Controllers& c = Pic();
  for (int line : kPriority) {
    if ((line >= 8) != second) continue;
    if (c.in_service & (1u << line)) {
      c.in_service = uint16_t(c.in_service & ~(1u << line));
      return;
    }
  }
  // The first controller's cascade bit stands for every second-controller line.
  if (!second) c.in_service = uint16_t(c.in_service & ~(1u << kCascadeLine));
}

// The asserted lines that the masks let through.
uint16_t OpenLines() {
  const Controllers& c = Pic();
  uint16_t open = uint16_t(c.asserted & ~c.mask);
  if (c.mask & (1u << kCascadeLine)) open &= 0x00FF;
  return open;
}

// Called after every change of the lines or the masks.
void NoteOpenLines() {
  Pic().lines_open = OpenLines() != 0;
  // A line open is served at the next call's safe point.
  if (Pic().lines_open) detail::ForgetDirectCall();
}

void Command(bool second, uint8_t value) {
  Controllers& c = Pic();
  if (value == 0x20) {
    EndOfInterrupt(second);
  } else if ((value & 0xF8) == 0x60) {  // specific end of interrupt
    const int line = (value & 7) + (second ? 8 : 0);
    c.in_service = uint16_t(c.in_service & ~(1u << line));
  }
  // Initialisation words are not modelled: the BIOS has done that.
}

}  // namespace

void InstallInterruptControllers() {
  NoteOpenLines();
  for (uint16_t base : {uint16_t(0x20), uint16_t(0xA0)}) {
    const bool second = base == 0xA0;
    AttachPorts(base, uint16_t(base + 1),
                PortDevice{[second](uint16_t port) -> uint8_t {
                             const Controllers& c = Pic();
                             if ((port & 1) == 0)
                               return uint8_t(second ? c.in_service >> 8 : c.in_service);
                             return uint8_t(second ? c.mask >> 8 : c.mask);
                           },
                           [second](uint16_t port, uint8_t value) {
                             Controllers& c = Pic();
                             if ((port & 1) == 0) {
                               Command(second, value);
                             } else if (second) {
                               c.mask = uint16_t((c.mask & 0x00FF) | (value << 8));
                             } else {
                               c.mask = uint16_t((c.mask & 0xFF00) | value);
                             }
                             NoteOpenLines();
                             // A line the write lets through is served at once.
                             DispatchInterrupts();
                           }});
  }
}

void SetIrqLine(int line, bool asserted) {
  if (line < 0 || line > 15) return;
  Controllers& c = Pic();
  const uint16_t bit = uint16_t(1u << line);
  c.asserted = uint16_t(asserted ? c.asserted | bit : c.asserted & ~bit);
  NoteOpenLines();
}

bool ServingInterrupt() {
  return Pic().dispatching;
}

void ServeOpenLines() {
  Controllers& c = Pic();
  if (OpenLines() == 0 || c.dispatching) return;
  Machine& m = TheMachine();
  if (!m.interrupts_enabled) return;
  c.dispatching = true;
  for (int served = 0; served < kMaxPerSafePoint && m.interrupts_enabled; ++served) {
    // A handler may have changed the masks.
    const uint16_t open = OpenLines();
    int chosen = -1;
    for (int line : kPriority) {
      if ((open & (1u << line)) == 0) continue;
      if (Blocked(line)) break;
      // Without a handler the request goes unanswered.
      if (GetVector(VectorOf(line)) == 0) continue;
      chosen = line;
      break;
    }
    if (chosen < 0) break;
    const FarPtr handler = GetVector(VectorOf(chosen));
    c.in_service = uint16_t(c.in_service | (1u << chosen));
    if (chosen >= 8) c.in_service = uint16_t(c.in_service | (1u << kCascadeLine));
    m.interrupts_enabled = false;
    Regs regs;
    CallFar(handler, regs, {});
    // The return from the interrupt restores the flags as they were.
    m.interrupts_enabled = true;
  }
  c.dispatching = false;
}

}  // namespace pc::detail
