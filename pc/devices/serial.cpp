/*
 * Models two 8250 UARTs at register level, with an interrupt 14h service that works through those
 * same registers. Bytes from a device queue in Send, pass one at a time through Latch into the
 * receive buffer, and reach the program when it reads the data port; a byte the program writes
 * goes to the device within the same Out. Each register access ends by working out the interrupt
 * line again. InstallSerialPorts has to run first: until then ComPort gives null.
 */
#include "pc/devices/serial.h"

#include <array>

#include "pc/core/machine.h"
#include "pc/core/pic.h"
#include "pc/core/ports.h"
#include "pc/core/regs.h"
#include "pc/devices/devices.h"

namespace pc::devices {
namespace {

// Register offsets from the base port.
constexpr uint16_t kData = 0, kInterruptEnable = 1, kInterruptId = 2, kLineControl = 3,
                   kModemControl = 4, kLineStatus = 5, kModemStatus = 6, kScratch = 7;
constexpr uint8_t kDlab = 0x80;
// Both transmitter bits read as set at all times, because a written byte is handed over before Out
// returns.
constexpr uint8_t kDataReady = 0x01, kTransmitEmpty = 0x60;
constexpr uint8_t kOut2 = 0x08;

struct SerialPorts {
  std::array<std::unique_ptr<SerialPort>, 2> ports;
};

std::array<std::unique_ptr<SerialPort>, 2>& Ports() {
  return TheMachine().Part<SerialPorts>().ports;
}

// The BIOS serial service, through the port registers as the BIOS does it.
void SerialService(Regs& r) {
  SerialPort* port = ComPort(r.dx + 1);
  if (port == nullptr) {
    r.set_ah(0x80);  // time-out: no such port
    return;
  }
  const uint16_t base = r.dx == 0 ? 0x3F8 : 0x2F8;
  switch (r.ah()) {
    case 0x00: {
      // Indexed by the top three bits of AL; each divisor is about 115200 over the rate. AL = E3h
      // gives index 7, divisor 12 and 9600 baud, and its low five bits, 03h, then select eight
      // data bits, no parity and one stop bit.
      static const uint16_t kDivisors[8] = {1047, 768, 384, 192, 96, 48, 24, 12};
      const uint16_t divisor = kDivisors[r.al() >> 5];
      // DLAB must be set before the divisor bytes, or they would land in the transmit and
      // interrupt enable registers. The second line control write clears it again, so the last
      // write turns the interrupts off instead of changing the divisor.
      port->Out(base + kLineControl, kDlab);
      port->Out(base + kData, uint8_t(divisor));
      port->Out(base + kInterruptEnable, uint8_t(divisor >> 8));
      port->Out(base + kLineControl, uint8_t(r.al() & 0x1F));
      port->Out(base + kInterruptEnable, 0);
      r.set_ah(port->In(base + kLineStatus));
      r.set_al(port->In(base + kModemStatus));
      break;
    }
    case 0x01:
      port->Out(base + kData, r.al());
      r.set_ah(port->In(base + kLineStatus));
      break;
    case 0x02: {
      // The BIOS waits a while for a byte; a model's bytes are there or not.
      const uint8_t status = port->In(base + kLineStatus);
      if (status & kDataReady) {
        // The status is read before the data because this read latches the next byte, whose error
        // bits would otherwise mix with this one's.
        r.set_al(port->In(base + kData));
        r.set_ah(uint8_t(status & 0x1E));
      } else {
        r.set_ah(0x80);
      }
      break;
    }
    case 0x03:
      r.set_ah(port->In(base + kLineStatus));
      r.set_al(port->In(base + kModemStatus));
      break;
    default:
      break;
  }
}

// The settings have said what is wrong with a name they do not know.
std::unique_ptr<SerialDevice> DeviceFor(const std::string& name, const char* setting) {
  if (name == "tablet") return MakeTablet();
  if (name == "mouse:microsoft") return MakeSerialMouse(true);
  if (name == "mouse:mousesystems") return MakeSerialMouse(false);
  if (!name.empty() && name[0] == '/') return MakeHostSerial(name, setting);
  return nullptr;
}

}  // namespace

SerialPort::SerialPort(uint16_t base, int irq) : base_(base), irq_(irq) {
  UpdateInterrupt();
}

void SerialPort::UpdateInterrupt() {
  detail::SetIrqLine(irq_, InterruptAsserted());
}

// Unread bytes of the former device are dropped. Attached comes last, so that anything the new
// device sends from it is kept.
void SerialPort::Attach(std::unique_ptr<SerialDevice> device) {
  device_ = std::move(device);
  received_.clear();
  holding_ = false;
  UpdateInterrupt();
  if (device_) device_->Attached(this);
}

void SerialPort::Send(uint8_t byte, uint8_t errors) {
  received_.push_back(Received{byte, errors});
  Latch();
  UpdateInterrupt();
  detail::DispatchInterrupts();
}

// Error bits join the line status here and not in Send, so they appear with their own byte and not
// while it still waits in the queue.
void SerialPort::Latch() {
  if (holding_ || received_.empty()) return;
  buffer_ = received_.front();
  received_.pop_front();
  holding_ = true;
  errors_ |= buffer_.errors;
}

bool SerialPort::InterruptAsserted() const {
  if ((mcr_ & kOut2) == 0) return false;
  if ((ier_ & 0x01) && holding_) return true;
  if ((ier_ & 0x02) && transmit_empty_pending_) return true;
  if ((ier_ & 0x04) && errors_ != 0) return true;
  return false;
}

// Causes are reported by priority, and only the transmit cause is cleared by this read. With IER =
// 05h and a byte with a parity error, this gives 06h until the line status is read, then 04h until
// the data is read, then 01h.
uint8_t SerialPort::Identify() {
  if ((ier_ & 0x04) && errors_ != 0) return 0x06;
  if ((ier_ & 0x01) && holding_) return 0x04;
  if ((ier_ & 0x02) && transmit_empty_pending_) {
    transmit_empty_pending_ = false;
    return 0x02;
  }
  return 0x01;
}

uint8_t SerialPort::In(uint16_t port) {
  const uint8_t value = Read(port);
  UpdateInterrupt();
  return value;
}

uint8_t SerialPort::Read(uint16_t port) {
  const bool dlab = (lcr_ & kDlab) != 0;
  switch (port - base_) {
    case kData:
      if (dlab) return uint8_t(divisor_);
      {
        if (!holding_) return buffer_.byte;  // read again: the last byte
        // Copied first because Latch overwrites buffer_; holding_ is cleared before the call
        // because Latch does nothing while it is set.
        const uint8_t byte = buffer_.byte;
        holding_ = false;
        Latch();
        return byte;
      }
    case kInterruptEnable:
      return dlab ? uint8_t(divisor_ >> 8) : ier_;
    case kInterruptId:
      return Identify();
    case kLineControl:
      return lcr_;
    case kModemControl:
      return mcr_;
    case kLineStatus: {
      const uint8_t status = uint8_t((holding_ ? kDataReady : 0) | errors_ | kTransmitEmpty);
      errors_ = 0;
      return status;
    }
    case kModemStatus:
      // Clear to send, data set ready and carrier while a device is plugged in.
      return device_ ? 0xB0 : 0x00;
    case kScratch:
      return scratch_;
    default:
      return 0xFF;
  }
}

void SerialPort::Out(uint16_t port, uint8_t value) {
  const bool dlab = (lcr_ & kDlab) != 0;
  switch (port - base_) {
    case kData:
      if (dlab) {
        divisor_ = uint16_t((divisor_ & 0xFF00) | value);
        UpdateLine();
      } else {
        // Set before the device runs, since its answer through Send already evaluates the
        // interrupt line.
        transmit_empty_pending_ = true;
        if (device_) device_->Received(value);
      }
      break;
    case kInterruptEnable:
      if (dlab) {
        divisor_ = uint16_t((divisor_ & 0x00FF) | (value << 8));
        UpdateLine();
      } else {
        // Enabling the transmit interrupt with the register empty raises it.
        if ((value & 0x02) && !(ier_ & 0x02)) transmit_empty_pending_ = true;
        ier_ = uint8_t(value & 0x0F);
      }
      break;
    case kLineControl:
      lcr_ = value;
      UpdateLine();
      break;
    case kModemControl:
      mcr_ = uint8_t(value & 0x1F);
      // Passed on even when the value is unchanged, so a device that waits for DTR and RTS to rise
      // must remember their former state.
      if (device_) device_->ModemControl(mcr_);
      break;
    case kScratch:
      scratch_ = value;
      break;
    default:
      break;
  }
  UpdateInterrupt();
  detail::DispatchInterrupts();
}

// Runs after each divisor half and each line control write, so a device can see the settings in
// between. Divisor 96 with LCR = 1Ah gives 1200 baud, seven data bits, even parity and one stop
// bit.
void SerialPort::UpdateLine() {
  LineSettings line;
  line.baud = divisor_ != 0 ? 115200u / divisor_ : 0;
  line.data_bits = 5 + (lcr_ & 3);
  line.two_stop_bits = (lcr_ & 4) != 0;
  static const char kParity[4] = {'O', 'E', 'M', 'S'};
  line.parity = (lcr_ & 0x08) ? kParity[(lcr_ >> 4) & 3] : 'N';
  const bool changed = line.baud != line_.baud || line.data_bits != line_.data_bits ||
                       line.two_stop_bits != line_.two_stop_bits || line.parity != line_.parity;
  line_ = line;
  if (changed && device_) device_->LineChanged(line_);
}

void InstallSerialPorts() {
  const Settings& settings = TheMachine().settings;
  Ports()[0] = std::make_unique<SerialPort>(0x3F8, 4);
  Ports()[1] = std::make_unique<SerialPort>(0x2F8, 3);
  for (int i = 0; i < 2; ++i) {
    // The port handlers keep this raw pointer, so the SerialPort must outlive them; change the
    // device through Attach, not by replacing the port.
    SerialPort* port = Ports()[size_t(i)].get();
    const uint16_t base = i == 0 ? 0x3F8 : 0x2F8;
    AttachPorts(base, uint16_t(base + 7),
                PortDevice{[port](uint16_t p) { return port->In(p); },
                           [port](uint16_t p, uint8_t v) { port->Out(p, v); }});
  }
  Ports()[0]->Attach(DeviceFor(settings.com1, "VEXLO_COM1"));
  Ports()[1]->Attach(DeviceFor(settings.com2, "VEXLO_COM2"));
  SetVector(0x14, RegisterRoutine([](Regs& r, std::span<const uint16_t>) { SerialService(r); }));
}

SerialPort* ComPort(int number) {
  if (number < 1 || number > 2) return nullptr;
  return Ports()[size_t(number - 1)].get();
}

}  // namespace pc::devices
