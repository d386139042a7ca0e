// The rules a rated level set is held to, checked on its ratings: every level fair for a strong
// player, the target persona near its written targets across a wide span, choices that matter
// (the planner well ahead of the target persona, random well behind it), no quick wins for
// greedy, and no long waits while the board burns by itself. Read by `rate` and `plot`, which
// print one line per broken rule and mark the levels in the report picture.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bots/rating.h"

namespace mf::bots {

// A histogram's value at quantile q (counts per value): the smallest value with at least q of
// all counts at or below it; -1 for an empty histogram.
int histogramQuantile(const std::vector<int>& counts, double q);

struct LevelRules {
  int firstIndex = 6;               // the curve's rules hold from the seventh level of the list on
  double plannerMin = 0.95;         // planner wins at least this often
  double band = 0.10;               // target persona within this of its target
  double spanHigh = 0.85;           // the targets reach at least this high ...
  double spanLow = 0.35;            // ... and at least this low
  double plannerGap = 0.20;         // planner ahead of the target persona by this much ...
  double plannerGapShare = 0.5;     // ... on at least this share of the levels
  double randomBelow = 0.15;        // random behind the target persona by at least this
  int quickMoves = 2;               // greedy wins within this many moves ...
  double quickShareMax = 0.10;      // ... in fewer than this share of its games
  double greedyMedianShare = 0.40;  // greedy's median moves used on wins, share of the budget
  double selfBurnQuantile = 0.95;   // spells of burning by itself after a tap, on every level:
  int selfBurnSecondsMax = 10;      // this quantile lasts no longer than this
};

// Rule names as printed.
namespace rule {
inline constexpr const char* kPlannerFair = "planner-fair";
inline constexpr const char* kTargetBand = "target-band";
inline constexpr const char* kTargetSpan = "target-span";
inline constexpr const char* kPlannerGap = "planner-gap";
inline constexpr const char* kRandomBelow = "random-below";
inline constexpr const char* kGreedyQuickWins = "greedy-quick-wins";
inline constexpr const char* kGreedyMedianMoves = "greedy-median-moves";
inline constexpr const char* kSelfBurn = "self-burn";
}  // namespace rule

struct RuleBreak {
  std::string level;   // the level file; empty for a rule on the whole set
  std::string rule;    // one of the names above
  std::string detail;  // the numbers that break it
};

struct RuleReport {
  std::vector<RuleBreak> broken;       // in level order, set-wide rules last
  std::vector<std::string> unchecked;  // rules the ratings could not decide, and why
  int levels = 0;                      // levels rated
  int curveLevels = 0;                 // of them, levels the curve's rules hold for
};

// Checks every rule on the ratings (of one seed or merged); rules on targets are unchecked
// without them.
RuleReport checkRules(const std::vector<Rating>& ratings, const Targets* targets,
                      const LevelRules& rules = {});

// "012.json: target-band: casual wins 61.2 %, ..." or "set: planner-gap: ...".
std::string ruleLine(const RuleBreak& b);
// Every broken rule, every unchecked one, and a closing line with the counts.
std::vector<std::string> ruleLines(const RuleReport& report, const LevelRules& rules = {});

// Figures the rules read from a rating.
// The share of all games won within `moves` moves.
double winsWithinShare(const Rating& r, int moves);
// The median of moves used on wins; -1 without wins.
int medianMovesUsedOnWins(const Rating& r);
// The quantile of spells of burning by itself, in whole seconds rounded up, over the ratings
// of one level taken together; none when a record does not keep the spells.
std::optional<int> selfBurnSecondsAt(const std::vector<const Rating*>& ofLevel, double q);

}  // namespace mf::bots
