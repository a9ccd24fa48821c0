// The resident DOS mouse driver (interrupt 33h) with its mouse on IRQ 12.
// The host pointer becomes mouse packets of at most 127 counts an axis, as
// a real mouse sends them; each packet is one hardware interrupt, so that
// the program's event routine runs only while interrupts are enabled and
// never sees more than one packet's motion at a time.
// The wheel is the extension later DOS drivers made: a program that asks
// for it (function 11h answers 574Dh, "WM") gets the notches turned since
// the last look in BH of function 3 and of the event routine (event bit 80h),
// negative away from the user. A program that never asks sees nothing of it.
#include <deque>

#include "pc/core/machine.h"
#include "pc/core/pic.h"
#include "pc/core/pointer.h"
#include "pc/core/regs.h"

namespace pc {
namespace {

constexpr int kMouseLine = 12;
constexpr int kMaxCount = 127;
// Packets beyond this wait as one: a program that keeps interrupts off for
// long loses the pieces of the motion, never its sum.
constexpr size_t kMaxPackets = 256;

struct Packet {
  int dx = 0, dy = 0;      // counts across and down
  uint8_t buttons = 0;     // held after the packet
  uint16_t condition = 0;  // the event mask bits it raises
  int wheel = 0;           // notches, negative away from the user
};

constexpr uint16_t kWheelEvent = 0x80;
constexpr uint16_t kWheelSignature = 0x574D;

struct MouseDriver {
  int x = 320, y = 100;  // a reset puts the cursor in the middle of the screen
  int min_x = 0, max_x = 639, min_y = 0, max_y = 199;
  int mickeys_x = 0, mickeys_y = 0;  // motion not yet read
  uint8_t buttons = 0;               // as the packets so far say
  uint16_t presses[3] = {};
  uint16_t releases[3] = {};
  uint16_t event_mask = 0;
  FarPtr event_routine = 0;
  std::deque<Packet> packets;
  bool wheel_asked = false;  // the program asked for the wheel (function 11h)
  int wheel = 0;             // notches not yet read with function 3
};

MouseDriver& Driver() {
  return TheMachine().Part<MouseDriver>();
}

int Clamp(int v, int lo, int hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}

void Queue(const Packet& packet) {
  std::deque<Packet>& packets = Driver().packets;
  if (packets.size() >= kMaxPackets && packet.condition == 0x01 &&
      packets.back().condition == 0x01) {
    packets.back().dx += packet.dx;
    packets.back().dy += packet.dy;
  } else {
    packets.push_back(packet);
  }
  detail::SetIrqLine(kMouseLine, true);
  detail::DispatchInterrupts();
}

void OnPointer(const PointerChange& change) {
  if (change.kind == PointerChange::kWheel) {
    if (!Driver().wheel_asked) return;
    Packet packet;
    packet.buttons = TheMachine().pointer.buttons & 7;
    packet.condition = kWheelEvent;
    packet.wheel = Clamp(-change.wheel, -127, 127);
    Queue(packet);
    return;
  }
  if (change.kind == PointerChange::kMove) {
    int dx = change.dx, dy = change.dy;
    while (dx != 0 || dy != 0) {
      Packet packet;
      packet.dx = Clamp(dx, -kMaxCount, kMaxCount);
      packet.dy = Clamp(dy, -kMaxCount, kMaxCount);
      packet.buttons = TheMachine().pointer.buttons & 7;
      packet.condition = 0x01;
      dx -= packet.dx;
      dy -= packet.dy;
      Queue(packet);
    }
    return;
  }
  static const uint16_t kPress[3] = {0x02, 0x08, 0x20};
  static const uint16_t kRelease[3] = {0x04, 0x10, 0x40};
  Packet packet;
  packet.buttons = TheMachine().pointer.buttons & 7;
  packet.condition =
      change.kind == PointerChange::kPress ? kPress[change.button] : kRelease[change.button];
  Queue(packet);
}

// The interrupt handler of the mouse: one packet, then the program's event
// routine when the packet raises one of the events it asked for.
void MouseInterrupt() {
  MouseDriver& d = Driver();
  if (!d.packets.empty()) {
    const Packet packet = d.packets.front();
    d.packets.pop_front();
    detail::SetIrqLine(kMouseLine, !d.packets.empty());
    d.mickeys_x += packet.dx;
    d.mickeys_y += packet.dy;
    d.x = Clamp(d.x + packet.dx, d.min_x, d.max_x);
    d.y = Clamp(d.y + packet.dy, d.min_y, d.max_y);
    for (int b = 0; b < 3; ++b) {
      const uint8_t bit = uint8_t(1 << b);
      if ((packet.buttons & bit) && !(d.buttons & bit)) ++d.presses[b];
      if (!(packet.buttons & bit) && (d.buttons & bit)) ++d.releases[b];
    }
    d.buttons = packet.buttons;
    d.wheel = Clamp(d.wheel + packet.wheel, -127, 127);
    if (d.event_routine != 0 && (d.event_mask & packet.condition) != 0) {
      Regs r;
      r.ax = packet.condition;
      r.bx = uint16_t(d.buttons | (uint8_t(int8_t(packet.wheel)) << 8));
      r.cx = uint16_t(d.x);
      r.dx = uint16_t(d.y);
      r.si = uint16_t(d.mickeys_x);
      r.di = uint16_t(d.mickeys_y);
      CallFar(d.event_routine, r, {});
    }
  }
  Out(0xA0, 0x20);
  Out(0x20, 0x20);
}

void MouseService(Regs& r) {
  MouseDriver& d = Driver();
  switch (r.ax) {
    case 0x0000: {  // reset: installed, two buttons
      std::deque<Packet> pending = std::move(d.packets);
      const uint8_t buttons = d.buttons;
      d = MouseDriver{};  // the wheel too, until the program asks again
      d.buttons = buttons;
      d.packets = std::move(pending);
      r.ax = TheMachine().pointer.present ? 0xFFFF : 0;
      r.bx = 2;
      break;
    }
    case 0x0003:
      r.bx = uint16_t(d.buttons | (d.wheel_asked ? uint8_t(int8_t(d.wheel)) << 8 : 0));
      d.wheel = 0;
      r.cx = uint16_t(d.x);
      r.dx = uint16_t(d.y);
      break;
    case 0x0004:
      d.x = Clamp(int16_t(r.cx), d.min_x, d.max_x);
      d.y = Clamp(int16_t(r.dx), d.min_y, d.max_y);
      break;
    case 0x0005:
    case 0x0006: {
      const int b = r.bx < 3 ? r.bx : 0;
      uint16_t* counts = r.ax == 5 ? d.presses : d.releases;
      r.ax = d.buttons;
      r.bx = counts[b];
      counts[b] = 0;
      r.cx = uint16_t(d.x);
      r.dx = uint16_t(d.y);
      break;
    }
    case 0x0007:
      d.min_x = int16_t(r.cx);
      d.max_x = int16_t(r.dx);
      break;
    case 0x0008:
      d.min_y = int16_t(r.cx);
      d.max_y = int16_t(r.dx);
      break;
    case 0x000B:
      r.cx = uint16_t(d.mickeys_x);
      r.dx = uint16_t(d.mickeys_y);
      d.mickeys_x = d.mickeys_y = 0;
      break;
    case 0x000C:
      d.event_mask = r.cx;
      d.event_routine = MakeFar(r.es, r.dx);
      break;
    case 0x0011:  // the wheel: there is one
      d.wheel_asked = true;
      r.ax = kWheelSignature;
      r.cx = 1;
      break;
    default:
      break;
  }
}

}  // namespace

namespace detail {

void InstallMouseDriver() {
  SetVector(0x33, RegisterRoutine([](Regs& r, std::span<const uint16_t>) { MouseService(r); }));
  SetVector(0x74, RegisterRoutine([](Regs&, std::span<const uint16_t>) { MouseInterrupt(); }));
  SetIrqLine(kMouseLine, false);
  AddPointerListener(OnPointer);
}

}  // namespace detail
}  // namespace pc
