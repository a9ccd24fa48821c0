// The fuzz target: open a drawing from bytes and draw it, with every vector
// going to a counter instead of a screen.
#pragma once

#include <cstddef>
#include <cstdint>

// The most one drawing may cost. The replay takes a tenth of the viewer's
// budget, so that a slow input is found as slow. The fuzzer takes what the
// largest real drawings need (about 25,000 vectors) and little more: a
// broken file runs up to its whole budget, and in the sanitizer build a
// record costs about half a microsecond and a vector one, so that a few
// inputs at a larger budget took nearly all of the fuzzer's time.
struct DrawBudget {
  uint64_t records = 0;
  uint64_t vectors = 0;
};
constexpr DrawBudget kReplayBudget{2'000'000, 5'000'000};
constexpr DrawBudget kFuzzerBudget{50'000, 50'000};

// The fuzzer's inputs: all but three real drawings are smaller, and a run
// costs about the time of reading its bytes, so longer inputs find little
// for the time they take. Run it with -max_len=65536: it then cuts the
// larger seeds to this size instead of leaving them out.
constexpr size_t kFuzzerMaxInput = 64 * 1024;

// Opens, draws and closes the drawing; returns the vectors drawn (or -1 when
// the drawing was refused).
long DrawDrawingBytes(const uint8_t* data, size_t size, DrawBudget budget = kReplayBudget);
