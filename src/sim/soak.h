// The soak: many seeded headless games on every level scene of a build, with random taps,
// presses, clicks and pauses, checking the board's invariants whenever it comes to rest.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "board/load_error.h"

namespace mf::sim {

struct SoakOptions {
  std::optional<std::string> levels;  // a build list; the shipped one when absent
  std::int64_t games = 3;             // games per level scene
  std::uint64_t seed = 1;             // the first game's seed; each game has its own
  std::int64_t actions = 80;          // inputs per game before it is left to settle
};

struct SoakReport {
  std::int64_t games = 0;
  std::int64_t frames = 0;
  std::int64_t rests = 0;             // times a board was found at rest and checked
  std::int64_t unsettled = 0;         // games whose board was still busy at the end (not a fault)
  std::vector<std::string> findings;  // "scene 3 game 2 (seed 77) frame 812: cell 5: ..."
};

// Runs the soak; `progress` gets one line per level scene. The error names a build list or
// level that cannot be loaded.
Expected<SoakReport> runSoak(const SoakOptions& options, std::ostream& progress);

}  // namespace mf::sim
