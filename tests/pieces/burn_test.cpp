// The burn of a match: its start, its steps and their fire, the spreading rules, the removal
// and the board's chain bookkeeping.
#include <gtest/gtest.h>

#include <string>

#include "pieces/mini_world.h"

namespace mf::test {
namespace {

void burn(Match* m, int direction) {
  m->startRoutine(m->BurnMatch(direction));
}

int firePlays(const MiniWorld& mw) {
  int n = 0;
  for (const auto& fx : mw.fx->fireEffectList) n += fx ? fx->playCount() : 0;
  return n;
}

TEST(BurnStart, BadDirectionOrSecondStartChangesNothing) {
  struct Case {
    const char* name;
    int direction;
    bool alreadyBurning;
  };
  const Case cases[] = {{"negative", -1, false},
                        {"one past the list", 4, false},
                        {"far past the list", 99, false},
                        {"already burning", 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MiniWorld mw(4);
    Match* m = mw.put(9, 0);
    mw.frames(1);
    m->burn = c.alreadyBurning;
    burn(m, c.direction);
    EXPECT_EQ(mw.gc->activeBurnedCount, 0);
    EXPECT_EQ(mw.cells[9]->activeMatch.get(), m);
    EXPECT_EQ(mw.gc->sceneMatchList.size(), 1u);
    EXPECT_TRUE(mw.haptics.plays.empty());
    EXPECT_FALSE(mw.gc->gameEnd) << "no goal counting (an empty goal list would win)";
    EXPECT_EQ(firePlays(mw), 0);
  }
}

TEST(BurnStart, MarksTheMatchCellBoardAndFeedback) {
  MiniWorld mw(4);
  Match* m = mw.put(9, 0);
  mw.frames(1);
  burn(m, 1);
  EXPECT_TRUE(m->burn);
  EXPECT_EQ(m->activeDirection, 1);
  EXPECT_EQ(mw.gc->activeBurnedCount, 1);
  EXPECT_FALSE(mw.cells[9]->activeMatch) << "the burning match no longer plays in its cell";
  EXPECT_TRUE(mw.cells[9]->isFull) << "the cell stays taken until the removal";
  EXPECT_TRUE(mw.gc->sceneMatchList.empty());
  EXPECT_FALSE(m->matchObject->getComponent<eng::Renderer>()->castShadows);
  ASSERT_EQ(mw.haptics.plays.size(), 1u);
  EXPECT_EQ(mw.haptics.plays[0].preset, eng::HapticPreset::HeavyImpact);
  EXPECT_EQ(firePlays(mw), 1) << "the first step runs at once";

  eng::Ref<Match> ref(m);
  ASSERT_TRUE(mw.burnOut());
  EXPECT_FALSE(ref) << "the burnt match is destroyed";
  EXPECT_FALSE(mw.cells[9]->isFull);
  EXPECT_FALSE(mw.cells[9]->match) << "the cell's match reads as none once removed";
  EXPECT_TRUE(mw.gc->isInvoking(GridController::kPositionControlCall));
}

// With 0.001 s between steps a five-step burn shows one step per frame and is removed the
// frame after its last step.
TEST(BurnSteps, OneStepPerFrameThenRemoval) {
  MiniWorld mw(4);
  Match* m = mw.put(9, 0);
  mw.frames(1);
  eng::Ref<Match> ref(m);
  burn(m, 0);
  const int steps = static_cast<int>(m->maskList[0].mainMaskList.size());
  for (int k = 1; k < steps; ++k) {
    EXPECT_EQ(m->counter, k) << "waiting for step " << k;
    mw.frames(1);
  }
  EXPECT_EQ(m->counter, steps - 1);
  for (const auto& step : m->maskList[0].mainMaskList)
    for (const auto& o : step.childMaskList) EXPECT_TRUE(o->activeSelf());
  mw.frames(1);
  EXPECT_FALSE(ref);
}

TEST(BurnSteps, OneStepDirectionSpreadsAndTimesTheRemovalAtOnce) {
  MiniWorld mw(4);
  Match* x = mw.put(9, 0);
  Match* y = mw.put(10, 90);
  mw.frames(1);
  x->maskList[0].mainMaskList.resize(1);
  eng::Ref<Match> ref(x);
  burn(x, 0);
  EXPECT_TRUE(y->burn) << "the only step is the last: it spreads at the burn start";
  EXPECT_EQ(mw.gc->activeDownCount, 1);
  EXPECT_EQ(mw.gc->activeBurnedCount, 2);
  mw.frames(1);
  EXPECT_FALSE(ref) << "removed burnedDestroyedTime + 0.01 s later";
}

// A side connector (under "2" or "3") flames only when that side's indicator shows; other
// burn objects always flame. Direction 2 starts with the connector under "2" alone.
TEST(BurnSteps, SideConnectorFlamesOnlyWithItsIndicator) {
  struct Case {
    const char* name;
    int direction;
    bool neighbourOnSide2;
    int fires;
  };
  const Case cases[] = {{"connector, indicator shown", 2, true, 1},
                        {"connector, indicator hidden", 2, false, 0},
                        {"end segment, no neighbour", 0, false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MiniWorld mw(4);
    Match* x = mw.put(9, 0);  // point 2 looks towards cell 1
    if (c.neighbourOnSide2) mw.put(1, 90, 0);
    mw.frames(1);
    ASSERT_EQ(x->IndicatorShown(2), c.neighbourOnSide2);
    burn(x, c.direction);
    EXPECT_EQ(firePlays(mw), c.fires);
    for (const auto& o :
         x->maskList[static_cast<std::size_t>(c.direction)].mainMaskList[0].childMaskList)
      EXPECT_TRUE(o->activeSelf()) << "the object shows either way";
  }
}

// Spreading through an end point ignores orientation; through a centre point a parallel
// neighbour is left alone.
TEST(BurnSpread, EndPointsReachParallelCentrePointsDoNot) {
  struct Case {
    const char* name;
    eng::Vec3 at;
    float angle;
    bool catches;
  };
  const Case cases[] = {{"end to parallel end", {2.4f, 0, 0}, 180, true},
                        {"end to perpendicular middle", {2.4f, 0, 0}, 90, true},
                        {"middle to perpendicular end", {0, 0, -2.4f}, 90, true},
                        {"middle to close parallel middle", {0, 0, -1.4f}, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MiniWorld mw(4);
    Match* x = mw.putAt({0, 0, 0}, 0);
    Match* y = mw.putAt(c.at, c.angle);
    mw.frames(1);
    burn(x, 0);
    mw.frames(6);
    EXPECT_EQ(y->burn, c.catches);
  }
}

TEST(BurnSpread, TurningLockedDonatAndOtherColourNeverCatch) {
  struct Case {
    const char* name;
    void (*setup)(Match&);
  };
  const Case cases[] = {{"turning", [](Match& m) { m.rotating = true; }},
                        {"locked", [](Match& m) { m.controlOn = true; }},
                        {"donat", [](Match& m) { m.donat = true; }},
                        {"other colour", [](Match& m) { m.colorNumber = 1; }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MiniWorld mw(4);
    Match* x = mw.put(9, 0);
    Match* y = mw.put(10, 90);
    mw.frames(1);
    c.setup(*y);
    burn(x, 0);
    ASSERT_TRUE(mw.burnOut());
    EXPECT_FALSE(y->burn);
    EXPECT_EQ(mw.gc->activeDownCount, 0);
  }
}

TEST(BurnSpread, VibrationOffBurnsWithoutAFeltImpact) {
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "vibration on" : "vibration off");
    MiniWorld mw(4);
    mw.haptics.setEnabled(on);
    Match* x = mw.put(9, 0);
    mw.put(10, 90);
    mw.put(11, 0);
    mw.frames(1);
    burn(x, 0);
    ASSERT_TRUE(mw.burnOut());
    ASSERT_EQ(mw.haptics.plays.size(), 3u) << "one heavy impact per match that catches fire";
    for (const auto& p : mw.haptics.plays) {
      EXPECT_EQ(p.preset, eng::HapticPreset::HeavyImpact);
      EXPECT_EQ(p.felt, on);
    }
  }
}

// Counts how often the refill gets scheduled while the world runs until nothing burns and the
// pending refill has run.
int refillSchedules(MiniWorld& mw, int frames, int secondStartFrame, Match* second) {
  int schedules = 0;
  bool was = false;
  for (int f = 0; f < frames; ++f) {
    if (f == secondStartFrame) burn(second, 0);
    mw.frames(1);
    bool now = mw.gc->isInvoking(GridController::kPositionControlCall);
    if (now && !was) ++schedules;
    was = now;
  }
  return schedules;
}

TEST(BurnChainEnd, OverlappingChainsScheduleOneRefill) {
  struct Case {
    const char* name;
    int secondStart;
    int schedules;
  };
  const Case cases[] = {{"overlapping", 2, 1}, {"one after the other", 60, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MiniWorld mw(4);
    Match* a = mw.put(9, 0);
    mw.put(10, 90);
    Match* b = mw.put(25, 0);
    mw.put(26, 90);
    mw.frames(1);
    burn(a, 0);
    EXPECT_EQ(refillSchedules(mw, 120, c.secondStart, b), c.schedules);
  }
}

TEST(BurnChainEnd, MovesLeftFreeTheBoardNoMovesLoseUnlessDecided) {
  struct Case {
    const char* name;
    int burning;
    int moves;
    bool gameEnd;
    bool refill, rotatingAfter, gameEndAfter;
  };
  const Case cases[] = {
      {"others still burn", 2, 0, false, false, true, false},
      {"moves left", 1, 3, false, true, false, false},
      {"no moves: lost at once", 1, 0, false, true, false, true},
      {"no moves, already decided", 1, 0, true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MiniWorld mw(4);
    mw.gc->activeBurnedCount = c.burning;
    mw.gc->moveCount = c.moves;
    mw.gc->gameEnd = c.gameEnd;
    mw.gc->rotatingObject = true;
    mw.gc->EndBurn();
    EXPECT_EQ(mw.gc->activeBurnedCount, c.burning - 1);
    EXPECT_EQ(mw.gc->isInvoking(GridController::kPositionControlCall), c.refill);
    EXPECT_EQ(mw.gc->rotatingObject, c.rotatingAfter);
    EXPECT_EQ(mw.gc->gameEnd, c.gameEndAfter);
  }
}

TEST(BurnDebugCount, CountsRightLeftAndBelowOnAFiveWideGrid) {
  MiniWorld mw(4);   // 32 cells; the count reads them as a grid five wide
  mw.put(8, 0, 2);   // (3, 1)
  mw.put(6, 0, 2);   // (1, 1)
  mw.put(12, 0, 2);  // (2, 2)
  mw.put(2, 0, 2);   // (2, 0): above, never counted
  mw.put(5, 0, 1);   // (0, 1)
  EXPECT_EQ(mw.gc->CountSameColorNeighbors(2, 7), 3);
  EXPECT_EQ(mw.gc->CountSameColorNeighbors(1, 7), 0);
  EXPECT_EQ(mw.gc->CountSameColorNeighbors(2, 9), 1) << "column 4: no right neighbour";
}

}  // namespace
}  // namespace mf::test
