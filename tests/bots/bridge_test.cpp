// The game reads the contacts of a board at rest from the rules module and casts contact rays
// only while something on the board is in between (a match turning, falling, dropping in or
// flying in a shuffle). These tests hold the two readings together: at rest the rays answer
// what the rules answer (every contact, listing, burn direction, readiness and move test), on
// every shipped starting board, on tiny boards with every pair of turns and in every frame of
// random runs; the in-between states are never taken for rest; and a tap burns exactly the
// group the rules predict.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "board/rules.h"
#include "bots/bots.h"
#include "bots/player.h"
#include "support/by_build.h"
#include "support/test_board.h"

namespace mf::test {
namespace {

// On a board at rest, the contact rays (a reader that is handed no board casts them) answer
// what the rules answer, and the game reads the rules' board.
void expectAgrees(GridController& gc, const std::string& where) {
  const std::optional<rules::Board> rest = RestingBoard(gc);
  ASSERT_TRUE(rest.has_value()) << where << ": a settled board is not read as at rest";
  const rules::Board b = bots::readBoard(gc);
  const ContactReader rays(nullptr);
  for (int g = 0; g < b.size(); ++g) {
    SCOPED_TRACE(where + ", cell " + std::to_string(g));
    EXPECT_EQ(rest->at(g).state, b.at(g).state);
    Match* m = gc.gridBoxList[static_cast<std::size_t>(g)]->activeMatch.get();
    ASSERT_EQ(m != nullptr, b.at(g).state == rules::State::Settled);
    EXPECT_EQ(gc.PassesMoveTest(g), rules::passesMoveTest(b, g));
    if (!m) continue;
    EXPECT_EQ(rest->at(g).colorNumber, b.at(g).colorNumber);
    EXPECT_EQ(rest->at(g).angle, b.at(g).angle);
    for (int i = 0; i < rules::kPoints; ++i) {
      const MatchPoint* q = m->ContactRay(i);
      const rules::Contact c = rules::contactOf(b, g, i);
      EXPECT_EQ(q ? q->mainMatch->gridNumber : -1, c.cell) << "point " << i;
      EXPECT_EQ(q ? q->pointNumber : -1, c.point) << "point " << i;
    }
    int direction = m->endingDirection;
    const std::vector<int> listed = rules::contactList(b, g, &direction);
    std::vector<int> game;
    for (Match* x : m->MatchHitList(rays)) game.push_back(x->gridNumber);
    EXPECT_EQ(game, listed);
    EXPECT_EQ(m->endingDirection, direction);
    EXPECT_EQ(m->MinimumCountControl(rays), rules::readyToBurn(b, g));
  }
}

// Whenever the board reads as at rest, every contact ray of every match standing in its cell
// meets what the rules' contact says. Returns whether the board was at rest.
bool raysAgreeAtRest(GridController& gc, const std::string& where) {
  const std::optional<rules::Board> rest = RestingBoard(gc);
  if (!rest) return false;
  for (int g = 0; g < rest->size(); ++g) {
    if (rest->at(g).state == rules::State::Empty) continue;
    const Match* m = gc.gridBoxList[static_cast<std::size_t>(g)]->match.get();
    for (int i = 0; i < rules::kPoints; ++i) {
      const MatchPoint* q = m->ContactRay(i);
      const rules::Contact c = rules::contactOf(*rest, g, i);
      EXPECT_EQ(q ? q->mainMatch->gridNumber : -1, c.cell)
          << where << ", cell " << g << " point " << i;
      EXPECT_EQ(q ? q->pointNumber : -1, c.point) << where << ", cell " << g << " point " << i;
    }
  }
  return true;
}

TEST(RulesBridge, ShippedStartingBoards) {
  for (const LevelFile& level : shippedLevels()) {
    EXPECT_EQ(rules::boardOf(level).cells.size(), level.cells.size());
    TestBoard g(level);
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
        TestBoard g(level);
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

// Random taps that do not wait for the board: turns overlap chains, falls and drops. No frame
// with a match of the board moving (turning, falling, dropping in) reads as at rest; in every
// frame that does, the rays agree with the rules; and both kinds of frame occur.
TEST(RulesBridge, EveryFrameAtRestTheRaysAgree) {
  int atRest = 0, between = 0;
  for (std::size_t index : {0u, 7u, 21u}) {
    LevelFile level = shippedLevels().at(index);
    for (auto& m : level.missions) m.moveCount = 1000;
    bots::Player p(level, 31 + static_cast<std::uint32_t>(index));
    eng::Random taps(5 + static_cast<std::uint32_t>(index));
    for (int f = 0; f < byBuild(600, 3000, 1200) && !p.over(); ++f) {
      if (f % 9 == 0) p.tap(taps.range(0, static_cast<int>(p.grid().gridBoxList.size())));
      p.frame();
      const std::string where = level.name + " frame " + std::to_string(f);
      GridController& gc = p.grid();
      bool moving = false;
      for (const auto& cell : gc.gridBoxList)
        if (const Match* m = cell->match.get())
          moving = moving || m->rotating || p.game().world().isTweening(&m->object());
      for (const auto& m : gc.sceneMatchList)
        moving = moving || (m && p.game().world().isTweening(&m->object()));
      const bool rest = raysAgreeAtRest(gc, where);
      if (moving) {
        EXPECT_FALSE(rest) << where;
      }
      (rest ? atRest : between)++;
    }
  }
  EXPECT_GT(atRest, 0);
  EXPECT_GT(between, 0);
}

// The states in between are never read as rest: a match mid-turn, one moved off its cell or
// turned off a quarter, one dropping in, a shuffle, a contact point off its place. (Falls and
// drops of real refills are checked frame by frame in the runs above.)
TEST(RulesBridge, InBetweenStatesAreNotAtRest) {
  LevelFile level =
      makeLevel({"0h 1v 2h 1v 2h 1v 2h 1v", "1v 2h 1v 2h 1v 2h 1v 2h", "2h 1v 2h 1v 2h 1v 2h 1v"});
  level.otoControl = false;
  {
    SCOPED_TRACE("settled");
    TestBoard g(level);
    g.start(2);
    EXPECT_TRUE(RestingBoard(g.grid()));
  }
  {
    SCOPED_TRACE("a match mid-turn, and again at rest once it has turned");
    TestBoard g(level);
    g.start(2);
    g.tap(12);
    g.frames(3);
    ASSERT_TRUE(g.activeAt(12)->rotating);
    EXPECT_FALSE(RestingBoard(g.grid()));
    ASSERT_TRUE(g.settle());
    EXPECT_TRUE(RestingBoard(g.grid()));
  }
  struct Case {
    const char* name;
    void (*change)(TestBoard&);
  };
  const Case cases[] = {
      {"moved off its cell",
       [](TestBoard& g) {
         g.activeAt(9)->object().localPosition = {0.5f, 0, 0};
       }},
      {"off a quarter turn",
       [](TestBoard& g) {
         g.activeAt(9)->object().setEulerAngles({0, 45, 0});
       }},
      {"a shuffle under way", [](TestBoard& g) { g.grid().shuffle = true; }},
      {"dropping in (placed, not yet landed)",
       [](TestBoard& g) {
         g.cell(9).match->clickOn = false;
         g.cell(9).activeMatch.reset();
       }},
      {"a contact point moved",
       [](TestBoard& g) {
         g.activeAt(9)->matchPointList[2]->object().localPosition = {1, 0, 0};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestBoard g(level);
    g.start(2);
    c.change(g);
    EXPECT_FALSE(RestingBoard(g.grid()));
  }
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, RulesBridgeRun,
                         ::testing::Range(0, static_cast<int>(shippedLevels().size())));

}  // namespace
}  // namespace mf::test
