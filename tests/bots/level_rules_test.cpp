// The rules of a level set checked on a small hand-made ratings file: a set that keeps every
// rule, and one change at a time that breaks (or just keeps) one rule; the lines rate and plot
// print, and the report picture that marks the broken ones.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>

#include "bots/level_rules.h"
#include "support/temp_dir.h"

namespace mf::test {
namespace {

using nlohmann::json;

constexpr const char* kMiddle = "casual";  // the persona the targets are written for
// Works out the budget-based cases below: half of it, 10 moves, is where unplaced wins land, and
// 40 % of it is 8 moves.
constexpr int kBudget = 20;

// One level's figures per persona, in games of 100.
struct Figures {
  // Out of the 100 games each record claims, so a count of wins is also a percentage.
  int wins = 0;
  std::map<int, int> winsByMovesUsed;  // moves used -> wins; the rest at half the budget
  // Entry s counts the spells of s seconds; the default adds up to 100, the selfBurns figure
  // ratingsText writes. Without a value the key is left out of the record, which is not the same
  // as an empty list.
  std::optional<std::vector<int>> selfBurnSeconds = std::vector<int>{0, 50, 30, 10, 5, 3, 2};
};

struct Level {
  std::string name;
  int index = 0;
  std::optional<double> target;
  std::map<std::string, Figures> personas;
};

// A teaching level and four levels of the curve that keep every rule.
std::vector<Level> keptSet() {
  std::vector<Level> set;
  set.push_back({"001.json", 0, 0.97, {}});
  const std::pair<const char*, double> curve[] = {
      {"007.json", 0.85}, {"008.json", 0.60}, {"009.json", 0.35}, {"010.json", 0.50}};
  // The index counts from 0 while file names and printed level numbers count from 1, so 007.json
  // gets 6.
  int index = 6;
  for (const auto& [name, target] : curve) set.push_back({name, index++, target, {}});
  for (Level& l : set) {
    // Rounding, not truncating, keeps a product that lands just under a whole number from losing a
    // win.
    const int middle = static_cast<int>(std::lround(100 * l.target.value_or(0.9)));
    // Random stays 20 points behind the middle persona: a target of 0.35 gives 35 wins and 15 for
    // random.
    l.personas["random"].wins = std::max(0, middle - 20);
    l.personas[kMiddle].wins = middle;
    l.personas["greedy"].wins = 97;
    // The other 32 of greedy's 97 wins fall at move 10, so the median win is at half the budget
    // and just 5 games end within 2 moves.
    l.personas["greedy"].winsByMovesUsed = {{2, 5}, {10, 60}};
    l.personas["planner"].wins = 98;
  }
  return set;
}

// The ratings file of the set: one record per level and persona, as rate writes them.
std::string ratingsText(const std::vector<Level>& set) {
  std::string text;
  for (const Level& l : set)
    for (const auto& [persona, f] : l.personas) {
      // Slots 0 to 20 of used are wins by moves spent, and slot 21 holds the lost games; left has
      // no slot for losses.
      std::vector<int> used(kBudget + 2, 0), left(kBudget + 1, 0);
      int placed = 0;
      for (const auto& [moves, n] : f.winsByMovesUsed) {
        used[static_cast<std::size_t>(moves)] += n;
        placed += n;
      }
      // Added rather than assigned, because a case may already have placed wins at move 10:
      // greedy's 60 there become 92. The placed wins must not exceed f.wins, or this count could
      // go negative.
      used[kBudget / 2] += f.wins - placed;
      used[kBudget + 1] = 100 - f.wins;
      // The same wins mirrored: a win after 2 moves leaves 18. Stopping at kBudget keeps the
      // losses out.
      for (int u = 0; u <= kBudget; ++u) left[static_cast<std::size_t>(kBudget - u)] = used[u];
      json j = {{"level", l.name},         {"index", l.index},
                {"persona", persona},      {"seed", 1},
                {"firstGame", 0},          {"games", 100},
                {"wins", f.wins},          {"moves", kBudget},
                {"movesLeftOnWins", left}, {"movesUsed", used},
                {"lossProgressSum", 0.0},  {"longSelfBurns", 0},
                {"shuffles", 0},           {"gamesWithSelfBurn", 40},
                {"selfBurns", 100},        {"selfBurnFrames", 6000},
                {"frames", 100000}};
      if (f.selfBurnSeconds) j["selfBurnSeconds"] = *f.selfBurnSeconds;
      text += j.dump() + "\n";
    }
  return text;
}

// A level without a target gets no entry at all, which is how the missing-target case reaches the
// rules.
bots::Targets targetsOf(const std::vector<Level>& set) {
  bots::Targets t;
  // Dereferenced unchecked, so kMiddle has to be a name personaNamed knows.
  t.persona = *bots::personaNamed(kMiddle);
  for (const Level& l : set)
    if (l.target) t.byLevel[l.name] = *l.target;
  return t;
}

// Hands back a reference into the set so a case can edit it in place; a mistyped name throws
// instead of leaving the set unchanged.
Level& named(std::vector<Level>& set, const std::string& name) {
  for (Level& l : set)
    if (l.name == name) return l;
  throw std::runtime_error("no level " + name);
}

TEST(LevelRules, EachRuleBreaksAndKeepsOnTheNumbersItNames) {
  struct Case {
    const char* what;
    std::function<void(std::vector<Level>&)> change;
    std::vector<std::string> broken;  // "level rule", "set rule"
  };
  const Case cases[] = {
      {"every rule kept", [](std::vector<Level>&) {}, {}},
      {"planner under 95 %",
       [](auto& s) { named(s, "008.json").personas["planner"].wins = 94; },
       {"008.json planner-fair"}},
      {"planner at 95 % exactly",
       [](auto& s) { named(s, "008.json").personas["planner"].wins = 95; },
       {}},
      {"middle persona 12 points over its target",
       [](auto& s) { named(s, "009.json").personas[kMiddle].wins = 47; },
       {"009.json target-band"}},
      {"middle persona 10 points under its target, at the band's edge",
       [](auto& s) {
         // 50 wins against a target of 60 is exactly 10 points under. Random drops from 40 to 30
         // with it, or its distance would shrink to 10 points and break random-below as well.
         named(s, "008.json").personas[kMiddle].wins = 50;
         named(s, "008.json").personas["random"].wins = 30;
       },
       {}},
      {"a curve level without a target",
       [](auto& s) { named(s, "010.json").target.reset(); },
       {"010.json target-band"}},
      {"random only 14 points behind",
       [](auto& s) { named(s, "010.json").personas["random"].wins = 36; },
       {"010.json random-below"}},
      {"greedy wins within 2 moves in 10 % of its games",
       [](auto& s) {
         // 4 + 6 wins make 10 of 100 games; the remaining 87 go to move 10, so the median rule
         // stays kept.
         named(s, "007.json").personas["greedy"].winsByMovesUsed = {{1, 4}, {2, 6}};
       },
       {"007.json greedy-quick-wins"}},
      {"greedy's median win at 7 of 20 moves",
       [](auto& s) {
         // 60 of the 97 wins are at move 7, so the middle one, the 49th, is too: 7 of 20 is 35 %,
         // under the 40 % the next case meets exactly.
         named(s, "008.json").personas["greedy"].winsByMovesUsed = {{7, 60}};
       },
       {"008.json greedy-median-moves"}},
      {"greedy's median win at 8 of 20 moves, 40 % exactly",
       [](auto& s) {
         named(s, "008.json").personas["greedy"].winsByMovesUsed = {{8, 60}};
       },
       {}},
      {"targets reach only 80 %",
       [](auto& s) {
         // Target and wins move together so the band holds. The teaching level's 0.97 does not
         // rescue the span, which is judged on the curve levels.
         named(s, "007.json").target = 0.80;
         named(s, "007.json").personas[kMiddle].wins = 80;
       },
       {"set target-span"}},
      {"the planner well ahead on one level of four",
       [](auto& s) {
         // With planner at 98, these two levels now lead by 18 points and 007.json by 13, leaving
         // 009.json alone with a wide lead of 63.
         for (const char* n : {"008.json", "010.json"}) {
           named(s, n).target = 0.80;
           named(s, n).personas[kMiddle].wins = 80;
         }
       },
       {"set planner-gap"}},
      {"a teaching level's self-burn: 95th percentile at 12 s",
       [](auto& s) {
         named(s, "001.json").personas["random"].selfBurnSeconds =
             std::vector<int>{0, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 60};
         // An empty list is still written to the record, so this level counts as checked, unlike
         // the reset() below.
         named(s, "001.json").personas["greedy"].selfBurnSeconds = std::vector<int>{};
       },
       {"001.json self-burn"}},
      {"an old record without the spells' lengths: unchecked, not broken",
       [](auto& s) { named(s, "009.json").personas["random"].selfBurnSeconds.reset(); },
       {}},
  };
  const eng::test::TempDir scratch;
  const std::string file = (scratch.path() / "ratings.jsonl").string();
  for (const Case& c : cases) {
    std::vector<Level> set = keptSet();
    c.change(set);
    // The temporary stream closes at the end of the statement, so the records are on disk before
    // readRatings opens the file; opening it also drops the previous case's records.
    std::ofstream(file) << ratingsText(set);
    Expected<std::vector<bots::Rating>> ratings = bots::readRatings({file});
    ASSERT_TRUE(ratings.ok()) << c.what << ": " << ratings.error().toString();
    // Taken after the change, since some cases edit or remove a target.
    const bots::Targets targets = targetsOf(set);
    const bots::RuleReport report = bots::checkRules(ratings.value(), &targets);
    std::vector<std::string> broken;
    // A break with no level belongs to the set as a whole. The comparison below is on the ordered
    // list, so extra breaks fail a case too.
    for (const bots::RuleBreak& b : report.broken)
      broken.push_back((b.level.empty() ? "set" : b.level) + " " + b.rule);
    EXPECT_EQ(broken, c.broken) << c.what;
    EXPECT_EQ(report.levels, 5) << c.what;
    EXPECT_EQ(report.curveLevels, 4) << c.what;
    // Keyed on the case's description: rewording "old record" there changes what is expected here.
    const bool old = std::string(c.what).find("old record") != std::string::npos;
    EXPECT_EQ(report.unchecked.size(), old ? 1u : 0u) << c.what;
  }
}

TEST(LevelRules, LinesNameLevelRuleAndNumbersAndThePictureMarksThem) {
  std::vector<Level> set = keptSet();
  named(set, "008.json").personas["planner"].wins = 94;
  named(set, "009.json").personas[kMiddle].wins = 47;
  const eng::test::TempDir scratch;
  const std::string file = (scratch.path() / "ratings.jsonl").string();
  std::ofstream(file) << ratingsText(set);
  Expected<std::vector<bots::Rating>> ratings = bots::readRatings({file});
  ASSERT_TRUE(ratings.ok()) << ratings.error().toString();
  const bots::Targets targets = targetsOf(set);
  const std::vector<std::string> lines =
      bots::ruleLines(bots::checkRules(ratings.value(), &targets));
  const std::vector<std::string> want = {
      "rules: 008.json: planner-fair: planner wins 94.0 % (at least 95.0 %)",
      "rules: 009.json: target-band: casual wins 47.0 %, target 35.0 % (+12.0 points, band ±10)",
      "rules: 2 broken (2 levels flagged) on 5 levels, 4 of them from level 7 on",
  };
  EXPECT_EQ(lines, want);

  const std::string svg = bots::reportSvg(ratings.value(), &targets);
  EXPECT_NE(svg.find("008.json: planner-fair: planner wins 94.0 %"), std::string::npos);
  EXPECT_NE(svg.find("2 broken rules, 2 of 5 levels flagged"), std::string::npos);
  const std::string curve = bots::curveTable(ratings.value(), &targets);
  // The inner find gives the end of the header and the outer one the end of the first row, so the
  // comparison covers two lines. Random's 77 is the middle persona's 97 less 20.
  EXPECT_EQ(curve.substr(0, curve.find('\n', curve.find('\n') + 1) + 1),
            "level target  random  casual  greedy planner\n"
            "    1     97      77      97      97      98\n");

  // Without targets the rules on them are not checked, and say so.
  const std::vector<std::string> bare = bots::ruleLines(bots::checkRules(ratings.value(), nullptr));
  // 009.json is still 12 points off, but without targets that cannot be judged; the planner rule
  // needs none and comes first.
  EXPECT_EQ(bare.front(), "rules: 008.json: planner-fair: planner wins 94.0 % (at least 95.0 %)");
  EXPECT_NE(std::find(bare.begin(), bare.end(),
                      "rules: target-band: not checked on 4 levels: no targets"),
            bare.end());
}

// The result is the first slot where the running count reaches the share q of the total, or -1
// when nothing is counted. For {0, 10, 10}, 0.51 asks for 10.2 of 20, which slot 1 does not reach,
// so the answer is 2.
TEST(LevelRules, HistogramQuantiles) {
  const struct {
    std::vector<int> counts;
    double q;
    int want;
  } cases[] = {
      {{}, 0.5, -1},          {{0, 0, 0}, 0.95, -1},     {{5}, 0.95, 0},
      {{0, 10, 10}, 0.5, 1},  // the 10th of 20 is the last at 1
      {{0, 10, 10}, 0.51, 2}, {{90, 0, 0, 10}, 0.95, 3}, {{95, 0, 0, 5}, 0.95, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(bots::histogramQuantile(c.counts, c.q), c.want) << c.q;
}

}  // namespace
}  // namespace mf::test
