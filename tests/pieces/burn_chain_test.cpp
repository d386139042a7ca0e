// Burn chains in a whole level: the chain a turn sets off, the win at a burn start, the
// automatic scan and a match without burn steps for the direction it is asked to burn in.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "support/test_board.h"

namespace mf::test {
namespace {

// Frames until cond holds; false after maxFrames.
bool until(TestBoard& g, const std::function<bool()>& cond, int maxFrames = 300) {
  for (int i = 0; i < maxFrames; ++i) {
    if (cond()) return true;
    g.frames(1);
  }
  return cond();
}

int failedEvents(const TestBoard& g) {
  return static_cast<int>(std::count_if(g.s.analytics.events.begin(), g.s.analytics.events.end(),
                                        [](const auto& e) { return e.event == "failed"; }));
}

// Row 1 holds A (cell 8), B (9) and C (10) of colour 0. Turned upright, A touches only B,
// and B touches A and C: A is ready, and the fire runs A -> B -> C.
LevelFile chainLevel(int moves, std::vector<LevelGoal> goals, bool oto = false) {
  LevelFile l = makeLevel({"-- -- -- -- -- -- -- --",  //
                           "0h 0h 0v -- -- -- -- --",  //
                           "-- -- -- -- -- -- -- --"},
                          moves, 3, goals);
  l.otoControl = oto;
  return l;
}

TEST(BurnChain, TurnedMatchSetsOffItsGroupLinkByLink) {
  TestBoard g(chainLevel(20, {{0, 10}}));
  g.s.remote.setFloat("BurnedDestroyedTime", 0.5f);  // all three burn at once for a while
  g.start();
  eng::Ref<Match> a(g.activeAt(8)), b(g.activeAt(9)), c(g.activeAt(10));
  GridController& gc = g.grid();
  GoalObject& goal = *gc.goalObjectList[0];
  ASSERT_EQ(goal.goal, 10);

  g.tap(8);
  ASSERT_TRUE(until(g, [&] { return a->burn; }));
  EXPECT_EQ(a->YAngle(), 90);
  EXPECT_EQ(a->activeDirection, 0) << "A's only contact is through a centre point";
  EXPECT_FALSE(b->burn);
  EXPECT_EQ(gc.activeBurnedCount, 1);
  EXPECT_EQ(goal.goal, 9);
  EXPECT_TRUE(gc.rotatingObject && a->controlOn) << "the turn's burn keeps the board locked";

  ASSERT_TRUE(until(g, [&] { return b->burn; }));
  EXPECT_FALSE(c->burn);
  EXPECT_EQ(gc.activeBurnedCount, 2);
  EXPECT_EQ(gc.activeDownCount, 1);

  ASSERT_TRUE(until(g, [&] { return c->burn; }));
  EXPECT_EQ(gc.activeBurnedCount, 3);
  EXPECT_EQ(gc.activeDownCount, 2);
  EXPECT_EQ(goal.goal, 7);

  ASSERT_TRUE(until(g, [&] { return !c; }));
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
  EXPECT_EQ(gc.activeBurnedCount, 0);
  EXPECT_TRUE(gc.isInvoking(GridController::kPositionControlCall));
  EXPECT_FALSE(gc.rotatingObject) << "moves are left: the board is free again";
  int heavy = static_cast<int>(
      std::count_if(g.s.haptics.plays.begin(), g.s.haptics.plays.end(),
                    [](const auto& p) { return p.preset == eng::HapticPreset::HeavyImpact; }));
  EXPECT_EQ(heavy, 3);
}

TEST(BurnChain, LastGoalWinsAtTheBurnStartAndNoFailFollows) {
  TestBoard g(chainLevel(1, {{0, 1}}));
  g.start();
  eng::Ref<Match> a(g.activeAt(8)), b(g.activeAt(9));
  g.tap(8);
  ASSERT_TRUE(until(g, [&] { return a->burn; }));
  EXPECT_TRUE(g.grid().gameEnd) << "won the moment the first match caught fire";
  EXPECT_FALSE(b->burn);
  EXPECT_EQ(g.grid().moveCount, 0);
  g.seconds(4);  // the chain ends with no moves left and the delayed check runs
  EXPECT_EQ(failedEvents(g), 0);
  EXPECT_FALSE(g.ui().failPanel->activeSelf());
  EXPECT_TRUE(g.ui().winPanel->activeSelf());
}

TEST(BurnChain, LevelWithoutGoalWidgetsIsWonByTheFirstBurn) {
  LevelFile l = chainLevel(5, {{0, 10}});
  l.goalWidgets = 0;
  TestBoard g(l);
  g.start();
  eng::Ref<Match> a(g.activeAt(8));
  g.tap(8);
  ASSERT_TRUE(until(g, [&] { return a->burn; }));
  EXPECT_TRUE(g.grid().gameEnd);
}

TEST(BurnChain, ChainEndingWithoutMovesLosesAtOnce) {
  TestBoard g(chainLevel(1, {{0, 10}}));
  g.start();
  eng::Ref<Match> c(g.activeAt(10));
  g.tap(8);
  ASSERT_TRUE(until(g, [&] { return c && c->burn; }));
  ASSERT_TRUE(until(g, [&] { return !c; }));
  EXPECT_TRUE(g.grid().gameEnd) << "well before the 2 s check";
  EXPECT_FALSE(g.grid().rotatingObject);
  g.seconds(3);
  EXPECT_EQ(failedEvents(g), 1) << "the delayed check finds the level decided";
}

// The delayed check does not wait for a slow chain: the level is lost 2 s after the last
// release, and goals completed later no longer win.
TEST(BurnChain, SlowChainOfTheLastMoveDoesNotDelayTheFail) {
  TestBoard g(chainLevel(1, {{0, 3}}));
  g.s.remote.setFloat("BurnedSpeed", 0.5f);  // two seconds per match
  g.start();
  eng::Ref<Match> c(g.activeAt(10));
  g.tap(8);
  g.seconds(2.2);
  EXPECT_TRUE(g.grid().gameEnd);
  EXPECT_FALSE(c->burn) << "the chain has not reached C yet";
  ASSERT_TRUE(until(
      g, [&] { return !c || c->burn; }, 600));
  EXPECT_TRUE(g.grid().goalObjectList[0]->isTrue) << "C's burn completes the goal";
  g.seconds(3);
  EXPECT_EQ(failedEvents(g), 1);
  EXPECT_FALSE(g.ui().winPanel->activeSelf());
}

// B stands ready on the starting board: only the scan can set it burning.
TEST(BurnScan, RunsOnlyWhenTheLevelSwitchesItOn) {
  for (bool oto : {false, true}) {
    SCOPED_TRACE(oto ? "otoControl on" : "otoControl off");
    TestBoard g(chainLevel(20, {{0, 10}}, oto));
    g.start();
    eng::Ref<Match> b(g.activeAt(9));
    g.frames(60);
    EXPECT_EQ(!b || b->burn, oto) << "B burns only through the scan";
  }
}

TEST(BurnScan, ClockWaitsWhileTheBoardIsBusy) {
  TestBoard g(chainLevel(20, {{0, 10}}, true));
  g.start();
  eng::Ref<Match> a(g.activeAt(8));
  g.grid().rotatingObject = true;
  const float clock = g.burnScan().burnedTime;
  g.frames(60);
  EXPECT_FALSE(a->burn) << "no scan while a turn is in progress";
  EXPECT_EQ(g.burnScan().burnedTime, clock) << "the clock keeps its value";
  g.grid().rotatingObject = false;
  g.frames(20);
  EXPECT_TRUE(!a || a->burn) << "a quarter second later the scan burns the group";
}

// The scan's clock gains four times the frame time: it runs on the first frame past a quarter
// second (the 16th at 60 frames a second), never sooner, and then again 16 frames later.
TEST(BurnScan, RunsOncePerQuarterSecond) {
  TestBoard g(chainLevel(20, {{0, 10}}, true));
  g.start();
  eng::Ref<Match> a(g.activeAt(8));
  g.grid().rotatingObject = true;
  g.frames(5);
  g.burnScan().burnedTime = 0;  // the clock starts afresh when the board is free
  g.grid().rotatingObject = false;
  g.frames(15);
  ASSERT_TRUE(a);
  EXPECT_FALSE(a->burn) << "15 frames are a quarter second, not past it";
  g.frames(1);
  EXPECT_TRUE(!a || a->burn) << "the 16th frame runs the scan";

  // With nothing ready the clock goes round every 16 frames.
  LevelFile still = test::stillTwoRowLevel();  // no match touches one of its colour
  still.otoControl = true;
  TestBoard idle(still);
  idle.start();
  idle.burnScan().burnedTime = 0;
  std::vector<int> scans;
  float last = idle.burnScan().burnedTime;
  for (int f = 1; f <= 64; ++f) {
    idle.frames(1);
    if (idle.burnScan().burnedTime < last) scans.push_back(f);
    last = idle.burnScan().burnedTime;
  }
  EXPECT_EQ(scans, (std::vector<int>{16, 32, 48, 64}));
}

// A match without burn steps for the direction its group asks must not stay locked.
TEST(BurnMissingSteps, TurnEndsAsOneThatBurnsNothing) {
  TestBoard g(chainLevel(20, {{0, 10}}));
  g.start();
  Match* a = g.activeAt(8);
  a->maskList.clear();
  g.tap(8);
  g.frames(14);
  EXPECT_FALSE(a->burn);
  EXPECT_FALSE(a->controlOn);
  EXPECT_FALSE(g.grid().rotatingObject);
  const auto& log = g.world().logLines();
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& l) {
                            return l == "burn skipped: M_8 has no burn steps for direction 0";
                          }),
            1);
  g.tap(8);
  g.frames(14);
  EXPECT_EQ(a->YAngle(), 180) << "the match still turns";
  EXPECT_EQ(g.grid().moveCount, 18);
}

TEST(BurnMissingSteps, ScanLeavesTheMatchFreeAndBurnsTheOthers) {
  TestBoard g(chainLevel(20, {{0, 10}}, true));
  g.start();
  Match* a = g.activeAt(8);
  a->maskList.clear();  // the scan reaches A first and finds it ready
  eng::Ref<Match> c(g.activeAt(10));
  g.frames(60);
  EXPECT_FALSE(a->controlOn);
  EXPECT_FALSE(a->burn) << "the spreading cannot set it burning either";
  EXPECT_TRUE(!c || c->burn) << "B is ready without A and burns with C";
  EXPECT_FALSE(g.grid().rotatingObject);
}

}  // namespace
}  // namespace mf::test
