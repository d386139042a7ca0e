// Bot personas on small boards where the best turn is known, whole games that are the same
// for the same seed, and the greedy answer checked against what the game then does.
#include <gtest/gtest.h>

#include <thread>

#include "bots/bots.h"
#include "support/test_board.h"

namespace mf::test {
namespace {

rules::Board board(const std::vector<std::string>& rows) {
  return rules::boardOf(static_cast<int>(rows.size()), parseBoard(rows));
}

// Fillers in colours 1 and 2 (vertical, alternating, none touching one of its colour).
const std::string kRowA = "1v 2v 1v 2v 1v 2v 1v 2v", kRowB = "2v 1v 2v 1v 2v 1v 2v 1v";

// All vertical, so no two in a row touch. Row 0: three of colour 0, turning cell 1 joins
// them (3). Rows 1 and 2: pairs of colour 3 standing at cells 9/17 and 11/19 with a colour-3
// match between them at cell 18; turning it joins both pairs (5). Turning 17 or 19 joins 3.
rules::Board knownBoard() {
  return board(
      {"0v 0v 0v 2v 1v 2v 1v 2v", "2v 3v 1v 3v 2v 1v 2v 1v", "1v 3v 3v 3v 1v 2v 1v 2v", kRowB});
}

TEST(Bots, GreedyTakesTheTurnThatBurnsTheMostNeededMatches) {
  const rules::Board b = knownBoard();
  ASSERT_TRUE(rules::readyCells(b).empty());
  struct Case {
    const char* name;
    std::vector<bots::GoalState> goals;
    int expected;
  };
  const Case cases[] = {
      {"colour 0 needed", {{0, 10, 10}}, 1},
      {"colour 3 needed", {{3, 10, 10}}, 18},
      {"both: the larger group", {{0, 10, 10}, {3, 10, 10}}, 18},
      {"colour 3 needs one more only", {{0, 10, 10}, {3, 10, 1}}, 1},
      {"nothing needed: the largest burn", {{3, 10, 0}}, 18},
  };
  eng::Random rng(1);
  for (const Case& c : cases)
    EXPECT_EQ(bots::chooseTap(bots::Persona::Greedy, b, c.goals, 10, rng), c.expected) << c.name;
}

TEST(Bots, PlannerTakesTheWinningLastTurn) {
  const rules::Board b = knownBoard();
  eng::Random rng(5);
  // One move left: the turn that completes the goal, whatever the rollouts draw.
  EXPECT_EQ(bots::chooseTap(bots::Persona::Planner, b, {{0, 3, 3}}, 1, rng), 1);
  EXPECT_EQ(bots::chooseTap(bots::Persona::Planner, b, {{3, 5, 5}}, 1, rng), 18);
  EXPECT_EQ(bots::chooseTap(bots::Persona::Planner, b, {{0, 3, 3}, {3, 5, 5}}, 1, rng), 18);
}

// The planner draws from the bot's generator just what greedy draws (its rollouts draw from
// their own), so where it keeps greedy's turn it plays greedy's very game.
TEST(Bots, PlannerLeavesTheBotsGeneratorToGreedysDraws) {
  const rules::Board b = knownBoard();
  const rules::Board still = board({kRowA, kRowB});
  const struct {
    const char* name;
    const rules::Board* board;
    std::vector<bots::GoalState> goals;
  } cases[] = {
      {"one best turn", &b, {{0, 10, 10}}},
      {"two goals", &b, {{0, 10, 10}, {3, 10, 10}}},
      {"nothing needed", &b, {{3, 10, 0}}},
      {"nothing burns", &still, {{0, 10, 10}}},
  };
  for (const auto& c : cases) {
    eng::Random planner(9), greedy(9);
    const int tap = bots::chooseTap(bots::Persona::Planner, *c.board, c.goals, 8, planner);
    const int greedyTap = bots::chooseTap(bots::Persona::Greedy, *c.board, c.goals, 8, greedy);
    EXPECT_EQ(planner.draws(), greedy.draws()) << c.name;
    EXPECT_EQ(planner.range(0, 1000), greedy.range(0, 1000)) << c.name;
    EXPECT_TRUE(c.board->holdsMatch(tap)) << c.name;
    // Where no turn burns, no rollout sees a better one than greedy's.
    if (c.board == &still) {
      EXPECT_EQ(tap, greedyTap) << c.name;
    }
  }
}

// One skill level sets the three traits together: higher skill slips less, ranks turns more
// sharply and sees more rows; at the top it is greedy's play.
TEST(Bots, SkillLevelsClimbTogether) {
  const bots::Skill top = bots::skillAt(1);
  EXPECT_EQ(top.slip, 0);
  EXPECT_EQ(top.temperature, 0);
  EXPECT_EQ(top.viewShare, 1);
  double slip = 2, temperature = 1e9, view = -1;
  for (bots::Persona p : {bots::Persona::Novice, bots::Persona::Casual, bots::Persona::Skilled}) {
    ASSERT_TRUE(bots::skillLevelOf(p)) << bots::personaName(p);
    const bots::Skill s = bots::skillAt(*bots::skillLevelOf(p));
    EXPECT_LT(s.slip, slip) << bots::personaName(p);
    EXPECT_LT(s.temperature, temperature) << bots::personaName(p);
    EXPECT_GT(s.viewShare, view) << bots::personaName(p);
    slip = s.slip, temperature = s.temperature, view = s.viewShare;
  }
  EXPECT_FALSE(bots::skillLevelOf(bots::Persona::Greedy));
  // The names are fixed, weakest first, and read back.
  EXPECT_EQ(bots::personaList(), "random, novice, casual, skilled, greedy, planner");
  for (bots::Persona p : bots::allPersonas())
    EXPECT_EQ(bots::personaNamed(bots::personaName(p)), p);
  EXPECT_FALSE(bots::personaNamed("expert"));
}

// On the known board the best turn (cell 18, five goal matches) is taken always at the top
// skill and more often the higher the skill; every tap lands on a match.
TEST(Bots, HumanPersonasFindTheBestTurnMoreOftenWithSkill) {
  const rules::Board b = knownBoard();
  const std::vector<bots::GoalState> goals{{0, 10, 10}, {3, 10, 10}};
  eng::Random rng(7);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(bots::humanTap(bots::skillAt(1), b, goals, rng), 18);
  int previous = -1;
  for (double level : {0.0, 0.25, 0.5, 0.75}) {
    int best = 0;
    for (int i = 0; i < 2000; ++i) {
      const int cell = bots::humanTap(bots::skillAt(level), b, goals, rng);
      ASSERT_TRUE(b.holdsMatch(cell));
      best += cell == 18;
    }
    EXPECT_GT(best, previous) << "skill " << level;
    EXPECT_LT(best, 2000) << "skill " << level;
    previous = best;
  }
}

// Whole games on a level without the automatic burn scan and with few moves, where the choice
// of turn matters: the ladder keeps its order.
TEST(Bots, LadderKeepsItsOrderInWholeGames) {
  LevelFile level = shippedLevels().at(7);
  level.otoControl = false;
  level.missions[static_cast<std::size_t>(level.levelNumber)].moveCount = 20;
  std::vector<int> wins;
  for (bots::Persona p : {bots::Persona::Random, bots::Persona::Novice, bots::Persona::Casual,
                          bots::Persona::Skilled, bots::Persona::Greedy}) {
    int w = 0;
    for (std::uint32_t seed = 1; seed <= 24; ++seed) w += bots::playGame(level, p, seed).won;
    wins.push_back(w);
  }
  for (std::size_t i = 1; i < wins.size(); ++i)
    EXPECT_GE(wins[i], wins[i - 1]) << bots::personaName(bots::allPersonas()[i]);
  EXPECT_LT(wins.front(), wins.back());
}

// The planner wins at least as often as greedy: on two shipped levels (029 is the one where
// the two are closest), and clearly more often on a tight level without the burn scan, where
// knowing that refill-formed groups wait for a turn is worth most (the full check is
// `matchfire-levels rate --personas greedy,planner`).
TEST(Bots, PlannerWinsAtLeastAsOftenAsGreedy) {
  struct Case {
    LevelFile level;
    std::uint32_t seeds;
    int lead;  // wins the planner must have over greedy's
  };
  std::vector<Case> cases;
  for (std::size_t index : {19u, 28u}) cases.push_back({shippedLevels().at(index), 12, 0});
  LevelFile tight = shippedLevels().at(7);
  tight.otoControl = false;
  tight.missions[static_cast<std::size_t>(tight.levelNumber)].moveCount = 12;
  cases.push_back({tight, 20, 5});
  for (const Case& c : cases) {
    int greedy = 0, planner = 0;
    for (std::uint32_t seed = 1; seed <= c.seeds; ++seed) {
      greedy += bots::playGame(c.level, bots::Persona::Greedy, seed).won;
      planner += bots::playGame(c.level, bots::Persona::Planner, seed).won;
    }
    EXPECT_GE(planner, greedy + c.lead)
        << c.level.name << (c.level.otoControl ? "" : " without the scan");
  }
}

TEST(Bots, RandomTapsOnlyMatches) {
  rules::Board b = board({kRowA, kRowB});
  for (int g = 0; g < b.size(); ++g)
    if (g != 5) b.at(g).state = rules::State::Empty;
  eng::Random rng(3);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(bots::chooseTap(bots::Persona::Random, b, {}, 5, rng), 5);
}

// The greedy persona's answer, read from the rules, is what the game does: the level's goal
// widget counts down by exactly the needed matches the bot expected, turn after turn.
TEST(Bots, GreedyAnswerAgreesWithTheGame) {
  for (const LevelFile& level : shippedLevels()) {
    bots::Player p(level, 11);
    eng::Random rng(11);
    for (int t = 0; t < 6 && !p.over(); ++t) {
      ASSERT_TRUE(p.waitSettled(30000)) << level.name;
      if (p.over() || p.movesLeft() == 0) break;
      const rules::Board b = p.board();
      const std::vector<bots::GoalState> before = p.goals();
      const int cell = bots::chooseTap(bots::Persona::Greedy, b, before, p.movesLeft(), rng);
      const bots::TurnValue v = bots::valueOfTurn(b, cell, before);
      p.tap(cell);
      // Up to the refill: the turn's own burn, nothing the refill forms.
      for (int i = 0;
           i < 3000 && !p.game().world().anyScheduled(GridController::kPositionControlCall); ++i) {
        if (!p.grid().rotatingObject && p.grid().activeBurnedCount == 0) break;
        p.frame();
      }
      int counted = 0;
      const std::vector<bots::GoalState> after = p.goals();
      for (std::size_t k = 0; k < before.size(); ++k) counted += before[k].left - after[k].left;
      EXPECT_EQ(counted, v.needed) << level.name << " turn " << t << " on cell " << cell;
    }
  }
}

TEST(Bots, GamesAreTheSameForTheSameSeedOnAnyThread) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "needs threads, which WebAssembly under node does not have";
#endif
  const LevelFile level = shippedLevels().at(2);
  for (bots::Persona p : bots::allPersonas()) {
    const bots::GameResult here = bots::playGame(level, p, 42);
    bots::GameResult there;
    std::thread t([&] { there = bots::playGame(level, p, 42); });
    t.join();
    EXPECT_EQ(here.won, there.won) << bots::personaName(p);
    EXPECT_EQ(here.movesLeft, there.movesLeft) << bots::personaName(p);
    EXPECT_EQ(here.frames, there.frames) << bots::personaName(p);
    EXPECT_GT(here.frames, 0);
  }
}

}  // namespace
}  // namespace mf::test
