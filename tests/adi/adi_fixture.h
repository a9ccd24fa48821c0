// A machine with only the display driver in use, and packets sent to it the
// way the programs send them.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/core/machine.h"
#include "pc/core/regs.h"
#include "tests/support/machine.h"

namespace adi_test {

// A packet as the programs lay it out: 16-bit words.
using Words = std::vector<int16_t>;

inline int16_t Offset(pc::FarPtr p) {
  return int16_t(pc::FarOffset(p));
}
inline int16_t Segment(pc::FarPtr p) {
  return int16_t(pc::FarSegment(p));
}

// The 68-byte arrow the viewer hands to the driver.
Words ArrowShape();

class AdiTest : public testing::Test {
 protected:
  // A machine whose driver has these settings ("" for the defaults).
  void Boot(const std::string& mode = "", const std::string& answer = "",
            const std::string& log = "", const std::string& vector = "0x7A");
  // The initialisation interrupt (AX = 1, BX = config, CX = 6, DX = 0).
  pc::Regs Interrupt(uint16_t config);
  // Interrupt and packet 1 with a zeroed record; returns the record as the
  // driver answered it and keeps the screen figures below.
  std::vector<uint8_t> Initialise(uint16_t config = 0x8077, uint16_t length = 58);
  // Sends a packet (length: its size unless given); returns it as the
  // driver left it.
  Words Send(Words packet, int length = -1);

  void Vector(int x1, int y1, int x2, int y2, int colour) {
    Send({5, int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2), int16_t(colour), 2, 0});
  }
  void Fill(int x1, int y1, int x2, int y2, int colour) {
    Send({27, int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2), int16_t(colour)});
  }
  void Text(const char* text, int column, int row, int bg, int fg, int highlight = 0);
  void ShowPointer(int x, int y);
  void HidePointer() { Send({34}); }

  uint8_t Dot(int x, int y) const;
  uint32_t Rgb(int x, int y) const;
  std::vector<uint8_t> Dots() const;

  pc::FarPtr handler_ = 0;
  int pixdots_ = 0, piydots_ = 0, cw_ = 0, ch_ = 0, columns_ = 0, rows_ = 0;
  Words arrow_ = ArrowShape();
  vexlo_test::TestMachine machine_;
};

int16_t WordAt(const std::vector<uint8_t>& bytes, size_t offset);
int32_t LongAt(const std::vector<uint8_t>& bytes, size_t offset);

}  // namespace adi_test
