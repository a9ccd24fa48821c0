// The BIOS of the machine: keyboard (16h), video (10h) and time (1Ah)
// services, and the program-side wrappers over them.
#include "pc/core/bios.h"

#include "pc/core/machine.h"
#include "pc/core/profile.h"
#include "pc/core/regs.h"
#include "pc/core/text_screen.h"

namespace pc {
namespace {

void KeyboardService(Regs& r) {
  Machine& m = TheMachine();
  switch (r.ah()) {
    case 0x00:
    case 0x10:
      while (m.keys.empty()) m.WaitInput();
      r.ax = m.keys.front();
      m.keys.pop_front();
      break;
    case 0x01:
    case 0x11:
      m.PollInput();
      if (m.keys.empty()) {
        r.flags |= Regs::kZero;
      } else {
        r.flags &= uint16_t(~Regs::kZero);
        r.ax = m.keys.front();
      }
      break;
    case 0x02:
      r.set_al(0);
      break;
    default:
      break;
  }
}

// Video BIOS 1Bh: the state record whose first four bytes point at the
// static functionality table; byte 2 of that table says which modes the
// card has (bit 2 the VGA modes, bit 1 MCGA). What the card is comes from
// the machine profile.
// The tables the video BIOS hands out the addresses of.
struct VideoTables {
  uint8_t functionality[16] = {};
  uint8_t configuration[8] = {};
};

void FunctionalityState(Regs& r) {
  uint8_t* table = TheMachine().Part<VideoTables>().functionality;
  const VideoBios video = CurrentProfile().video;
  if (video != VideoBios::kVga && video != VideoBios::kMcga) return;
  auto* buffer = static_cast<uint8_t*>(HostAddress(MakeFar(r.es, r.di)));
  if (buffer == nullptr) return;
  table[2] = video == VideoBios::kVga ? 0x04 : 0x02;
  FarPtr address = FarAddress(table);
  buffer[0] = uint8_t(FarOffset(address));
  buffer[1] = uint8_t(FarOffset(address) >> 8);
  buffer[2] = uint8_t(FarSegment(address));
  buffer[3] = uint8_t(FarSegment(address) >> 8);
  r.set_al(0x1B);
}

// The services only some cards' BIOSes have: the 3270 PC's configuration
// table (30h, CX:DX; byte 2 is the display kind) and the Sigma Designs
// card's own (8Fh). A BIOS without them leaves the registers alone.
void CardService(Regs& r) {
  const VideoBios video = CurrentProfile().video;
  if (r.ah() == 0x30 && video == VideoBios::kPc3270) {
    const FarPtr address = FarAddress(TheMachine().Part<VideoTables>().configuration);
    r.cx = FarSegment(address);
    r.dx = FarOffset(address);
  } else if (r.ah() == 0x8F && video == VideoBios::kSigma) {
    r.set_ah(0);
  }
}

void VideoService(Regs& r) {
  Machine& m = TheMachine();
  TextScreen& s = m.screen;
  switch (r.ah()) {
    case 0x01:
      s.cursor_shape = r.cx;
      m.ScreenChanged();
      break;
    case 0x02:
      s.cursor_y = std::min<int>(r.dx >> 8, 24);
      s.cursor_x = std::min<int>(r.dx & 0xFF, 79);
      m.ScreenChanged();
      break;
    case 0x03:
      r.cx = s.cursor_shape;
      r.dx = uint16_t((s.cursor_y << 8) | s.cursor_x);
      break;
    case 0x06:
    case 0x07: {
      int top = r.cx >> 8, left = r.cx & 0xFF, bottom = r.dx >> 8, right = r.dx & 0xFF;
      ScrollRect(s, left, top, std::min(right, 79), std::min(bottom, 24), r.al(), r.bh(),
                 r.ah() == 0x06);
      m.ScreenChanged();
      break;
    }
    case 0x08: {
      uint16_t cell = s.cells[s.cursor_y][s.cursor_x];
      r.ax = cell;
      break;
    }
    case 0x09:
      for (int i = 0; i < r.cx && s.cursor_x + i < 80; ++i) {
        s.cells[s.cursor_y][s.cursor_x + i] = uint16_t((r.bl() << 8) | r.al());
      }
      m.ScreenChanged();
      break;
    case 0x0E:
      ScreenTeletype(m, char(r.al()));
      m.ScreenChanged();
      break;
    case 0x0F:
      r.ax = 0x5003;  // 80 columns, mode 3
      r.bx &= 0x00FF;
      break;
    case 0x1B:
      FunctionalityState(r);
      break;
    case 0x1A:
      if (r.al() == 0x00 && CurrentProfile().video == VideoBios::kVga) {
        r.set_al(0x1A);
        r.bx = 0x0008;  // VGA with a colour display
      } else if (r.al() == 0x00 && CurrentProfile().video == VideoBios::kMcga) {
        r.set_al(0x1A);
        r.bx = 0x000C;  // MCGA with a colour display
      }
      break;
    case 0x30:
    case 0x8F:
      CardService(r);
      break;
    default:
      break;
  }
}

void TimeService(Regs& r) {
  if (r.ah() == 0x00) {
    uint32_t ticks = detail::TimerTickCount();
    r.cx = uint16_t(ticks >> 16);
    r.dx = uint16_t(ticks);
    r.set_al(0);
  }
}

}  // namespace

namespace detail {

void InstallBios() {
  SetVector(0x10, RegisterRoutine([](Regs& r, std::span<const uint16_t>) { VideoService(r); }));
  const FarPtr keyboard =
      RegisterRoutine([](Regs& r, std::span<const uint16_t>) { KeyboardService(r); });
  SetVector(0x16, keyboard);
  TheMachine().bus.bios_keyboard = keyboard;
  SetVector(0x1A, RegisterRoutine([](Regs& r, std::span<const uint16_t>) { TimeService(r); }));
  // An AT's IRQ 9 is the PC's IRQ 2 moved to the second controller: its
  // BIOS handler ends the interrupt there and raises 0Ah.
  SetVector(0x71, RegisterRoutine([](Regs& r, std::span<const uint16_t>) {
              Out(0xA0, 0x20);
              Int86(0x0A, r);
            }));
}

}  // namespace detail
}  // namespace pc

namespace pc::bios {

namespace {

// The key check of a program that has taken interrupt 16h: its service
// answers. Apart, so that the BIOS's own check keeps nothing on the stack.
[[gnu::noinline]] bool KeyWaitingThroughTheInterrupt() {
  Regs r;
  r.ax = 0x0100;
  Int86(0x16, r);
  return !r.zero();
}

}  // namespace

bool KeyWaiting() {
  // The programs look for a key after every entity they draw. While no
  // program has taken the keyboard interrupt, what its BIOS service does
  // for AH=1 is done here, after the safe point the interrupt would pass:
  // the poll, and a look at the buffer.
  Machine& m = TheMachine();
  const FarPtr bios = m.bus.bios_keyboard;
  if (bios != 0 && m.bus.vectors[0x16] == bios) [[likely]] {
    m.SafePoint();
    m.PollInput();
    return !m.keys.empty();
  }
  return KeyWaitingThroughTheInterrupt();
}

uint16_t ReadKey() {
  Regs r;
  r.ax = 0x0000;
  Int86(0x16, r);
  return r.ax;
}

uint16_t GetCursorShape() {
  Regs r;
  r.ax = 0x0300;
  Int86(0x10, r);
  return r.cx;
}

void SetCursorShape(uint16_t shape) {
  Regs r;
  r.ax = 0x0100;
  r.cx = shape;
  Int86(0x10, r);
}

uint32_t TimerTicks() {
  Regs r;
  Int86(0x1A, r);
  return (uint32_t(r.cx) << 16) | r.dx;
}

void SpeakerOn(int frequency_hz) {
  Machine& m = TheMachine();
  if (m.front && frequency_hz > 0) m.front->Beep();
}

void SpeakerOff() {}

void IdleTurns(uint32_t turns) {
  // Counted loops run at host speed; they are only a safe point here.
  TheMachine().SafePoint();
}

}  // namespace pc::bios
