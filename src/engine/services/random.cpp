// The seeded generator's mapping of 32-bit words to integer and float ranges.
#include "engine/services/random.h"

#include <algorithm>

namespace eng {

void Random::seed(std::uint32_t s) {
  seed_ = s;
  engine_.seed(s);
  draws_ = 0;
}

int Random::range(int a, int b) {
  const int v = drawInt(a, b);
  if (log_) log_->push_back({a, b, v});
  return v;
}

int Random::drawInt(int a, int b) {
  ++draws_;
  if (b <= a) return a;
  const std::uint64_t n = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
  // Words at or above the largest multiple of n are redrawn, so every result is equally likely.
  const std::uint64_t limit = (std::uint64_t{1} << 32) - ((std::uint64_t{1} << 32) % n);
  std::uint64_t x = 0;
  do {
    x = engine_();
  } while (x >= limit);
  return static_cast<int>(static_cast<std::int64_t>(a) + static_cast<std::int64_t>(x % n));
}

float Random::range(float a, float b) {
  ++draws_;
  // One word scaled onto [0, 1] with both ends reachable; the arithmetic is in double, which is
  // exact enough here and identical on every IEEE platform.
  const double t = static_cast<double>(engine_()) / 4294967295.0;
  const double v = static_cast<double>(a) + (static_cast<double>(b) - a) * t;
  const float lo = std::min(a, b), hi = std::max(a, b);
  return std::clamp(static_cast<float>(v), lo, hi);
}

}  // namespace eng
