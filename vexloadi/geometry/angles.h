// The cosines and sines of the angles met lately. A drawing repeats its
// angles: every insert of a block draws its arcs from the same angles, and
// strings and inserts share their rotations. The library gives one cosine
// and one sine for one argument, so an angle met again takes the ones it
// gave before, bit for bit.
#pragma once

#include "pc/pc.h"

namespace vexloadi {

struct AngleMemo {
  // An angle by its bits (+0 and -0 apart, as their sines are), with the
  // library's cosine and sine of it; each entry starts as +0's.
  struct Entry {
    uint64_t bits = 0;
    double cos = 1.0;
    double sin = 0.0;
  };
  static constexpr int kEntryBits = 5;
  Entry entries[1 << kEntryBits];

  // Back to the start of the program (tests).
  void Reset() { *this = AngleMemo{}; }
};

extern AngleMemo Angles;

// Puts std::cos(a) and std::sin(a) into the entry, for a.
void RememberCosSin(AngleMemo::Entry& entry, double a);

// std::cos(a) and std::sin(a).
inline void CosSin(double a, double& cos, double& sin) {
  const uint64_t bits = std::bit_cast<uint64_t>(a);
  AngleMemo::Entry& e =
      Angles.entries[(bits * 0x9E3779B97F4A7C15ull) >> (64 - AngleMemo::kEntryBits)];
  if (e.bits != bits) RememberCosSin(e, a);
  cos = e.cos;
  sin = e.sin;
}

}  // namespace vexloadi
