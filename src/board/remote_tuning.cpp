// The remote tuning floats with their ranges; see remote_tuning.h.
#include "board/remote_tuning.h"

#include <cmath>
#include <string>

#include "engine/float_chars.h"
#include "engine/world.h"

namespace mf {

namespace {

std::string text(float v) {
  char buf[32];
  const auto r = eng::floatToChars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

}  // namespace

float readRemoteTuning(eng::World& world, const RemoteTuning& t) {
  // NaN stands for "nothing served": no served float is NaN, the remote readers refuse it.
  const float v = world.services().remote->getFloat(t.key, NAN);
  if (std::isnan(v)) return t.fallback;
  const bool aboveLow = t.lowIncluded ? v >= t.low : v > t.low;
  if (aboveLow && v <= t.high) return v;
  const std::string range = t.lowIncluded
                                ? "is outside " + text(t.low) + " to " + text(t.high)
                                : "is not above " + text(t.low) + " and at most " + text(t.high);
  world.log(std::string(t.key) + " ignored: " + text(v) + " " + range + "; " + text(t.fallback) +
            " used");
  return t.fallback;
}

}  // namespace mf
