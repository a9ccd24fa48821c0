// The 8250 model and the interrupt controllers, as a serial mouse driver
// uses them: received bytes raise IRQ 4 through the mask, one interrupt at
// a time until the end of interrupt, never while interrupts are disabled.
#include "pc/devices/serial.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "pc/core/machine.h"
#include "pc/core/regs.h"
#include "tests/support/machine.h"

namespace {

// A device that remembers what the program sent.
class Recorder : public pc::devices::SerialDevice {
 public:
  explicit Recorder(std::vector<uint8_t>* sent) : sent_(sent) {}
  void Received(uint8_t byte) override { sent_->push_back(byte); }
  pc::devices::SerialPort* port() const { return port_; }

 private:
  std::vector<uint8_t>* sent_;
};

class SerialTest : public testing::Test {
 protected:
  void SetUp() override {
    machine_.Boot();
    auto device = std::make_unique<Recorder>(&sent_);
    recorder_ = device.get();
    pc::devices::ComPort(1)->Attach(std::move(device));
  }
  // A handler on IRQ 4 that takes one byte; with eoi clear it leaves the
  // end of interrupt to the test.
  void InstallHandler(bool eoi) {
    pc::SetVector(0x0C, pc::RegisterRoutine([this, eoi](pc::Regs&, std::span<const uint16_t>) {
                    if (pc::In(0x3FD) & 1) got_.push_back(pc::In(0x3F8));
                    if (eoi) pc::Out(0x20, 0x20);
                  }));
    pc::Out(0x3F9, 0x01);                         // received data interrupt
    pc::Out(0x3FC, 0x08);                         // OUT2: the line reaches the controller
    pc::Out(0x21, uint8_t(pc::In(0x21) & 0xEF));  // IRQ 4 unmasked
  }

  void Send(std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) recorder_->port()->Send(b);
  }

  std::vector<uint8_t> sent_, got_;
  Recorder* recorder_ = nullptr;
  vexlo_test::TestMachine machine_;
};

TEST_F(SerialTest, BytesArriveInOrderWithoutOverrun) {
  Send({1, 2, 3});
  std::vector<uint8_t> read;
  while (pc::In(0x3FD) & 1) read.push_back(pc::In(0x3F8));
  EXPECT_EQ(read, (std::vector<uint8_t>{1, 2, 3}));
  pc::Out(0x3F8, 0x50);
  EXPECT_EQ(sent_, std::vector<uint8_t>{0x50});
  // The interrupt enable register reads back, which is how a probe finds the port.
  pc::Out(0x3F9, 1);
  EXPECT_EQ(pc::In(0x3F9) & 1, 1);
  pc::Out(0x3F9, 0);
  EXPECT_EQ(pc::In(0x3F9) & 1, 0);
}

TEST_F(SerialTest, ReceivedBytesInterruptThroughTheController) {
  InstallHandler(true);
  Send({7, 8, 9});
  EXPECT_EQ(got_, (std::vector<uint8_t>{7, 8, 9}));
}

TEST_F(SerialTest, NothingIsDeliveredWhileDisabledMaskedOrInService) {
  InstallHandler(false);
  pc::DisableInterrupts();
  Send({1, 2});
  EXPECT_TRUE(got_.empty()) << "delivered with interrupts disabled";
  pc::EnableInterrupts();
  EXPECT_EQ(got_, std::vector<uint8_t>{1}) << "one until the end of interrupt";
  pc::Out(0x20, 0x20);
  EXPECT_EQ(got_, (std::vector<uint8_t>{1, 2}));
  pc::Out(0x20, 0x20);
  pc::Out(0x21, uint8_t(pc::In(0x21) | 0x10));  // masked again
  Send({3});
  EXPECT_EQ(got_.size(), 2u);
  pc::Out(0x21, uint8_t(pc::In(0x21) & 0xEF));
  EXPECT_EQ(got_.size(), 3u);
}

TEST_F(SerialTest, BiosSetsTheLineUp) {
  pc::Regs r;
  r.ax = 0x00EB;  // 9600 baud, odd parity, one stop bit, eight data bits
  r.dx = 0;
  pc::Int86(0x14, r);
  const pc::devices::LineSettings& line = pc::devices::ComPort(1)->line();
  EXPECT_EQ(line.baud, 9600u);
  EXPECT_EQ(line.data_bits, 8);
  EXPECT_EQ(line.parity, 'O');
  EXPECT_FALSE(line.two_stop_bits);
  EXPECT_EQ(r.ah() & 0x60, 0x60) << "the transmitter is empty";
  EXPECT_EQ(pc::PeekWord(pc::MakeFar(0x40, 0)), 0x3F8);
  EXPECT_EQ(pc::PeekWord(pc::MakeFar(0x40, 2)), 0x2F8);
}

}  // namespace
