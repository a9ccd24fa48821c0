/*
 * Drives the display driver as a client program would: an interrupt yields the handler's far
 * address, and packets of 16-bit words then go to that handler by far call. Boot starts the
 * machine, but Initialise or Interrupt must follow before Send, since they set handler_. Results
 * come back in the packet or record itself, or are read from the machine's framebuffer and
 * palette.
 */
#include "tests/adi/adi_fixture.h"

namespace adi_test {

Words ArrowShape() {
  Words shape = {0, 0};
  // 2 + 16 + 16 = 34 words in all.
  for (int i = 0; i < 16; ++i) shape.push_back(int16_t(0xFFFF));
  const uint16_t kArrow[16] = {0x8000, 0xC000, 0xE000, 0xF000, 0xF800, 0xFC00, 0xFE00, 0xFF00,
                               0xF800, 0xD800, 0x8C00, 0x0C00, 0x0600, 0x0600, 0x0000, 0x0000};
  for (uint16_t row : kArrow) shape.push_back(int16_t(row));
  return shape;
}

int16_t WordAt(const std::vector<uint8_t>& bytes, size_t offset) {
  return int16_t(bytes.at(offset) | bytes.at(offset + 1) << 8);
}

int32_t LongAt(const std::vector<uint8_t>& bytes, size_t offset) {
  // Through uint16_t, so that a negative low word does not spread its sign: words 0xFFFF, 0x0001
  // give 0x1FFFF.
  return int32_t(uint32_t(uint16_t(WordAt(bytes, offset))) |
                 uint32_t(uint16_t(WordAt(bytes, offset + 2))) << 16);
}

void AdiTest::Boot(const std::string& mode, const std::string& answer, const std::string& log,
                   const std::string& vector) {
  pc::Settings s;
  s.adi_mode = mode;
  s.adi_answer = answer;
  s.adi_log = log;
  s.adi_vector = vector;
  s.mouse = "none";
  machine_.Boot({.settings = s, .headless = true});
}

pc::Regs AdiTest::Interrupt(uint16_t config) {
  pc::Regs r;
  r.ax = 1;
  r.bx = config;
  r.cx = 6;
  pc::Int86(0x7A, r);
  handler_ = pc::MakeFar(r.dx, r.cx);
  return r;
}

std::vector<uint8_t> AdiTest::Initialise(uint16_t config, uint16_t length) {
  Interrupt(config);
  std::vector<uint8_t> record(58, 0);
  record[0] = 1;
  record[4] = uint8_t(config);
  record[5] = uint8_t(config >> 8);
  record[6] = 6;
  // `length` is only what the handler is told; the record stays 58 bytes.
  const uint16_t stack[3] = {pc::FarOffset(pc::FarAddress(record.data())),
                             pc::FarSegment(pc::FarAddress(record.data())), length};
  pc::CallFar(handler_, stack);
  // Sizes the handler leaves unanswered read as 0.
  pixdots_ = WordAt(record, 8);
  piydots_ = WordAt(record, 10);
  columns_ = WordAt(record, 40);
  rows_ = WordAt(record, 42);
  cw_ = WordAt(record, 44);
  ch_ = WordAt(record, 46);
  return record;
}

// The packet is a copy: the driver's answers land in it and reach the caller by the return value.
// A negative length means the whole packet, so 8 words give 16 bytes.
Words AdiTest::Send(Words packet, int length) {
  pc::FarPtr address = pc::FarAddress(packet.data());
  uint16_t bytes = length < 0 ? uint16_t(packet.size() * 2) : uint16_t(length);
  const uint16_t stack[3] = {pc::FarOffset(address), pc::FarSegment(address), bytes};
  pc::CallFar(handler_, stack);
  return packet;
}

void AdiTest::Text(const char* text, int column, int row, int bg, int fg, int highlight) {
  pc::FarPtr s = pc::FarAddress(text);
  Send({31, int16_t(column), int16_t(row), int16_t(highlight), 0, Offset(s), Segment(s),
        int16_t(bg), int16_t(fg)});
}

void AdiTest::ShowPointer(int x, int y) {
  pc::FarPtr shape = pc::FarAddress(arrow_.data());
  Send({33, int16_t(x), int16_t(y), Offset(shape), Segment(shape)});
}

uint8_t AdiTest::Dot(int x, int y) const {
  const pc::GraphicsSurface& g = pc::TheMachine().graphics;
  // Unchecked: at width 320, x = 320 reads the next row's first dot.
  return g.pixels[size_t(y) * size_t(g.width) + size_t(x)];
}

uint32_t AdiTest::Rgb(int x, int y) const {
  return pc::TheMachine().graphics.palette[Dot(x, y)];
}

std::vector<uint8_t> AdiTest::Dots() const {
  const pc::GraphicsSurface& g = pc::TheMachine().graphics;
  return std::vector<uint8_t>(g.pixels, g.pixels + size_t(g.width) * size_t(g.height));
}

}  // namespace adi_test
