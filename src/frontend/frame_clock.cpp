// Paying real time in whole fixed steps.
#include "frontend/frame_clock.h"

#include <algorithm>

namespace fe {

int FrameClock::advance(double seconds) {
  owed_ += std::max(seconds, 0.0);
  int steps = 0;
  while (steps < kMaxStepsPerFrame && owed_ >= kStep - kEarly) {
    owed_ -= kStep;
    ++steps;
  }
  // Whatever is still owed after the most a frame may take is dropped: the game runs slower
  // than real time on that machine rather than ever further behind.
  if (steps == kMaxStepsPerFrame) owed_ = std::min(owed_, 0.0);
  return steps;
}

}  // namespace fe
