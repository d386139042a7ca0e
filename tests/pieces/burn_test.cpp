// The burn of a match: its start, its steps and their fire, the spreading rules, the removal
// and the board's chain bookkeeping.
#include <gtest/gtest.h>

#include <string>

#include "support/test_board.h"

namespace mf::test {
namespace {

// BurnMatch is a routine that lives on the match. All it does up to its first wait happens inside
// this call, so a test can check the burn flag, the board's counters and the first step without
// running a frame.
void burn(Match* m, int direction) {
  m->startRoutine(m->BurnMatch(direction));
}

// Adds up the plays of every effect in the fire list, and an empty entry adds 0. The callers
// compare the total with exact numbers, so each case builds its own board.
int firePlays(TestBoard& board) {
  int n = 0;
  for (const auto& fx : board.effects().fireEffectList) n += fx ? fx->playCount() : 0;
  return n;
}

TEST(BurnStart, BadDirectionOrSecondStartChangesNothing) {
  struct Case {
    const char* name;
    int direction;
    bool alreadyBurning;
  };
  // Directions 0 to 3 are valid, so 4 is the first index past the end. The last row uses the valid
  // direction 0, which leaves the burn flag as the only reason to refuse the start.
  const Case cases[] = {{"negative", -1, false},
                        {"one past the list", 4, false},
                        {"far past the list", 99, false},
                        {"already burning", 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestBoard board(uniformBoard(4, ".."), kHeld);
    Match* m = board.put(9, 0, 0);
    board.frames(1);
    // Setting the flag by hand counts nothing on the board, so activeBurnedCount would leave 0
    // only if the refused start had got through.
    m->burn = c.alreadyBurning;
    burn(m, c.direction);
    EXPECT_EQ(board.grid().activeBurnedCount, 0);
    EXPECT_EQ(board.cell(9).activeMatch.get(), m);
    EXPECT_EQ(board.grid().sceneMatchList.size(), 1u);
    EXPECT_TRUE(board.s.haptics.plays.empty());
    EXPECT_FALSE(board.grid().gameEnd) << "no goal counting (an empty goal list would win)";
    EXPECT_EQ(firePlays(board), 0);
  }
}

TEST(BurnStart, MarksTheMatchCellBoardAndFeedback) {
  TestBoard board(uniformBoard(4, ".."), kHeld);
  Match* m = board.put(9, 0, 0);
  board.frames(1);
  burn(m, 1);
  EXPECT_TRUE(m->burn);
  EXPECT_EQ(m->activeDirection, 1);
  EXPECT_EQ(board.grid().activeBurnedCount, 1);
  EXPECT_FALSE(board.cell(9).activeMatch) << "the burning match no longer plays in its cell";
  EXPECT_TRUE(board.cell(9).isFull) << "the cell stays taken until the removal";
  EXPECT_TRUE(board.grid().sceneMatchList.empty());
  EXPECT_FALSE(m->matchObject->getComponent<eng::Renderer>()->castShadows);
  ASSERT_EQ(board.s.haptics.plays.size(), 1u);
  EXPECT_EQ(board.s.haptics.plays[0].preset, eng::HapticPreset::HeavyImpact);
  EXPECT_EQ(firePlays(board), 1) << "the first step runs at once";

  // The match is destroyed during burnOut, so m must not be used after it. The Ref reads as null
  // once its match is gone.
  eng::Ref<Match> ref(m);
  ASSERT_TRUE(board.burnOut());
  EXPECT_FALSE(ref) << "the burnt match is destroyed";
  EXPECT_FALSE(board.cell(9).isFull);
  EXPECT_FALSE(board.cell(9).match) << "the cell's match reads as none once removed";
  EXPECT_TRUE(board.grid().isInvoking(GridController::kPositionControlCall));
}

// With 0.001 s between steps a five-step burn shows one step per frame and is removed the
// frame after its last step.
TEST(BurnSteps, OneStepPerFrameThenRemoval) {
  TestBoard board(uniformBoard(4, ".."), kHeld);
  Match* m = board.put(9, 0, 0);
  board.frames(1);
  eng::Ref<Match> ref(m);
  burn(m, 0);
  const int steps = static_cast<int>(m->maskList[0].mainMaskList.size());
  // With five steps, step 0 runs inside the burn call with counter at 1, and frames 1 to 4 show
  // steps 1 to 4. The last pass finds counter at 4 and its frame shows the final step without
  // raising it, so counter stays at steps - 1.
  for (int k = 1; k < steps; ++k) {
    EXPECT_EQ(m->counter, k) << "waiting for step " << k;
    board.frames(1);
  }
  EXPECT_EQ(m->counter, steps - 1);
  // The match still exists here, so its masks can be read through m. After the next frame only ref
  // may be looked at.
  for (const auto& step : m->maskList[0].mainMaskList)
    for (const auto& o : step.childMaskList) EXPECT_TRUE(o->activeSelf());
  board.frames(1);
  EXPECT_FALSE(ref);
}

TEST(BurnSteps, OneStepDirectionSpreadsAndTimesTheRemovalAtOnce) {
  TestBoard board({".. .. .. .. .. .. .. ..",  //
                   ".. 0h 0v .. .. .. .. .."},
                  kHeld);
  Match* x = board.activeAt(9);
  Match* y = board.activeAt(10);
  board.frames(1);
  // Cutting the list to one step makes the first step the last one too. The spreading then happens
  // inside the burn call, and y starts its own burn there: one match caught by spreading, two
  // burning.
  x->maskList[0].mainMaskList.resize(1);
  eng::Ref<Match> ref(x);
  burn(x, 0);
  EXPECT_TRUE(y->burn) << "the only step is the last: it spreads at the burn start";
  EXPECT_EQ(board.grid().activeDownCount, 1);
  EXPECT_EQ(board.grid().activeBurnedCount, 2);
  board.frames(1);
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
    TestBoard board(uniformBoard(4, ".."), kHeld);
    Match* x = board.put(9, 0, 0);  // point 2 looks towards cell 1
    // The neighbour stands at 90 degrees so that its end meets x's middle. A parallel one would
    // not show the indicator.
    if (c.neighbourOnSide2) board.put(1, 0, 90);
    // Indicators are worked out in the match's update, so a frame has to pass before the burn
    // starts. The assertion below makes sure the case really has the indicator it is named for.
    board.frames(1);
    ASSERT_EQ(x->IndicatorShown(2), c.neighbourOnSide2);
    burn(x, c.direction);
    EXPECT_EQ(firePlays(board), c.fires);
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
  // At angle 0 x's end points look along the x axis and its centre points along z. The last row
  // uses 1.4 because parallel matches a full cell apart side by side never meet: this close the
  // ray does hit, and only the orientation can stop the fire.
  const Case cases[] = {{"end to parallel end", {2.4f, 0, 0}, 180, true},
                        {"end to perpendicular middle", {2.4f, 0, 0}, 90, true},
                        {"middle to perpendicular end", {0, 0, -2.4f}, 90, true},
                        {"middle to close parallel middle", {0, 0, -1.4f}, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestBoard board(uniformBoard(4, ".."), kHeld);
    Match* x = board.putAt({0, 0, 0}, 0, 0);
    Match* y = board.putAt(c.at, 0, c.angle);
    board.frames(1);
    burn(x, 0);
    // x spreads at its last step, four frames after the start, so six frames are enough. A y that
    // caught fire then is still in its own five steps, so it has not been destroyed when its flag
    // is read.
    board.frames(6);
    EXPECT_EQ(y->burn, c.catches);
  }
}

TEST(BurnSpread, TurningLockedDonatAndOtherColourNeverCatch) {
  struct Case {
    const char* name;
    void (*setup)(Match&);
  };
  // Each row changes one property of a neighbour that would otherwise catch fire. A turning match
  // still counts as a contact in MatchHitList, yet the spreading passes it over.
  const Case cases[] = {{"turning", [](Match& m) { m.rotating = true; }},
                        {"locked", [](Match& m) { m.controlOn = true; }},
                        {"donat", [](Match& m) { m.donat = true; }},
                        {"other colour", [](Match& m) { m.colorNumber = 1; }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestBoard board({".. .. .. .. .. .. .. ..",  //
                     ".. 0h 0v .. .. .. .. .."},
                    kHeld);
    Match* x = board.activeAt(9);
    Match* y = board.activeAt(10);
    board.frames(1);
    c.setup(*y);
    burn(x, 0);
    ASSERT_TRUE(board.burnOut());
    // y can be read after burnOut only because it never caught fire; a burnt match would be gone
    // by now.
    EXPECT_FALSE(y->burn);
    EXPECT_EQ(board.grid().activeDownCount, 0);
  }
}

TEST(BurnSpread, VibrationOffBurnsWithoutAFeltImpact) {
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "vibration on" : "vibration off");
    TestBoard board({".. .. .. .. .. .. .. ..",  //
                     ".. 0h 0v 0h .. .. .. .."},
                    kHeld);
    board.s.haptics.setEnabled(on);
    Match* x = board.activeAt(9);
    board.frames(1);
    burn(x, 0);
    ASSERT_TRUE(board.burnOut());
    // The fire runs through cells 9, 10 and 11. A play is recorded even with vibration off, so the
    // count is 3 both times and only felt differs.
    ASSERT_EQ(board.s.haptics.plays.size(), 3u) << "one heavy impact per match that catches fire";
    for (const auto& p : board.s.haptics.plays) {
      EXPECT_EQ(p.preset, eng::HapticPreset::HeavyImpact);
      EXPECT_EQ(p.felt, on);
    }
  }
}

// Counts how often the refill gets scheduled while the world runs until nothing burns and the
// pending refill has run.
int refillSchedules(TestBoard& board, int frames, int secondStartFrame, Match* second) {
  int schedules = 0;
  bool was = false;
  for (int f = 0; f < frames; ++f) {
    if (f == secondStartFrame) burn(second, 0);
    board.frames(1);
    bool now = board.grid().isInvoking(GridController::kPositionControlCall);
    // Counts the change from not pending to pending, looked at once per frame. Scheduling again
    // while a refill is still pending adds nothing, so two schedules show only if the first refill
    // ran in between.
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
  // The pairs in cells 9-10 and 25-26 have an empty row between them and cannot light each other.
  // Started at frame 2, the second burns before the first has finished, so the burning count
  // reaches 0 once. By frame 60 the first chain and its refill are over, so the count reaches 0 a
  // second time.
  const Case cases[] = {{"overlapping", 2, 1}, {"one after the other", 60, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestBoard board({".. .. .. .. .. .. .. ..",  //
                     ".. 0h 0v .. .. .. .. ..",  //
                     ".. .. .. .. .. .. .. ..",  //
                     ".. 0h 0v .. .. .. .. .."},
                    kHeld);
    Match* a = board.activeAt(9);
    Match* b = board.activeAt(25);
    board.frames(1);
    burn(a, 0);
    EXPECT_EQ(refillSchedules(board, 120, c.secondStart, b), c.schedules);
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
  // Only the end of the last burning match has effects: going from 2 to 1 leaves everything else
  // alone, even with no moves left. From 1 to 0 the refill is scheduled in every case. The board
  // is unlocked unless the game was already decided, and having no moves ends the game.
  const Case cases[] = {
      {"others still burn", 2, 0, false, false, true, false},
      {"moves left", 1, 3, false, true, false, false},
      {"no moves: lost at once", 1, 0, false, true, false, true},
      {"no moves, already decided", 1, 0, true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestBoard board(uniformBoard(4, ".."), kHeld);
    board.grid().activeBurnedCount = c.burning;
    board.grid().moveCount = c.moves;
    board.grid().gameEnd = c.gameEnd;
    // Starts locked so that an unlock by EndBurn can be seen.
    board.grid().rotatingObject = true;
    board.grid().EndBurn();
    EXPECT_EQ(board.grid().activeBurnedCount, c.burning - 1);
    EXPECT_EQ(board.grid().isInvoking(GridController::kPositionControlCall), c.refill);
    EXPECT_EQ(board.grid().rotatingObject, c.rotatingAfter);
    EXPECT_EQ(board.grid().gameEnd, c.gameEndAfter);
  }
}

// Holding Q logs, for cell 7, how many of its right, left and lower neighbours share its colour,
// reading the cells as a grid five wide: cell 7 is then (2, 1) with 8 right, 6 left, 12 below
// and 2 above (never counted), where on the board 8 starts the next row and 15 is below.
TEST(BurnDebugCount, HoldingQLogsCellSevensCountOnAFiveWideGrid) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    std::string logged;
  };
  // Read five wide, the first board has colour 0 in cells 8, 6 and 12, which gives 3. Read eight
  // wide, only cell 6 would match and the log would say 1. The second board moves one match from
  // cell 12 to cell 2, above, and the count drops to 2.
  const Case cases[] = {
      {"right, left and below",
       {"-- -- -- -- -- -- 0v 0v",  //
        "0v -- -- -- 0v -- -- --",  //
        "-- -- -- -- -- -- -- --"},
       "3"},
      {"above does not count",
       {"-- -- 0v -- -- -- 0v 0v",  //
        "0v -- -- -- -- -- -- --",  //
        "-- -- -- -- -- -- -- --"},
       "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestBoard g(c.rows, {.otoControl = false});
    g.start();
    ASSERT_NE(g.activeAt(15)->colorNumber, 0) << "below cell 7 on the board: another colour";
    // Taken after the start, so lines logged while the level was set up are not compared.
    const std::size_t from = g.log.size();
    g.key(eng::Key::Q);
    EXPECT_EQ(g.logSince(from), std::vector<std::string>{c.logged});
    g.frames(1);
    EXPECT_EQ(g.log.size(), from + 1) << "only while the key is held";
  }
}

}  // namespace
}  // namespace mf::test
