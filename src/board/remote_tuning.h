// The remote tuning floats read at level start, each with its default and the range a served
// value must lie in: a value outside it is ignored like a bad "LevelDataSettings" row.
#pragma once

namespace eng {
class World;
}

namespace mf {

struct RemoteTuning {
  const char* key;
  float fallback;    // used when nothing, or nothing usable, is served
  float low;         // the smallest value allowed, or the bound just below it
  bool lowIncluded;  // whether `low` itself is allowed
  float high;        // the largest value allowed
};

// Seconds between two burn steps of a match: 0 or less would never let time pass, and hours
// between steps keep the level burning (and locked) for good.
inline constexpr RemoteTuning kBurnedSpeed{"BurnedSpeed", 0.001f, 0, false, 1};
// Seconds from a match's last burn step to its removal.
inline constexpr RemoteTuning kBurnedDestroyedTime{"BurnedDestroyedTime", 0.001f, 0, true, 10};
// The idle counter's threshold; it grows by 0.01 a frame, so 1000 is about half an hour.
inline constexpr RemoteTuning kHintTime{"HintTime", 10, 0, false, 1000};

// The served value of `t` when it lies in its range; otherwise the default, and one debug line
// ("BurnedSpeed ignored: 1e+30 is not above 0 and at most 1; 0.001 used"). Nothing served: the
// default, silently.
float readRemoteTuning(eng::World& world, const RemoteTuning& t);

}  // namespace mf
