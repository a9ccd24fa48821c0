// Bringing the program's pointer under the host pointer. A program moves its
// pointer by the counts its device reports, scaled by a ratio, range or step
// of its own that the PC cannot know. So the PC watches where the program
// draws its pointer and learns, axis by axis, how many screen pixels one
// count moves it; then it sends the counts that close the distance to the
// host pointer, and corrects at the program's next input poll what is left.
// No host calls: the unit is driven by pointer.cpp and tested on its own.
#pragma once

#include <cstdint>

#include "pc/boundary.h"

namespace pc {

class PointerFollower {
 public:
  // The program's pointer was seen drawn at (x, y), screen pixels.
  void Seen(int x, int y);
  // The program's pointer is off the screen (text mode, a new mode).
  void Lost() { seen_ = false; }
  bool seeing() const { return seen_; }
  // Whether a step may have counts to send: polls skip it otherwise.
  bool active() const { return seen_ && following_; }

  // The host pointer is at (x, y) and the program's pointer is to follow it.
  void Target(int x, int y);
  // The host pointer left the picture: nothing more to follow.
  void Release() { following_ = false; }

  // The counts to send now, across and down (0, 0 when there is nothing to
  // do). Called when the host pointer moved and at every input poll.
  void Step(int* dx, int* dy);

  // Screen pixels one count moves the program's pointer, as learnt so far.
  double gain(int axis) const { return axes_[axis].gain; }

  // Counts sent whose effect has not been seen after this many polls are
  // taken as lost to the program's range: that axis waits for the host
  // pointer to move again.
  static constexpr int kPatiencePolls = 64;
  // Corrections towards one target, at most.
  static constexpr int kMostSteps = 8;
  // Moves the program makes by itself that are followed again, at most.
  static constexpr int kMostRestarts = 4;

 private:
  struct Axis {
    double gain = 1.0;
    int target = 0;
    int from = 0;       // the program's pointer when `sent` went out
    int64_t sent = 0;   // counts whose effect is still to be seen
    int error = 0;      // the distance to the target when they went out
    int steps = 0;      // corrections towards this target so far
    int restarts = 0;   // moves of the program's own followed again
    bool held = false;  // against the program's range: wait for a new target
  };
  bool seen_ = false;
  bool following_ = false;
  int polls_waiting_ = 0;
  int at_[2] = {0, 0};
  Axis axes_[2];
};

}  // namespace pc
