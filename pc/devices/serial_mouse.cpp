// Serial mice driven by the host pointer, at 1200 baud:
//   Mouse Systems: five bytes 10000LMR (buttons inverted), dx, dy, dx, dy,
//     eight data bits, y upward; each half of the report a move of its own.
//   Microsoft: three seven-bit bytes 1LRYYXX, then the low six bits of dx
//     and of dy, y downward; it lives on DTR and RTS and says "M" when they
//     come up.
// On a line set up otherwise the bytes arrive as they would from the wire:
// a damaged byte at another speed, cut or padded with stop bits at another
// word length, with parity errors when the port expects parity.
#include <algorithm>
#include <memory>

#include "pc/core/machine.h"
#include "pc/core/pointer.h"
#include "pc/devices/devices.h"

namespace pc::devices {
namespace {

constexpr uint32_t kBaud = 1200;
// Counts a report carries at most, so that no driver takes one for noise.
constexpr int kMaxCount = 63;
// Bytes waiting on the line beyond which the motion waits in the mouse.
constexpr size_t kMaxWaiting = 4096;

class SerialMouse : public SerialDevice {
 public:
  explicit SerialMouse(bool microsoft) : microsoft_(microsoft) {
    // The listener outlives a mouse unplugged from its port.
    AddPointerListener([this, alive = std::weak_ptr<bool>(alive_)](const PointerChange& change) {
      if (!alive.expired()) Changed(change);
    });
  }

  void Received(uint8_t) override {}

  void ModemControl(uint8_t mcr) override {
    const bool powered = (mcr & 3) == 3;
    if (microsoft_ && powered && !powered_) {
      powered_ = true;
      SendByte('M');
    }
    powered_ = powered;
  }

 private:
  void Changed(const PointerChange& change) {
    // The mice of these protocols have no wheel.
    if (change.kind == PointerChange::kWheel) return;
    if (change.kind == PointerChange::kMove) {
      dx_ += change.dx;
      dy_ += change.dy;
    }
    if (!Talking() || port_->line().baud != kBaud) {
      // Nothing the program could read: at most one damaged byte in the
      // receiver, as a real 8250 would hold.
      if (Talking() && port_->Waiting() == 0) port_->Send(0xFF, kFramingError);
      dx_ = dy_ = 0;
      return;
    }
    if (port_->Waiting() > kMaxWaiting) {
      dx_ = std::clamp(dx_, -32767, 32767);
      dy_ = std::clamp(dy_, -32767, 32767);
      return;
    }
    const uint8_t buttons = TheMachine().pointer.buttons;
    do {
      const int dx = std::clamp(dx_, -kMaxCount, kMaxCount);
      const int dy = std::clamp(dy_, -kMaxCount, kMaxCount);
      dx_ -= dx;
      dy_ -= dy;
      if (microsoft_) {
        SendMicrosoft(dx, dy, buttons);
      } else {
        const int dx2 = std::clamp(dx_, -kMaxCount, kMaxCount);
        const int dy2 = std::clamp(dy_, -kMaxCount, kMaxCount);
        dx_ -= dx2;
        dy_ -= dy2;
        SendMouseSystems(dx, dy, dx2, dy2, buttons);
      }
    } while (dx_ != 0 || dy_ != 0);
  }

  bool Talking() const { return !microsoft_ || powered_; }

  // Host buttons: bit 0 left, bit 1 right, bit 2 middle.
  void SendMouseSystems(int dx, int dy, int dx2, int dy2, uint8_t buttons) {
    const uint8_t pressed =
        uint8_t(((buttons & 1) ? 4 : 0) | ((buttons & 4) ? 2 : 0) | ((buttons & 2) ? 1 : 0));
    SendByte(uint8_t(0x80 | (~pressed & 7)));
    SendByte(uint8_t(dx));
    SendByte(uint8_t(-dy));  // the host counts downward
    SendByte(uint8_t(dx2));
    SendByte(uint8_t(-dy2));
  }

  void SendMicrosoft(int dx, int dy, uint8_t buttons) {
    const uint8_t x = uint8_t(dx), y = uint8_t(dy);
    SendByte(uint8_t(0x40 | ((buttons & 1) ? 0x20 : 0) | ((buttons & 2) ? 0x10 : 0) |
                     ((y >> 4) & 0x0C) | (x >> 6)));
    SendByte(uint8_t(x & 0x3F));
    SendByte(uint8_t(y & 0x3F));
  }

  // One byte as the port's line settings receive it.
  void SendByte(uint8_t byte) {
    const LineSettings& line = port_->line();
    const int bits = microsoft_ ? 7 : 8;
    uint8_t errors = 0;
    if (line.data_bits < bits) {
      byte = uint8_t(byte & ((1 << line.data_bits) - 1));
    } else if (line.data_bits > bits) {
      byte = uint8_t(byte | (0xFF << bits));  // the stop bit and the idle line
    }
    if (line.parity != 'N') errors |= kParityError;
    port_->Send(byte, errors);
  }

  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool microsoft_;
  bool powered_ = false;
  int dx_ = 0, dy_ = 0;  // host pixels not yet reported
};

}  // namespace

std::unique_ptr<SerialDevice> MakeSerialMouse(bool microsoft) {
  return std::make_unique<SerialMouse>(microsoft);
}

}  // namespace pc::devices
