// Printing a band, the printers' command sequences, and the way the bytes go
// out: to the printer through DOS, or into the output file.
#include "vexlo2/vexlo2.h"

namespace vexlo2 {
namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kDosEndOfFile = 0x1A;
constexpr uint8_t kEndOfFileStandIn = 0x1E;
// Letter paper is 11 inches; above this the plot goes on legal paper.
constexpr double kLetterHeightInches = 10.28;

void SendText(const char* text) {
  SendBytes(reinterpret_cast<const uint8_t*>(text), int(std::strlen(text)));
}

// An escape sequence: ESC, then the text with the number in decimal digits.
void SendEscape(const char* format, int value) {
  char text[24];
  std::snprintf(text, sizeof text, format, value);
  uint8_t esc = kEsc;
  SendBytes(&esc, 1);
  SendText(text);
}

// A row without its trailing zero bytes; blank stretches are passed over
// eight bytes at a time.
int UsedLength(const uint8_t* bytes, int n) {
  while (n >= 8) {
    uint64_t eight;
    std::memcpy(&eight, bytes + n - 8, sizeof eight);
    if (eight != 0) break;
    n -= 8;
  }
  while (n > 0 && bytes[n - 1] == 0) --n;
  return n;
}

// The buffered bytes into the output file; a short write stops the plot.
void FlushOutput() {
  PlotState& p = Plot;
  if (!p.output_open || p.output_count == 0) return;
  uint16_t done = 0;
  uint16_t error = pc::dos::Write(p.output, p.output_buffer, uint16_t(p.output_count), &done);
  bool failed = error != pc::dos::kOk || done != p.output_count;
  p.output_count = 0;
  if (failed) {
    pc::dos::Printf("I/O Error in OB");
    PlotTerminated();
  }
}

}  // namespace

// The printer is asked after the band whether it took it: the question
// hands it what it holds, one host write a band rather than a row.
void OutputBand() {
  PlotState& p = Plot;
  if (p.settings.printer == kPlotLaserJet) {
    for (int32_t r = 8; r < p.band_height + 8; ++r) {
      const uint8_t* row = p.BandBuffer + r * p.bytes_per_row;
      SendLaserRow(row, UsedLength(row, p.bytes_per_row));
      if (p.CancelFlag != 0) return;
    }
  } else {
    for (int32_t g = 1; g <= (p.band_height + 8) / 8 - 1; ++g) {
      const uint8_t* group = p.BandBuffer + g * p.page_width;
      SendEpsonRow(group, UsedLength(group, p.page_width));
      if (p.CancelFlag != 0) return;
    }
  }
  if (!p.output_open) WaitForPrinter();
}

void SendLaserStart() {
  const PlotSettings& s = Plot.settings;
  SendEscape("E", 0);
  if (s.height > kLetterHeightInches) SendEscape("&l3A", 0);
  SendEscape("&l%dX", uint8_t(s.copies));
  SendEscape("&l2E", 0);
  SendEscape("&l0L", 0);
  SendEscape("*t%dR", s.resolution_x);
  SendEscape("*rA", 0);
}

void SendLaserRow(const uint8_t* bytes, int n) {
  // ESC * b, the count in decimal digits, W: a row's head is made here, as
  // a page has thousands of rows.
  uint8_t head[16] = {kEsc, '*', 'b'};
  int at = 3;
  char digits[12];
  int count = 0;
  unsigned value = unsigned(n);
  do {
    digits[count++] = char('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) head[at++] = uint8_t(digits[--count]);
  head[at++] = 'W';
  SendBytes(head, at);
  SendBytes(bytes, n);
}

void SendEpsonRow(const uint8_t* bytes, int n) {
  // To a file, no count byte may be the DOS end-of-file character: one
  // blank column more.
  bool padded = Plot.output_open && n % 256 == kDosEndOfFile;
  int count = padded ? n + 1 : n;
  const uint8_t head[4] = {kEsc, 'L', uint8_t(count % 256), uint8_t(count / 256)};
  SendBytes(head, 4);
  SendBytes(bytes, n);
  if (padded) {
    const uint8_t blank = 0;
    SendBytes(&blank, 1);
  }
  const uint8_t tail[4] = {0x0D, kEsc, 'J', 21};
  SendBytes(tail, 4);
}

void SendEnd() {
  if (Plot.settings.printer == kPlotLaserJet) {
    SendEscape("*rB", 0);
    const uint8_t form_feed = 0x0C;
    SendBytes(&form_feed, 1);
    SendEscape("E", 0);
  } else {
    const uint8_t form_feed = 0x0C;
    SendBytes(&form_feed, 1);
  }
}

void SendBytes(const uint8_t* bytes, int n) {
  PlotState& p = Plot;
  if (!p.output_open) {
    if (n > 0) pc::dos::PrinterOutput(bytes, size_t(n));
    return;
  }
  while (n > 0) {
    if (p.output_count == kOutputBufferBytes) FlushOutput();
    const int take = std::min(n, kOutputBufferBytes - p.output_count);
    uint8_t* const into = p.output_buffer + p.output_count;
    for (int i = 0; i < take; ++i) {
      const uint8_t b = bytes[i];
      into[i] = b == kDosEndOfFile ? kEndOfFileStandIn : b;
    }
    p.output_count += take;
    bytes += take;
    n -= take;
  }
}

void CloseOutput() {
  PlotState& p = Plot;
  if (!p.output_open) return;
  FlushOutput();
  pc::dos::Close(p.output);
  p.output_open = false;
}

}  // namespace vexlo2
