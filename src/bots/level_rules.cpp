// The rules a rated level set is held to; see level_rules.h.
#include "bots/level_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace mf::bots {

// Judges a set of level ratings against fixed rules and turns the outcome into text lines.
// checkRules groups the ratings by level, applies the per-level rules through the small histogram
// helpers at the top, then applies the rules that need the whole set. What fails goes into the
// report's broken list, and what lacks the data to be decided is kept apart as unchecked, so a gap
// in the data never reads as a pass. ruleLines then formats a finished report, with ruleLine
// writing each breach.
int histogramQuantile(const std::vector<int>& counts, double q) {
  long total = 0;
  for (int c : counts) total += c;
  if (total <= 0) return -1;
  // The rank counts from 1 and rounds up: counts {0, 3, 1} with q 0.95 give ceil(3.8) = 4, so the
  // value 2. The floor of 1 keeps q = 0 from stopping at an empty leading bucket.
  const long mark = std::max<long>(1, static_cast<long>(std::ceil(q * static_cast<double>(total))));
  long seen = 0;
  for (std::size_t v = 0; v < counts.size(); ++v) {
    seen += counts[v];
    if (seen >= mark) return static_cast<int>(v);
  }
  // Reached when q is above 1, since the rank then exceeds the total.
  return static_cast<int>(counts.size()) - 1;
}

// The share is of all games, losses included: 36 wins within the limit in 400 games give 0.09.
// Stopping at the budget keeps the losses out even when `moves` is larger than it.
double winsWithinShare(const Rating& r, int moves) {
  if (r.games <= 0) return 0;
  long quick = 0;
  // Wins are counted by moves used up to the budget; the entry after it holds the losses.
  for (int used = 0;
       used <= moves && used <= r.moves && used < static_cast<int>(r.movesUsedAll.size()); ++used)
    quick += r.movesUsedAll[static_cast<std::size_t>(used)];
  return static_cast<double>(quick) / r.games;
}

// Copies the entries 0 to the budget, which cuts off the losses, and takes their median. The
// clamps keep the end iterator inside a short or empty histogram. Gives -1 when no game was won.
int medianMovesUsedOnWins(const Rating& r) {
  std::vector<int> wins(
      r.movesUsedAll.begin(),
      r.movesUsedAll.begin() +
          std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(r.movesUsedAll.size()),
                                   std::max(0, r.moves) + 1));
  return histogramQuantile(wins, 0.5);
}

// Pools the spell lengths of every persona's rating before taking the quantile, so a persona with
// more spells weighs more. Nothing is returned when one rating had self-burns but kept no lengths,
// as the pool would then be incomplete.
std::optional<int> selfBurnSecondsAt(const std::vector<const Rating*>& ofLevel, double q) {
  std::vector<int> all;
  for (const Rating* r : ofLevel) {
    // A record without spells is still decided when the board never burnt by itself.
    if (!r->selfBurnSpellsKept && r->selfBurns > 0) return std::nullopt;
    // The histograms may differ in length; the pool only grows, so counts already added stay.
    if (all.size() < r->selfBurnSeconds.size()) all.resize(r->selfBurnSeconds.size(), 0);
    for (std::size_t i = 0; i < r->selfBurnSeconds.size(); ++i) all[i] += r->selfBurnSeconds[i];
  }
  // No spells at all gives -1 from the quantile; it becomes 0 seconds, a decided result and not an
  // unknown one.
  return std::max(0, histogramQuantile(all, q));
}

namespace {

std::string pct(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f %%", 100 * v);
  return buf;
}

std::string points(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%+.1f points", 100 * v);
  return buf;
}

// The pointers refer into the vector given to checkRules and own nothing, so they must not outlive
// that call.
struct LevelRatings {
  std::string level;
  int index = 0;
  std::map<Persona, const Rating*> byPersona;
  const Rating* of(Persona p) const {
    auto it = byPersona.find(p);
    return it == byPersona.end() ? nullptr : it->second;
  }
};

}  // namespace

RuleReport checkRules(const std::vector<Rating>& ratings, const Targets* targets,
                      const LevelRules& rules) {
  std::vector<LevelRatings> levels;
  for (const Rating& r : ratings) {
    auto it = std::find_if(levels.begin(), levels.end(),
                           [&](const LevelRatings& l) { return l.level == r.level; });
    if (it == levels.end()) {
      levels.push_back({r.level, r.index, {}});
      // push_back may move the storage, so the iterator is taken again before it is used.
      it = levels.end() - 1;
    }
    // A second rating of the same level and persona replaces the first.
    it->byPersona[r.persona] = &r;
  }
  std::stable_sort(levels.begin(), levels.end(),
                   [](const LevelRatings& a, const LevelRatings& b) { return a.index < b.index; });

  RuleReport out;
  out.levels = static_cast<int>(levels.size());
  std::map<std::string, int> missing;  // unchecked rule -> levels it could not be decided on
  std::map<std::string, std::string> why;
  // Counts one undecided level for the rule. Only the latest reason is kept, so the report has a
  // single line per rule.
  auto cannot = [&](const char* name, const std::string& reason) {
    ++missing[name];
    why[name] = reason;
  };
  auto broke = [&](const LevelRatings& l, const char* name, std::string detail) {
    out.broken.push_back({l.level, name, std::move(detail)});
  };
  // Without targets the persona is only a placeholder: `middle` stays null below, and no
  // comparison uses it.
  const Persona target = targets ? targets->persona : Persona::Random;
  const std::string targetName = personaName(target);
  int gapLevels = 0, gapHeld = 0;
  // Both start outside the 0 to 1 range of a win rate, so the first target replaces them; a
  // `highest` still below 0 later means that no target was found.
  double highest = -1, lowest = 2;

  for (const LevelRatings& l : levels) {
    // The board burning by itself holds on every level, the teaching ones too.
    std::vector<const Rating*> all;
    for (const auto& [p, r] : l.byPersona) all.push_back(r);
    if (std::optional<int> s = selfBurnSecondsAt(all, rules.selfBurnQuantile)) {
      if (*s > rules.selfBurnSecondsMax) {
        long spells = 0;
        for (const Rating* r : all)
          for (int c : r->selfBurnSeconds) spells += c;
        broke(l, rule::kSelfBurn,
              "the " + std::to_string(static_cast<int>(std::lround(100 * rules.selfBurnQuantile))) +
                  "th percentile of " + std::to_string(spells) + " spells is " +
                  std::to_string(*s) + " s (at most " + std::to_string(rules.selfBurnSecondsMax) +
                  " s)");
      }
    } else {
      cannot(rule::kSelfBurn, "the ratings do not keep the spells' lengths (rate again)");
    }
    if (l.index < rules.firstIndex) continue;
    ++out.curveLevels;

    const Rating* planner = l.of(Persona::Planner);
    const Rating* random = l.of(Persona::Random);
    const Rating* greedy = l.of(Persona::Greedy);
    const Rating* middle = targets ? l.of(target) : nullptr;
    std::optional<double> goal;
    if (targets) {
      auto t = targets->byLevel.find(l.level);
      if (t != targets->byLevel.end()) goal = t->second;
    }

    if (!planner) {
      cannot(rule::kPlannerFair, "no planner rating");
    } else if (planner->winRate() < rules.plannerMin) {
      broke(
          l, rule::kPlannerFair,
          "planner wins " + pct(planner->winRate()) + " (at least " + pct(rules.plannerMin) + ")");
    }

    if (!targets) {
      cannot(rule::kTargetBand, "no targets");
    } else if (!goal) {
      // A target list that omits the level is a breach, while a missing rating only leaves the
      // rule undecided.
      broke(l, rule::kTargetBand, "no target written for " + targetName);
    } else if (!middle) {
      // The small tolerance lets a rate exactly on the edge pass: 0.65 - 0.6 comes out slightly
      // above 0.05 in doubles.
      cannot(rule::kTargetBand, "no " + targetName + " rating");
    } else if (std::fabs(middle->winRate() - *goal) > rules.band + 1e-9) {
      broke(l, rule::kTargetBand,
            targetName + " wins " + pct(middle->winRate()) + ", target " + pct(*goal) + " (" +
                points(middle->winRate() - *goal) + ", band ±" +
                std::to_string(static_cast<int>(std::lround(100 * rules.band))) + ")");
    }
    if (goal) {
      highest = std::max(highest, *goal);
      lowest = std::min(lowest, *goal);
    }

    if (!planner || !middle) {
      cannot(rule::kPlannerGap,
             !targets ? "no targets" : "no planner or " + targetName + " rating");
    } else {
      ++gapLevels;
      // Only tallied here; a level that misses the gap is not flagged, because the rule asks for a
      // share of the set.
      if (planner->winRate() - middle->winRate() >= rules.plannerGap - 1e-9) ++gapHeld;
    }

    if (!random || !middle) {
      // When the targets are written for the random persona, it would be compared with itself, so
      // the rule does not apply.
      cannot(rule::kRandomBelow,
             !targets ? "no targets" : "no random or " + targetName + " rating");
    } else if (target != Persona::Random &&
               middle->winRate() - random->winRate() < rules.randomBelow - 1e-9) {
      // The difference is turned round for the message: random at 30 % against 50 % reads "-20.0
      // points".
      broke(l, rule::kRandomBelow,
            "random wins " + pct(random->winRate()) + ", " + targetName + " " +
                pct(middle->winRate()) + " (" + points(random->winRate() - middle->winRate()) +
                ", at most " + points(-rules.randomBelow) + ")");
    }

    if (!greedy) {
      cannot(rule::kGreedyQuickWins, "no greedy rating");
      cannot(rule::kGreedyMedianMoves, "no greedy rating");
    } else {
      const double quick = winsWithinShare(*greedy, rules.quickMoves);
      // The limit itself already breaks the rule, so the tolerance is subtracted here to catch a
      // share that rounding left just under it.
      if (quick >= rules.quickShareMax - 1e-9)
        broke(l, rule::kGreedyQuickWins,
              "greedy wins within " + std::to_string(rules.quickMoves) + " moves in " + pct(quick) +
                  " of its games (under " + pct(rules.quickShareMax) + ")");
      const int median = medianMovesUsedOnWins(*greedy);
      // A median of -1 means greedy won nothing, and the rule is passed over. With a share of 0.4
      // and 20 moves, a median of 8 holds and 7 breaks.
      if (median >= 0 && median < rules.greedyMedianShare * greedy->moves - 1e-9)
        broke(l, rule::kGreedyMedianMoves,
              "greedy's median win uses " + std::to_string(median) + " of " +
                  std::to_string(greedy->moves) + " moves (at least " +
                  pct(rules.greedyMedianShare) + " of the budget)");
    }
  }

  // Rules on the whole set, from the seventh level on.
  if (targets && out.curveLevels > 0) {
    if (highest < 0) {
      out.broken.push_back({"", rule::kTargetSpan, "no targets written for these levels"});
    } else if (highest < rules.spanHigh - 1e-9 || lowest > rules.spanLow + 1e-9) {
      out.broken.push_back({"", rule::kTargetSpan,
                            "targets span " + pct(highest) + " down to " + pct(lowest) +
                                " (at least " + pct(rules.spanHigh) + " down to " +
                                pct(rules.spanLow) + ")"});
    }
  }
  if (gapLevels > 0) {
    // Rounded up to whole levels. The tolerance comes off first, because 0.55 * 100 lands just
    // above 55 in doubles and would otherwise demand 56.
    const int needed =
        static_cast<int>(std::ceil(rules.plannerGapShare * static_cast<double>(gapLevels) - 1e-9));
    if (gapHeld < needed)
      out.broken.push_back(
          {"", rule::kPlannerGap,
           "planner ahead of " + targetName + " by " +
               std::to_string(static_cast<int>(std::lround(100 * rules.plannerGap))) +
               " points or more on " + std::to_string(gapHeld) + " of " +
               std::to_string(gapLevels) + " levels (" + std::to_string(needed) + " needed)"});
  }
  for (const auto& [name, count] : missing)
    out.unchecked.push_back(name + ": not checked on " + std::to_string(count) + " level" +
                            (count == 1 ? "" : "s") + ": " + why[name]);
  return out;
}

// An empty level name marks a breach of the whole set.
std::string ruleLine(const RuleBreak& b) {
  return (b.level.empty() ? std::string("set") : b.level) + ": " + b.rule + ": " + b.detail;
}

std::vector<std::string> ruleLines(const RuleReport& report, const LevelRules& rules) {
  std::vector<std::string> out;
  for (const RuleBreak& b : report.broken) out.push_back("rules: " + ruleLine(b));
  for (const std::string& u : report.unchecked) out.push_back("rules: " + u);
  std::vector<std::string> levels;
  // Collects distinct names, so two breaches on one level and one on the set read "3 broken (1
  // level flagged)".
  for (const RuleBreak& b : report.broken)
    if (!b.level.empty() && std::find(levels.begin(), levels.end(), b.level) == levels.end())
      levels.push_back(b.level);
  // "every rule held" is claimed only when nothing was left undecided; otherwise the weaker
  // wording is used.
  std::string closing =
      report.broken.empty()
          ? std::string(report.unchecked.empty() ? "every rule held" : "no rule broken")
          : std::to_string(report.broken.size()) + " broken (" + std::to_string(levels.size()) +
                " level" + (levels.size() == 1 ? "" : "s") + " flagged)";
  // Indexes count from 0 and the text from 1, so a firstIndex of 6 prints "from level 7 on".
  closing += " on " + std::to_string(report.levels) + " levels, " +
             std::to_string(report.curveLevels) + " of them from level " +
             std::to_string(rules.firstIndex + 1) + " on";
  if (!report.unchecked.empty())
    closing += "; " + std::to_string(report.unchecked.size()) + " rule" +
               (report.unchecked.size() == 1 ? "" : "s") + " not checked";
  out.push_back("rules: " + closing);
  return out;
}

}  // namespace mf::bots
