// The memo of angles gives the library's cosine and sine of every angle, bit
// for bit, whether it was met before, pushed out by another, or never met:
// random angles, many of them again, against std::cos and std::sin called
// where the compiler cannot fold or pair them.
#include "vexloadi/geometry/angles.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using vexloadi::Angles;
using vexloadi::CosSin;

TEST(Angles, GiveTheLibrarysCosineAndSineOfEveryAngle) {
  Angles.Reset();
  double (*volatile library_cos)(double) = std::cos;
  double (*volatile library_sin)(double) = std::sin;
  std::mt19937_64 rng(24);
  std::uniform_real_distribution<double> turns(-14.0, 14.0);
  const double inf = std::numeric_limits<double>::infinity();
  // A pool that the memo holds only in part: some angles come back at once,
  // others after many others have taken their places.
  std::vector<double> pool = {0.0,
                              -0.0,
                              6.283185307179586,
                              3.141592653589793,
                              1e300,
                              -1e-300,
                              inf,
                              -inf,
                              std::numeric_limits<double>::quiet_NaN()};
  while (pool.size() < 200) pool.push_back(turns(rng));
  for (int i = 0; i < 20000; ++i) {
    const double a = i % 3 == 0 ? turns(rng) : pool[rng() % (i % 2 ? 8 : pool.size())];
    double c = 0.0, s = 0.0;
    CosSin(a, c, s);
    const double want_c = library_cos(a), want_s = library_sin(a);
    if (std::isnan(a)) {
      ASSERT_TRUE(std::isnan(c) && std::isnan(s));
      continue;
    }
    ASSERT_EQ(std::bit_cast<uint64_t>(c), std::bit_cast<uint64_t>(want_c)) << a;
    ASSERT_EQ(std::bit_cast<uint64_t>(s), std::bit_cast<uint64_t>(want_s)) << a;
  }
}

}  // namespace
