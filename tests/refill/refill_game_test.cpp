// The refill inside a running level: cascades that the burn scan finds once the new matches
// have landed, and long headless runs of random taps on every shipped level that must end with
// a whole, settled board and every counter and flag back at rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>

#include "sim/rest_check.h"
#include "support/by_build.h"
#include "support/test_board.h"

namespace mf::test {
namespace {

// A level that neither ends by moves nor by goals, so that taps keep burning and refilling.
LevelFile endless(LevelFile level) {
  for (LevelMission& m : level.missions) {
    m.moveCount = 1000000;
    for (LevelGoal& g : m.matchGoals) g.goal = 1000000;
  }
  level.tutorial.reset();
  level.hand = false;
  return level;
}

// Lets the game come to rest: settled, then still settled after a few scan periods.
bool settleFully(TestBoard& g) {
  for (int round = 0; round < 50; ++round) {
    if (!g.settle(3000)) return false;
    g.frames(90);
    if (g.game->settled()) return true;
  }
  return false;
}

// Every cell taken by exactly one settled match standing at the cell; nothing left locked.
void expectWholeBoard(TestBoard& g, const std::string& what) {
  for (const std::string& f : sim::restFaults(g.grid())) ADD_FAILURE() << what << ": " << f;
  for (const std::string& line : g.log) ASSERT_NE(line, "  !!!!!! PROBLEM") << what;
}

// Three rows of two colours, a colour a row, all upright: side by side the matches are parallel
// and never touch, so nothing burns until the refill brings new matches, and every row still
// offers moves (no shuffle).
LevelFile quietBoard() {
  return makeLevel({"1v 1v 1v 1v 1v 1v 1v 1v",  //
                    "2v 2v 2v 2v 2v 2v 2v 2v",  //
                    "1v 1v 1v 1v 1v 1v 1v 1v"},
                   100, 2, {{1, 100}});
}

// The top two rows burnt out; the debug key runs the refill. Sixteen new matches of two colours
// form groups among themselves, and the scan burns them only once they have landed.
TEST(RefillCascade, TheScanBurnsNewMatchesOnlyAfterTheyLand) {
  int cascades = 0;
  for (std::uint32_t seed = 1; seed <= 6; ++seed) {
    TestBoard g(endless(quietBoard()), seed);
    g.start(2);
    g.frames(30);
    ASSERT_EQ(g.grid().colorNumberInLevel, (std::vector<int>{1, 2}));
    for (int c = 0; c < 16; ++c) g.remove(c);
    g.frames(1);
    g.key(eng::Key::Up);
    GridController& gc = g.grid();
    ASSERT_EQ(gc.activeDownCount, 16) << "seed " << seed;
    EXPECT_TRUE(gc.burnControlActive) << "seed " << seed << ": re-armed when the refill ends";

    struct Watch {
      eng::Ref<Match> m;
      int landed = -1, burnt = -1;
    };
    std::vector<Watch> fresh;
    for (int c = 0; c < 16; ++c) {
      Match* m = g.cell(c).match.get();
      ASSERT_TRUE(m) << "seed " << seed << " cell " << c;
      EXPECT_TRUE(gc.ControlColorList(m->colorNumber)) << "seed " << seed << " cell " << c;
      EXPECT_FALSE(m->clickOn);
      fresh.push_back({m});
    }
    for (int f = 0; f < 240; ++f) {
      g.frames(1);
      for (Watch& w : fresh) {
        Match* m = w.m.get();
        if (!m) continue;
        if (m->clickOn && w.landed < 0) w.landed = f;
        if (m->burn && w.burnt < 0) w.burnt = f;
      }
    }
    bool cascade = false;
    for (const Watch& w : fresh) {
      if (w.burnt < 0) continue;
      cascade = true;
      EXPECT_GE(w.landed, 0) << "seed " << seed << ": a match burnt in the air";
      EXPECT_LT(w.landed, w.burnt) << "seed " << seed;
    }
    cascades += cascade ? 1 : 0;
  }
  EXPECT_GT(cascades, 0) << "no refill formed a group that the scan burnt";
}

// Every match casts its contact rays every frame, so a frame costs far more in a build without
// optimisation, and more again under the address sanitizer: fewer taps there.
constexpr int kTapsPerLevel = mf::test::byBuild(8, 300, 25);

class LongRun : public ::testing::TestWithParam<int> {};

TEST_P(LongRun, RandomTapsEndWithAWholeSettledBoard) {
  const int level = GetParam();
  auto levels = shippedLevels();
  ASSERT_LT(level, static_cast<int>(levels.size()));
  const std::uint32_t seed = 1000u + static_cast<std::uint32_t>(level);
  TestBoard g(endless(levels[static_cast<std::size_t>(level)]), seed);
  g.start(2);
  const std::vector<eng::Ref<Match>> first(g.grid().sceneMatchList.begin(),
                                           g.grid().sceneMatchList.end());
  std::mt19937 taps(seed);
  const int cells = static_cast<int>(g.grid().gridBoxList.size());
  for (int i = 0; i < kTapsPerLevel; ++i) {
    g.tap(static_cast<int>(taps() % static_cast<unsigned>(cells)));
    // Sometimes straight on, sometimes into a turn, a burn or a drop.
    g.frames(static_cast<int>(taps() % 24));
  }
  // New matches keep forming groups on some levels, so that the scan could burn on for ever;
  // with the scan switched off, what is under way finishes and the board comes to rest.
  g.grid().otoControl = false;
  ASSERT_TRUE(settleFully(g)) << "level " << level << " did not come to rest";
  expectWholeBoard(g, "level " + std::to_string(level));
  // Some of the starting matches have burnt (a burnt match is destroyed) and new ones took
  // their cells.
  const auto burnt =
      std::count_if(first.begin(), first.end(), [](const eng::Ref<Match>& m) { return !m; });
  if (kTapsPerLevel >= 25) {
    EXPECT_GT(burnt, 0) << "the taps never burnt anything";
  }
  EXPECT_GT(g.grid().sceneMatchList.size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, LongRun,
                         ::testing::Range(0, static_cast<int>(shippedLevels().size())));

// The shipped build holds the levels the long run walks through.
TEST(LongRun, CoversEveryShippedLevel) {
  EXPECT_EQ(shippedLevels().size(), 40u);
}

}  // namespace
}  // namespace mf::test
