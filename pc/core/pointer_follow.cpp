#include "pc/core/pointer_follow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace pc {
namespace {

// A ratio beyond these is a misreading (the program moved its pointer for
// a reason of its own while counts were on their way).
constexpr double kLeastGain = 1.0 / 64;
constexpr double kMostGain = 64;
// Fewer counts than this say more about the program's rounding than about
// its ratio.
constexpr int64_t kCountsToLearnFrom = 4;

}  // namespace

void PointerFollower::Seen(int x, int y) {
  const int at[2] = {x, y};
  for (int a = 0; a < 2; ++a) {
    Axis& axis = axes_[a];
    // The program moved its pointer by itself (to the middle of a new
    // view, say): it is brought back under the host pointer, a few times a
    // target at most, so that a program that keeps moving it is not fought.
    if (seen_ && axis.sent == 0 && at[a] != at_[a] && axis.restarts < kMostRestarts) {
      ++axis.restarts;
      axis.held = false;
      axis.steps = 0;
    }
    at_[a] = at[a];
  }
  seen_ = true;
}

void PointerFollower::Target(int x, int y) {
  const int target[2] = {x, y};
  for (int a = 0; a < 2; ++a) {
    if (axes_[a].target != target[a]) {
      axes_[a].held = false;
      axes_[a].steps = 0;
      axes_[a].restarts = 0;
    }
    axes_[a].target = target[a];
  }
  following_ = true;
}

void PointerFollower::Step(int* dx, int* dy) {
  *dx = *dy = 0;
  if (!seen_ || !following_) return;
  bool waiting = false;
  for (int a = 0; a < 2; ++a) {
    Axis& axis = axes_[a];
    if (axis.sent == 0) continue;
    const int moved = at_[a] - axis.from;
    if (moved == 0) {
      waiting = true;
      continue;
    }
    // An overshoot says the ratio is larger than taken, however few the
    // counts: without learning from it a pointer that moves two dots a
    // count would swing around its target for ever.
    const bool overshot = std::llabs(moved) > std::llabs(axis.error);
    if ((moved > 0) == (axis.sent > 0) &&
        (std::llabs(axis.sent) >= kCountsToLearnFrom || overshot)) {
      // A far other ratio is trusted halfway (in proportion): a move cut
      // short by the program's range must not throw the next one far off.
      double gain = double(moved) / double(axis.sent);
      if (gain > 2 * axis.gain || gain < axis.gain / 2) gain = std::sqrt(gain * axis.gain);
      axis.gain = std::clamp(gain, kLeastGain, kMostGain);
    }
    axis.sent = 0;
  }
  if (waiting) {
    if (++polls_waiting_ < kPatiencePolls) return;
    for (Axis& axis : axes_) {
      if (axis.sent != 0) axis.held = true;
      axis.sent = 0;
    }
  }
  polls_waiting_ = 0;
  int out[2] = {0, 0};
  for (int a = 0; a < 2; ++a) {
    Axis& axis = axes_[a];
    if (axis.held) continue;
    const double counts = std::trunc(double(axis.target - at_[a]) / axis.gain);
    if (counts == 0) continue;
    // However the program rounds, a target is reached in a few steps or not
    // at all; the counts never go on for ever.
    if (++axis.steps > kMostSteps) {
      axis.held = true;
      continue;
    }
    axis.error = axis.target - at_[a];
    axis.from = at_[a];
    axis.sent = int64_t(std::clamp(counts, -32767.0, 32767.0));
    out[a] = int(axis.sent);
  }
  *dx = out[0];
  *dy = out[1];
}

}  // namespace pc
