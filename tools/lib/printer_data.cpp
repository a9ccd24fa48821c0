/*
 * Turns a captured printer byte stream back into a page of dots plus the settings found on the
 * way. DecodePrinterData picks one of two decoders by the first two bytes; each walks the stream
 * once and sets dots on a Canvas, which grows as needed and is copied into the page at the end.
 * The first error ends the walk, but the copy still happens, so the page keeps what was decoded up
 * to then.
 */
#include "tools/lib/printer_data.h"

#include <cstdio>

namespace vexlo_tools {
namespace {

constexpr uint8_t kEsc = 0x1B;

// Rows may differ in length while decoding; width is at least the length of the longest, which
// lets Into index the flat array by width and leave the short rows' tails white.
struct Canvas {
  std::vector<std::vector<uint8_t>> rows;  // grown as dots arrive
  int width = 0;

  void Set(int x, int y) {
    if (y >= int(rows.size())) rows.resize(size_t(y) + 1);
    auto& row = rows[size_t(y)];
    if (x >= int(row.size())) row.resize(size_t(x) + 1, 0);
    row[size_t(x)] = 1;
    if (x + 1 > width) width = x + 1;
  }
  // Makes room for white areas, which Set never reaches, so blank rows and margins still count in
  // the page size.
  void Extend(int width_at_least, int height_at_least) {
    if (width_at_least > width) width = width_at_least;
    if (height_at_least > int(rows.size())) rows.resize(size_t(height_at_least));
  }
  void Into(PrintedPage& page) const {
    page.width = width;
    page.height = int(rows.size());
    page.dots.assign(size_t(page.width) * size_t(page.height), 0);
    for (size_t y = 0; y < rows.size(); ++y) {
      for (size_t x = 0; x < rows[y].size(); ++x) page.dots[y * size_t(width) + x] = rows[y][x];
    }
  }
};

std::string At(size_t offset, const char* what) {
  char text[96];
  std::snprintf(text, sizeof text, "%s at offset %zu", what, offset);
  return text;
}

// One PCL parameterised sequence: ESC, a parameter character, a group
// character, then value and letter pairs; a lower-case letter chains the
// next pair, an upper-case one ends the sequence.
struct PclCommand {
  char parameter = 0, group = 0, letter = 0;
  int value = 0;
};

// y runs on through resets, form feeds and raster blocks, so all rows land below each other on one
// canvas.
void DecodeLaserJet(const std::vector<uint8_t>& b, PrintedPage& page) {
  Canvas canvas;
  bool raster = false;
  int y = 0;
  size_t i = 0;
  while (i < b.size()) {
    size_t start = i;
    uint8_t c = b[i++];
    if (c == 0x0C) {
      ++page.pages;
      continue;
    }
    if (c != kEsc || i >= b.size()) {
      page.error = At(start, "unexpected byte");
      break;
    }
    if (b[i] == 'E') {
      ++i;
      continue;
    }
    if (i + 1 >= b.size()) {
      page.error = At(start, "incomplete escape sequence");
      break;
    }
    char parameter = char(b[i++]), group = char(b[i++]);
    bool more = true;
    while (more && page.error.empty()) {
      int value = 0;
      bool digits = false;
      while (i < b.size() && b[i] >= '0' && b[i] <= '9') {
        value = value * 10 + (b[i++] - '0');
        digits = true;
        // Stops before value can overflow; the next digit is then taken as the letter and ends in
        // the unknown sequence error.
        if (value > 1000000) break;
      }
      if (i >= b.size()) {
        page.error = At(start, "incomplete escape sequence");
        break;
      }
      char letter = char(b[i++]);
      more = letter >= 'a' && letter <= 'z';
      // Chained and final letters share one key: both "w" and "W" after "*b" give "*bW".
      char upper = more ? char(letter - 'a' + 'A') : letter;
      std::string key{parameter, group, upper};
      if (key == "&lA") {
        page.legal_paper = value == 3;
      } else if (key == "&lX") {
        page.copies = value;
      } else if (key == "&lE" || key == "&lL") {
      } else if (key == "*tR") {
        page.dpi_x = page.dpi_y = value;
      } else if (key == "*rA") {
        raster = true;
      } else if (key == "*rB") {
        raster = false;
      } else if (key == "*bW" && digits) {
        if (!raster || i + size_t(value) > b.size()) {
          page.error = At(start, raster ? "row data beyond the end" : "row outside raster mode");
          break;
        }
        // The top bit is the leftmost dot: in byte 2, 0x80 sets x = 16 and 0x01 sets x = 23.
        for (int k = 0; k < value; ++k) {
          uint8_t byte = b[i + size_t(k)];
          for (int bit = 0; bit < 8; ++bit) {
            if (byte & (0x80 >> bit)) canvas.Set(k * 8 + bit, y);
          }
        }
        canvas.Extend(value * 8, y + 1);
        // Skips the row data, so a chained command is read from the byte after it.
        i += size_t(value);
        ++y;
        ++page.rows_sent;
      } else {
        page.error = At(start, "unknown escape sequence");
      }
    }
    if (!page.error.empty()) break;
  }
  canvas.Into(page);
}

void DecodeEpson(const std::vector<uint8_t>& b, PrintedPage& page) {
  Canvas canvas;
  page.dpi_x = 120;
  page.dpi_y = 72;
  int x = 0;
  int y216 = 0;  // paper position in 1/216 inch; pins are 3/216 inch apart
  size_t i = 0;
  while (i < b.size()) {
    size_t start = i;
    uint8_t c = b[i++];
    if (c == 0x0C) {
      ++page.pages;
      continue;
    }
    if (c == 0x0D) {
      x = 0;
      continue;
    }
    if (c != kEsc || i >= b.size()) {
      page.error = At(start, "unexpected byte");
      break;
    }
    uint8_t command = b[i++];
    if (command == 'J' && i < b.size()) {
      y216 += b[i++];
    } else if (command == 'L' && i + 1 < b.size()) {
      // The column count comes low byte first: 0x10 0x01 means 16 + 256 = 272.
      int n = b[i] | (b[i + 1] << 8);
      i += 2;
      if (i + size_t(n) > b.size()) {
        page.error = At(start, "graphics data beyond the end");
        break;
      }
      for (int k = 0; k < n; ++k) {
        uint8_t byte = b[i + size_t(k)];
        for (int pin = 0; pin < 8; ++pin) {
          // Three units make one dot row: after a feed of 24 the top pin prints on row 8 and the
          // lowest on row 15. Remainders round down.
          if (byte & (0x80 >> pin)) canvas.Set(x + k, (y216 + 3 * pin) / 3);
        }
      }
      // A further group continues to the right; only a carriage return sets x back to 0.
      x += n;
      canvas.Extend(x, (y216 + 3 * 7) / 3 + 1);
      i += size_t(n);
      ++page.rows_sent;
    } else {
      page.error = At(start, "unknown escape sequence");
      break;
    }
  }
  canvas.Into(page);
}

}  // namespace

int PrintedPage::CountDots() const {
  // Dots are 0 or 1, so their sum is the count.
  int n = 0;
  for (uint8_t d : dots) n += d;
  return n;
}

PrintedPage DecodePrinterData(const std::vector<uint8_t>& bytes) {
  PrintedPage page;
  if (bytes.size() >= 2 && bytes[0] == kEsc && bytes[1] == 'E') {
    page.printer = PrintedPage::Printer::kLaserJet;
    DecodeLaserJet(bytes, page);
  } else {
    page.printer = PrintedPage::Printer::kEpson;
    DecodeEpson(bytes, page);
  }
  return page;
}

}  // namespace vexlo_tools
