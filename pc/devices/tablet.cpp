// A Summagraphics MM series tablet in prompted mode: after its reset (00h)
// and start (77h) it answers with a status byte; each request (50h) gets
// one five-byte report of the host pointer: byte 0 with bit 7 set and the
// button in its low three bits (1 the first button, 2 and 3 the others),
// then X and Y, seven bits a byte, low part first, in units of four raw
// units. The tablet understands its line only at 9600 baud, eight data
// bits and odd parity.
#include <algorithm>

#include "pc/core/machine.h"
#include "pc/core/pointer.h"
#include "pc/devices/devices.h"

namespace pc::devices {
namespace {

constexpr uint8_t kReset = 0x00, kStart = 0x77, kRequest = 0x50;
constexpr uint8_t kPhase = 0x80;
constexpr uint32_t kMaxCount = 0x3FFF;

class Tablet : public SerialDevice {
 public:
  Tablet() {
    AddPointerListener([this](const PointerChange& change) {
      if (change.kind == PointerChange::kPress) pressed_ |= uint8_t(1 << change.button);
    });
  }

  void Received(uint8_t byte) override {
    if (!LineUnderstood()) return;
    switch (byte) {
      case kReset:
        port_->ClearReceived();
        pressed_ = 0;
        break;
      case kStart:
        port_->Send(kPhase);
        break;
      case kRequest:
        Report();
        break;
      default:  // modes and settings: the tablet is always in the one we use
        break;
    }
  }

 private:
  bool LineUnderstood() const {
    const LineSettings& line = port_->line();
    return line.baud == 9600 && line.data_bits == 8 && line.parity == 'O';
  }

  void Report() {
    // A press since the last report counts even when it is over by now.
    const uint8_t held = uint8_t(TheMachine().pointer.buttons | pressed_);
    pressed_ = 0;
    uint8_t code = 0;
    if (held & 1)
      code = 1;
    else if (held & 2)
      code = 2;
    else if (held & 4)
      code = 3;
    uint32_t raw_x = 0, raw_y = 0;
    RawPointer(&raw_x, &raw_y);
    const uint32_t x = std::min(raw_x / 4, kMaxCount), y = std::min(raw_y / 4, kMaxCount);
    port_->Send(uint8_t(kPhase | code));
    port_->Send(uint8_t(x & 0x7F));
    port_->Send(uint8_t(x >> 7));
    port_->Send(uint8_t(y & 0x7F));
    port_->Send(uint8_t(y >> 7));
  }

  uint8_t pressed_ = 0;
};

}  // namespace

std::unique_ptr<SerialDevice> MakeTablet() {
  return std::make_unique<Tablet>();
}

}  // namespace pc::devices
