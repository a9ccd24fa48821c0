// The bus mouse card at 23Ch-23Fh (an 8255 behind a jumper for its
// interrupt line, 2 to 5), driven by the host pointer:
//   23Ch  data: with the hold bit set, the nibble that the control port
//         selects (x low, x high, y low, y high; y downward); the y-high read
//         carries the buttons in bits 7, 6, 5 (left, middle, right), 0 when
//         pressed
//   23Dh  signature: keeps what is written to it
//   23Eh  control: bit 7 hold (its rise latches the counts), bits 6-5 the
//         nibble, bit 4 interrupt off; reads give the interrupt lines in
//         bits 0-3 (IRQ 5, 4, 3, 2) as the card's timer pulses its own
//   23Fh  configuration: the mode word, which clears the control port
// The card raises its interrupt when it has something new; a test can pulse
// it with nothing new, as the card's timer does.
#include <algorithm>
#include <deque>

#include "pc/core/machine.h"
#include "pc/core/pic.h"
#include "pc/core/pointer.h"
#include "pc/core/ports.h"
#include "pc/core/regs.h"
#include "pc/devices/devices.h"

namespace pc::devices {
namespace {

constexpr uint16_t kBase = 0x23C;
constexpr uint8_t kHold = 0x80, kInterruptOff = 0x10;
// Control port reads between two edges of the card's timer pulse.
constexpr int kPulseReads = 50;
constexpr size_t kMaxStates = 64;

struct BusMouse {
  int line = 5;  // the jumper
  int irq = 5;   // the controller's line it reaches
  uint8_t signature = 0, control = 0;
  int dx = 0, dy = 0;                 // host pixels not yet latched
  std::deque<uint8_t> button_states;  // host button states not yet latched
  uint8_t buttons = 0;                // the latched report
  int8_t latched_dx = 0, latched_dy = 0;
  bool tick = false;
  int reads = 0;
};

BusMouse& Card() {
  return TheMachine().Part<BusMouse>();
}

bool Asserted() {
  const BusMouse& c = Card();
  if (c.control & (kInterruptOff | kHold)) return false;
  return c.tick || c.dx != 0 || c.dy != 0 || !c.button_states.empty();
}

// The line follows the card's state after every change.
void Update() {
  detail::SetIrqLine(Card().irq, Asserted());
  detail::DispatchInterrupts();
}

void Latch() {
  BusMouse& c = Card();
  // At most 127 a report either way, as the card's counters reach between
  // two reads of a driver: -128 would turn over when a driver negates it
  // for its upward y, and a fast motion up would go down.
  const int dx = std::clamp(c.dx, -127, 127), dy = std::clamp(c.dy, -127, 127);
  c.dx -= dx;
  c.dy -= dy;
  c.latched_dx = int8_t(dx);
  c.latched_dy = int8_t(dy);
  if (!c.button_states.empty()) {
    c.buttons = c.button_states.front();
    c.button_states.pop_front();
  } else {
    c.buttons = TheMachine().pointer.buttons;
  }
  c.tick = false;
}

uint8_t ReadData() {
  const BusMouse& c = Card();
  if ((c.control & kHold) == 0) return 0;
  const uint8_t x = uint8_t(c.latched_dx), y = uint8_t(c.latched_dy);
  switch ((c.control >> 5) & 3) {
    case 0:
      return x & 0x0F;
    case 1:
      return x >> 4;
    case 2:
      return y & 0x0F;
    default: {
      // Host buttons: bit 0 left, bit 1 right, bit 2 middle.
      const uint8_t released = uint8_t(((c.buttons & 1) ? 0 : 0x80) | ((c.buttons & 4) ? 0 : 0x40) |
                                       ((c.buttons & 2) ? 0 : 0x20));
      return uint8_t(released | (y >> 4));
    }
  }
}

uint8_t ReadControl() {
  BusMouse& c = Card();
  uint8_t lines = 0;
  if ((c.control & kInterruptOff) == 0 && (++c.reads / kPulseReads) % 2 == 1)
    lines = uint8_t(1 << (5 - c.line));
  return uint8_t((c.control & 0xF0) | lines);
}

void Write(uint16_t port, uint8_t value) {
  BusMouse& c = Card();
  switch (port - kBase) {
    case 1:
      c.signature = value;
      break;
    case 2:
      if ((value & kHold) && !(c.control & kHold)) Latch();
      c.control = uint8_t(value & 0xF0);
      break;
    case 3:
      if (value & 0x80) c.control = 0;
      break;
    default:
      break;
  }
  Update();
}

void OnPointer(const PointerChange& change) {
  BusMouse& c = Card();
  if (change.kind == PointerChange::kWheel) return;  // the card has no wheel
  if (change.kind == PointerChange::kMove) {
    c.dx = std::clamp(c.dx + change.dx, -32767, 32767);
    c.dy = std::clamp(c.dy + change.dy, -32767, 32767);
  } else if (c.button_states.size() < kMaxStates) {
    c.button_states.push_back(TheMachine().pointer.buttons);
  }
  Update();
}

}  // namespace

void InstallBusMouse(int line) {
  BusMouse& c = Card();
  c.line = std::clamp(line, 2, 5);
  AttachPorts(kBase, kBase + 3,
              PortDevice{[](uint16_t port) -> uint8_t {
                           switch (port - kBase) {
                             case 0:
                               return ReadData();
                             case 1:
                               return Card().signature;
                             case 2:
                               return ReadControl();
                             default:
                               return 0xFF;
                           }
                         },
                         Write});
  // An AT brings IRQ 2 in on the second controller's line 9.
  const bool at = PeekByte(MakeFar(0xF000, 0xFFFE)) == 0xFC;
  c.irq = c.line == 2 && at ? 9 : c.line;
  detail::SetIrqLine(c.irq, false);
  AddPointerListener(OnPointer);
}

void BusMouseTick() {
  Card().tick = true;
  Update();
}

}  // namespace pc::devices
