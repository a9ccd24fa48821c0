// The 8250 serial port (UART) of COM1 and COM2, with the device behind it.
// pc-internal.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "pc/boundary.h"

namespace pc::devices {

// How the program has set the line up.
struct LineSettings {
  uint32_t baud = 0;  // 115200 / divisor; 0 before a divisor was set
  int data_bits = 5;  // 5-8
  bool two_stop_bits = false;
  char parity = 'N';  // N, O, E, M (mark), S (space)
};

// Line status error bits that a received byte can carry.
constexpr uint8_t kOverrun = 0x02, kParityError = 0x04, kFramingError = 0x08, kBreak = 0x10;

class SerialPort;

// What sits at the other end of the cable: a tablet, a mouse, a test's
// bytes. It answers what the program sends by SerialPort::Send.
class SerialDevice {
 public:
  virtual ~SerialDevice() = default;
  // The port it is plugged into; called once, before anything else.
  virtual void Attached(SerialPort* port) { port_ = port; }
  // A byte the program wrote to the transmit register.
  virtual void Received(uint8_t byte) = 0;
  // The program changed the line settings.
  virtual void LineChanged(const LineSettings& /*line*/) {}
  // The program changed the modem control register (bit 0 DTR, bit 1 RTS).
  virtual void ModemControl(uint8_t /*mcr*/) {}

 protected:
  SerialPort* port_ = nullptr;
};

class SerialPort {
 public:
  SerialPort(uint16_t base, int irq);
  // Plugs a device in (null: nothing at the end of the cable).
  void Attach(std::unique_ptr<SerialDevice> device);
  SerialDevice* device() const { return device_.get(); }

  // The device sends a byte, with line status error bits if it arrives
  // damaged. Bytes wait on the line until the program has read the one
  // before, so none is overrun at the speed a device model sends them.
  void Send(uint8_t byte, uint8_t errors = 0);
  // Drops what the device sent and the program has not read.
  void ClearReceived() { received_.clear(); }
  // Bytes sent by the device that the program has not read.
  size_t Waiting() const { return received_.size() + (holding_ ? 1 : 0); }
  const LineSettings& line() const { return line_; }
  uint8_t modem_control() const { return mcr_; }

  uint8_t In(uint16_t port);
  void Out(uint16_t port, uint8_t value);
  // The interrupt line: a cause enabled in the interrupt enable register
  // and OUT2 (modem control bit 3) set, as on a PC.
  bool InterruptAsserted() const;

 private:
  struct Received {
    uint8_t byte = 0;
    uint8_t errors = 0;
  };
  uint8_t Read(uint16_t port);
  void Latch();
  void UpdateLine();
  // Drives the interrupt line after every change of the port's state.
  void UpdateInterrupt();
  uint8_t Identify();

  uint16_t base_;
  int irq_;
  std::unique_ptr<SerialDevice> device_;
  std::deque<Received> received_;
  bool holding_ = false;  // a byte in the receive buffer register
  Received buffer_;
  uint8_t errors_ = 0;  // line status error bits not yet read
  uint8_t ier_ = 0, lcr_ = 0, mcr_ = 0, scratch_ = 0;
  uint16_t divisor_ = 0;
  bool transmit_empty_pending_ = false;
  LineSettings line_;
};

// COM1 (0x3F8, IRQ 4) and COM2 (0x2F8, IRQ 3) on the port bus, the BIOS
// serial service (interrupt 14h), and the devices the settings plug in.
void InstallSerialPorts();
// 1 for COM1, 2 for COM2; null for another number.
SerialPort* ComPort(int number);

}  // namespace pc::devices
