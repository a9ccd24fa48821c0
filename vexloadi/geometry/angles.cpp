/*
 * Holds the shared angle table and refills one entry when CosSin misses.
 */
#include "vexloadi/geometry/angles.h"

namespace vexloadi {

AngleMemo Angles;

void RememberCosSin(AngleMemo::Entry& entry, double a) {
  entry.bits = std::bit_cast<uint64_t>(a);
  entry.cos = std::cos(a);
  entry.sin = std::sin(a);
}

}  // namespace vexloadi
