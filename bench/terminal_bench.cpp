// The terminal front end's output: a full text screen, one changed cell, and
// a 1024 x 768 graphics frame as cells, sixels and kitty images, in 80 x 25
// and 200 x 60 terminals. The counters are the bytes sent to the terminal.
#if __has_include(<chafa/chafa.h>) && __has_include(<term.h>)

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pc/terminal/cells.h"
#include "pc/terminal/description.h"
#include "pc/terminal/picture.h"

namespace {

// The description is built on the first call and shared by every later one. TERM is set before
// loading, replacing the host's value, and stays changed for the rest of the process.
const pc::terminal::Description& Xterm() {
  static pc::terminal::Description d = [] {
    setenv("TERM", "xterm-256color", 1);
    pc::terminal::Description description;
    std::string error;
    pc::terminal::LoadDescription(STDOUT_FILENO, &description, &error);
    return description;
  }();
  return d;
}

// A busy text screen: every cell a character, the attribute changing every
// few cells, as in a file list with a highlighted bar and a coloured frame.
pc::TextScreen BusyScreen() {
  pc::TextScreen s;
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      // Characters run from 0x21 to 0xFE, so no cell holds a space. Row 4, column 15 gives 335 %
      // 222 = 113, hence 0x92.
      uint8_t c = uint8_t(0x21 + (row * 80 + column) % 0xDE);
      // The low digit stays within 1 to 7 and steps every seven columns; the high digit cycles
      // through 0 to 2 by row. Row 4, column 15 gives 0x17, so with its character the cell is
      // 0x1792.
      uint8_t attribute = uint8_t(((column / 7 + row) % 7 + 1) | ((row % 3) << 4));
      s.cells[row][column] = uint16_t(attribute << 8 | c);
    }
  }
  return s;
}

void TextFullRedraw(benchmark::State& state) {
  pc::TextScreen screen = BusyScreen();
  pc::terminal::CellGrid wanted;
  pc::terminal::TextScreenCells(screen, 256, &wanted);
  size_t bytes = 0;
  for (auto _ : state) {
    // A new writer and an empty grid on each pass keep earlier output from shortening this one;
    // building both is part of the measured time.
    pc::terminal::CellWriter writer(Xterm().caps);
    pc::terminal::CellGrid shown;
    std::string out = writer.Update(shown, wanted);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(TextFullRedraw);

void TextOneCellChanged(benchmark::State& state) {
  pc::TextScreen screen = BusyScreen();
  pc::terminal::CellGrid shown, wanted;
  pc::terminal::TextScreenCells(screen, 256, &wanted);
  pc::terminal::CellWriter writer(Xterm().caps);
  // This first full draw stays outside the timing. Nothing here copies wanted into shown, so the
  // loop relies on Update to leave shown matching what was sent.
  writer.Update(shown, wanted);
  size_t bytes = 0;
  uint8_t c = 'A';
  for (auto _ : state) {
    // The mask keeps the attribute and swaps only the character: 0x0491 becomes 0x0441, then
    // 0x0442, then 0x0441 again. Without the alternation, passes after the first would have no
    // change to send.
    screen.cells[12][40] = uint16_t((screen.cells[12][40] & 0xFF00) | c);
    c = c == 'A' ? 'B' : 'A';
    pc::terminal::TextScreenCells(screen, 256, &wanted);
    std::string out = writer.Update(shown, wanted);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(TextOneCellChanged);

// A 1024 x 768 line drawing: a frame, rooms, diagonals, in a few colours.
struct Frame {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(1024 * 768, 0);
  std::vector<uint32_t> palette = std::vector<uint32_t>(256, 0);
  // Points into the two vectors above, so they must not be resized, and a copied Frame would still
  // refer to the original's buffers.
  pc::GraphicsSurface surface;

  Frame() {
    palette[1] = 0xFF0000;
    palette[2] = 0xFFFF00;
    palette[3] = 0x00FF00;
    palette[4] = 0x00FFFF;
    palette[7] = 0xFFFFFF;
    for (int i = 0; i < 60; ++i) {
      // The start stays within x 20 to 919 and y 20 to 669, so the longest strokes end by x 1019
      // and y 749, inside the frame. For i = 10 it is (90, 550).
      int x0 = 20 + (i * 97) % 900, y0 = 20 + (i * 53) % 650;
      Line(x0, y0, x0 + 100, y0, uint8_t(1 + i % 4));
      Line(x0, y0, x0, y0 + 80, uint8_t(1 + i % 4));
      Line(x0, y0, x0 + 90, y0 + 70, 7);
    }
    surface.width = 1024;
    surface.height = 768;
    surface.pixels = pixels.data();
    surface.palette = palette.data();
  }
  // Steps one pixel at a time along the longer axis and scales the other by integer division, both
  // ends included. For a 90 by 70 diagonal, k = 45 lands at offset (45, 35).
  void Line(int x0, int y0, int x1, int y1, uint8_t colour) {
    int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int k = 0; k <= steps; ++k) {
      // The max avoids a division by zero when both ends coincide; the loop then still sets that
      // one pixel.
      int x = x0 + (x1 - x0) * k / std::max(steps, 1), y = y0 + (y1 - y0) * k / std::max(steps, 1);
      if (x >= 0 && x < 1024 && y >= 0 && y < 768) pixels[size_t(y) * 1024 + size_t(x)] = colour;
    }
  }
};

void PictureFrame(benchmark::State& state, pc::terminal::PictureMode mode) {
  Frame frame;
  int columns = int(state.range(0)), rows = int(state.range(1));
  pc::terminal::Picture picture(mode, 256);
  picture.Fit(1024, 768, columns, rows, 10, 20);
  size_t bytes = 0;
  for (auto _ : state) {
    std::string out;
    // Cells go through a grid and a fresh writer, so each pass sends the whole picture; the other
    // modes return their output directly.
    if (mode == pc::terminal::PictureMode::kCells) {
      pc::terminal::CellWriter writer(Xterm().caps);
      pc::terminal::CellGrid shown, wanted;
      picture.DrawCells(frame.surface, &wanted);
      out = writer.Update(shown, wanted);
    } else {
      out = picture.DrawImage(frame.surface);
    }
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = double(bytes);
}
void PictureCells(benchmark::State& state) {
  PictureFrame(state, pc::terminal::PictureMode::kCells);
}
void PictureSixels(benchmark::State& state) {
  PictureFrame(state, pc::terminal::PictureMode::kSixels);
}
void PictureKitty(benchmark::State& state) {
  PictureFrame(state, pc::terminal::PictureMode::kKitty);
}
BENCHMARK(PictureCells)->Args({80, 25})->Args({200, 60})->Unit(benchmark::kMillisecond);
BENCHMARK(PictureSixels)->Args({80, 25})->Args({200, 60})->Unit(benchmark::kMillisecond);
BENCHMARK(PictureKitty)->Args({80, 25})->Args({200, 60})->Unit(benchmark::kMillisecond);

// A short line added to the picture: in cells only the cells it crosses
// are sent again.
void PictureCellsAfterASmallChange(benchmark::State& state) {
  Frame frame;
  int columns = int(state.range(0)), rows = int(state.range(1));
  pc::terminal::Picture picture(pc::terminal::PictureMode::kCells, 256);
  picture.Fit(1024, 768, columns, rows, 10, 20);
  pc::terminal::CellWriter writer(Xterm().caps);
  pc::terminal::CellGrid shown, wanted;
  picture.DrawCells(frame.surface, &wanted);
  writer.Update(shown, wanted);
  size_t bytes = 0;
  uint8_t colour = 2;
  for (auto _ : state) {
    frame.Line(500, 700, 540, 700, colour);
    // Alternating between 2 and 0 draws the 41-pixel line and then blanks it, so the frame keeps
    // changing between passes. The byte count kept is that of the last pass, whichever of the two
    // it was.
    colour = colour == 2 ? 0 : 2;
    picture.DrawCells(frame.surface, &wanted);
    std::string out = writer.Update(shown, wanted);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(PictureCellsAfterASmallChange)
    ->Args({80, 25})
    ->Args({200, 60})
    ->Unit(benchmark::kMillisecond);

}  // namespace

#endif
