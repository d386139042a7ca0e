// The rules module agrees with the game: on every shipped level's starting board, on tiny
// boards with every pair of turns, and through long random runs, every contact ray's answer,
// contact listing, burn direction, readiness and move test is the same, and a tap burns
// exactly the group the rules predict.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "board/rules.h"
#include "bots/bots.h"
#include "bots/player.h"
#include "support/by_build.h"
#include "support/test_game.h"

namespace mf::test {
namespace {

// Every answer of the rules against the game's own on the running board (which must be
// settled: the rules do not know of turning or falling matches).
void expectAgrees(GridController& gc, const std::string& where) {
  const rules::Board b = bots::readBoard(gc);
  for (int g = 0; g < b.size(); ++g) {
    SCOPED_TRACE(where + ", cell " + std::to_string(g));
    Match* m = gc.gridBoxList[static_cast<std::size_t>(g)]->activeMatch.get();
    ASSERT_EQ(m != nullptr, b.at(g).state == rules::State::Settled);
    EXPECT_EQ(gc.PassesMoveTest(g), rules::passesMoveTest(b, g));
    if (!m) continue;
    for (int i = 0; i < rules::kPoints; ++i) {
      const MatchPoint* q = m->ContactRay(i);
      const rules::Contact c = rules::contactOf(b, g, i);
      EXPECT_EQ(q ? q->mainMatch->gridNumber : -1, c.cell) << "point " << i;
      EXPECT_EQ(q ? q->pointNumber : -1, c.point) << "point " << i;
    }
    int direction = m->endingDirection;
    const std::vector<int> listed = rules::contactList(b, g, &direction);
    std::vector<int> game;
    for (Match* x : m->MatchHitList()) game.push_back(x->gridNumber);
    EXPECT_EQ(game, listed);
    EXPECT_EQ(m->endingDirection, direction);
    EXPECT_EQ(m->MinimumCountControl(), rules::readyToBurn(b, g));
  }
}

TEST(RulesBridge, ShippedStartingBoards) {
  for (const LevelFile& level : shippedLevels()) {
    EXPECT_EQ(rules::boardOf(level).cells.size(), level.cells.size());
    TestGame g(level);
    g.start(2);
    expectAgrees(g.grid(), level.name);
  }
}

// A pair of matches at every turn of each, side by side in a row and in a column, with a
// third of the colour beside one of them so that readiness and groups are at stake too.
TEST(RulesBridge, EveryPairOfTurns) {
  const char* turns[] = {"h", "v", "H", "V"};
  for (const char* a : turns)
    for (const char* b : turns)
      for (const char* c : turns) {
        const std::string row = std::string("0") + a + " 0" + b + " 0" + c;
        LevelFile level = makeLevel({row + " 1v 2v 1v 2v 1v",
                                     "0" + std::string(b) + " 0" + a + " 1v 2v 1v 2v 1v 2v",
                                     "2v 1v 2v 1v 2v 1v 2v 1v"});
        level.otoControl = false;
        TestGame g(level);
        g.start(2);
        expectAgrees(g.grid(), row);
      }
}

// The matches a tap sets burning, as the game burns them: the original matches gone by the
// time the refill is scheduled.
std::set<int> burntByTap(bots::Player& p, int cell, const rules::Board& before) {
  GridController& gc = p.grid();
  std::vector<eng::Ref<Match>> originals;
  for (auto& c : gc.gridBoxList) originals.emplace_back(c->activeMatch.get());
  p.tap(cell);
  for (int i = 0; i < 3000; ++i) {
    if (p.game().world().anyScheduled(GridController::kPositionControlCall)) break;
    if (!gc.rotatingObject && gc.activeBurnedCount == 0) break;  // the turn burnt nothing
    p.frame();
  }
  std::set<int> burnt;
  for (int g = 0; g < before.size(); ++g)
    if (!originals[static_cast<std::size_t>(g)]) burnt.insert(g);
  return burnt;
}

constexpr int kTapsPerRun = mf::test::byBuild(4, 24, 8);

class RulesBridgeRun : public ::testing::TestWithParam<int> {};

// Random taps on a shipped level, the moves never running out: at every settled board the
// rules and the game agree, and every tap burns what the rules say it burns.
TEST_P(RulesBridgeRun, RandomTapsBurnWhatTheRulesPredict) {
  LevelFile level = shippedLevels().at(static_cast<std::size_t>(GetParam()));
  for (auto& m : level.missions) m.moveCount = 1000;
  const std::uint32_t seed = 7u + static_cast<std::uint32_t>(GetParam());
  bots::Player p(level, seed);
  eng::Random taps(seed);
  int burns = 0, predicted = 0;
  for (int t = 0; t < kTapsPerRun && !p.over(); ++t) {
    // Some boards keep burning by themselves for a long while after a refill.
    ASSERT_TRUE(p.waitSettled(30000)) << level.name;
    if (p.over()) break;
    const std::string where = level.name + " tap " + std::to_string(t);
    expectAgrees(p.grid(), where);
    const rules::Board b = p.board();
    // Every other tap is one the rules say burns, when there is one.
    int cell = taps.range(0, b.size());
    if (t % 2 == 0)
      for (int g = 0; g < b.size(); ++g) {
        rules::Board turned = b;
        rules::turn(turned, g);
        if (rules::readyToBurn(turned, g)) {
          cell = g;
          break;
        }
      }
    rules::Board turned = b;
    rules::turn(turned, cell);
    std::set<int> expected;
    if (rules::readyToBurn(turned, cell)) {
      const std::vector<int> group = rules::burnGroup(turned, cell);
      expected.insert(group.begin(), group.end());
      ++predicted;
    }
    const std::set<int> burnt = burntByTap(p, cell, b);
    EXPECT_EQ(burnt, expected) << where << ", tap on " << cell;
    if (!burnt.empty()) ++burns;
  }
  EXPECT_GT(predicted, 0);
  EXPECT_EQ(burns, predicted);
}

// The refill's rules as plain functions give the board the game's own refill gives, draw for
// draw: from the game's generator as it stands just before the refill, the rules refill the
// burnt board to the very colours and turns that land. Levels without the burn scan, so that
// each refill lands on a board that then stays still.
TEST(RulesBridge, RefillRulesRefillAsTheGameDoes) {
  int refills = 0;
  for (std::size_t index : {3u, 12u, 25u, 39u}) {
    LevelFile level = shippedLevels().at(index);
    level.otoControl = false;
    bots::Player p(level, 5 + static_cast<std::uint32_t>(index));
    const rules::RefillRules rules = p.refillRules();
    eng::Random rng(9);
    for (int t = 0; t < 8 && !p.over(); ++t) {
      ASSERT_TRUE(p.waitSettled(30000)) << level.name;
      if (p.over() || p.movesLeft() <= 1) break;
      const rules::Board before = p.board();
      const std::vector<bots::TurnValue> turns = bots::burningTurns(before, p.goals());
      if (turns.empty()) break;
      p.tap(turns.front().cell);
      // Up to the frame whose scheduled refill runs on a board with nothing burning or in the
      // air; the board and the game's generator are taken just before it.
      eng::World& w = p.game().world();
      rules::Board burnt;
      eng::Random drawn;
      bool ran = false;
      for (int i = 0; i < 3000 && !ran; ++i) {
        burnt = p.grid().refillBoard();
        drawn = *w.services().random;
        const bool due = w.anyScheduled(GridController::kPositionControlCall);
        p.frame();
        ran = due && !w.anyScheduled(GridController::kPositionControlCall) &&
              std::none_of(burnt.cells.begin(), burnt.cells.end(), [](const rules::Cell& c) {
                return c.state == rules::State::Burning || c.state == rules::State::Dropping;
              });
      }
      ASSERT_TRUE(ran) << level.name;
      rules::refill(burnt, rules, drawn);
      // A decided game stops waiting for its board.
      if (p.over()) break;
      ASSERT_TRUE(p.waitSettled(30000)) << level.name;
      if (p.over()) break;
      const rules::Board landed = p.board();
      ASSERT_EQ(landed.size(), burnt.size());
      for (int g = 0; g < landed.size(); ++g) {
        EXPECT_EQ(landed.at(g).colorNumber, burnt.at(g).colorNumber) << level.name << " cell " << g;
        EXPECT_EQ(landed.at(g).angle, burnt.at(g).angle) << level.name << " cell " << g;
        EXPECT_EQ(landed.at(g).recorded, burnt.at(g).recorded) << level.name << " cell " << g;
      }
      ++refills;
    }
  }
  EXPECT_GE(refills, 12);
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, RulesBridgeRun,
                         ::testing::Range(0, static_cast<int>(shippedLevels().size())));

}  // namespace
}  // namespace mf::test
