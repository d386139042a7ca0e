// Taps and turns: picking, the quarter turn, move counting, the delayed fail check and the
// idle-hint counter.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/test_board.h"

namespace mf::test {
namespace {

// A quiet board with one colour-0 group in row 2 (a move for the move check, so no shuffle
// interrupts), no scan. Cells 1 to 6 of row 0 are fillers that never burn.
LevelFile tapLevel(int moves = 20) {
  LevelFile l = makeLevel({"-- -- -- -- -- -- -- --",  //
                           "-- -- -- -- -- -- -- --",  //
                           "0v 0h 0v -- -- -- -- --"},
                          moves, 3, {{0, 10}});
  l.otoControl = false;
  return l;
}

int failedEvents(const TestBoard& g) {
  return static_cast<int>(std::count_if(g.s.analytics.events.begin(), g.s.analytics.events.end(),
                                        [](const auto& e) { return e.event == "failed"; }));
}

TEST(ManagerTurn, ReleaseTurnsTheMatchAQuarterLinearlyInAFifthOfASecond) {
  TestBoard g(tapLevel());
  g.start();
  Match* m = g.activeAt(3);
  ASSERT_EQ(m->YAngle(), 90);
  g.press(3);
  EXPECT_EQ(g.manager().mainMatch.get(), m);
  EXPECT_FALSE(m->rotating) << "a press alone turns nothing";
  g.release();
  EXPECT_TRUE(m->rotating && m->controlOn && g.grid().rotatingObject);
  EXPECT_EQ(g.grid().moveCount, 19);
  EXPECT_EQ(g.grid().moveCountText->text, "19");
  EXPECT_TRUE(g.manager().isInvoking(Manager::kWinFailControlCall));
  g.frames(6);
  EXPECT_NEAR(m->YAngle(), 135, 0.01) << "halfway after half the time: linear";
  g.frames(6);
  EXPECT_EQ(m->YAngle(), 180) << "lands exactly";
  EXPECT_FALSE(m->rotating);
  EXPECT_FALSE(m->controlOn) << "no group: the match is free again";
  EXPECT_FALSE(g.grid().rotatingObject);
  EXPECT_EQ(g.manager().mainMatch.get(), m) << "the pick outlives the release";
}

TEST(ManagerTurn, ReleaseNeedsAPickedMatch) {
  {
    SCOPED_TRACE("release without any press");
    TestBoard g(tapLevel());
    g.start();
    g.release();
    EXPECT_EQ(g.grid().moveCount, 20);
  }
  {
    SCOPED_TRACE("a press beside the board empties the pick");
    TestBoard g(tapLevel());
    g.start();
    g.press(3);
    auto& in = g.world().input();
    in.pointer = {2, 2};  // the screen corner, no match under it
    in.pressed = true;
    g.frames(1);
    EXPECT_FALSE(g.manager().mainMatch);
    g.release();
    EXPECT_EQ(g.grid().moveCount, 20);
    EXPECT_FALSE(g.activeAt(3)->rotating);
  }
  {
    SCOPED_TRACE("the release may come anywhere after a press on a match");
    TestBoard g(tapLevel());
    g.start();
    g.press(3);
    g.world().input().pointer = {2, 2};
    g.release();
    EXPECT_TRUE(g.activeAt(3)->rotating);
  }
}

// The contact points poke a little past the picking box at both ends of a match; a press
// there must neither burn that match for free nor turn anything.
TEST(ManagerTurn, APressOnTheStripPastAMatchsEndReachesNoContactPoint) {
  TestBoard g(tapLevel());
  g.start();
  Match* m = g.activeAt(17);
  ASSERT_EQ(m->YAngle(), 0);  // horizontal: its ends point along x
  eng::Vec3 c = g.cell(17).object().position();
  eng::Vec3 s = g.world().mainCamera()->worldToScreenPoint({c.x + 1.17f, 0, c.z});
  auto& in = g.world().input();
  in.pointer = {s.x, s.y};
  in.pressed = true;
  in.held = true;
  g.frames(1);
  g.release();
  g.frames(5);
  EXPECT_FALSE(m->burn);
  EXPECT_EQ(g.grid().activeBurnedCount, 0);
  EXPECT_EQ(g.grid().moveCount, 20);
  EXPECT_FALSE(g.manager().mainMatch);
}

// While the picked match turns, burns or is locked, a release does nothing and the press
// of that same frame is skipped.
TEST(ManagerTurn, BusyPickIgnoresTheReleaseAndThatFramesPress) {
  struct Case {
    const char* name;
    void (*busy)(Match&);
  };
  const Case cases[] = {{"turning", [](Match& m) { m.rotating = true; }},
                        {"burning", [](Match& m) { m.burn = true; }},
                        {"locked", [](Match& m) { m.controlOn = true; }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestBoard g(tapLevel());
    g.start();
    Match* m = g.activeAt(3);
    g.press(3);
    c.busy(*m);
    auto& in = g.world().input();
    in.pointer = g.screenOf(5);
    in.pressed = true;
    in.released = true;
    g.frames(1);
    EXPECT_EQ(g.grid().moveCount, 20);
    EXPECT_EQ(g.manager().mainMatch.get(), m) << "the press on cell 5 was skipped";
    EXPECT_FALSE(g.grid().rotatingObject);
  }
}

TEST(ManagerTurn, SeveralMatchesTurnAtOnce) {
  TestBoard g(tapLevel());
  g.start();
  g.tap(3);
  g.tap(5);
  EXPECT_TRUE(g.activeAt(3)->rotating);
  EXPECT_TRUE(g.activeAt(5)->rotating);
  EXPECT_EQ(g.grid().moveCount, 18);
}

TEST(ManagerTurn, TapsPauseWhileShufflingWaitingOrDecided) {
  struct Case {
    const char* name;
    void (*set)(GridController&);
  };
  const Case cases[] = {{"shuffle", [](GridController& gc) { gc.shuffle = true; }},
                        {"waiting", [](GridController& gc) { gc.waiting = true; }},
                        {"gameEnd", [](GridController& gc) { gc.gameEnd = true; }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestBoard g(tapLevel());
    g.start();
    c.set(g.grid());
    g.tap(3);
    EXPECT_FALSE(g.activeAt(3)->rotating);
    EXPECT_EQ(g.grid().moveCount, 20);
  }
}

// With no moves left the player may still turn; every release postpones the check by 2 s.
TEST(ManagerFailCheck, ComesTwoSecondsAfterTheLatestRelease) {
  TestBoard g(tapLevel(1));
  g.start();
  g.tap(3);
  EXPECT_EQ(g.grid().moveCount, 0);
  g.frames(30);
  g.tap(5);  // half a second later, with no moves left
  EXPECT_EQ(g.grid().moveCount, 0);
  EXPECT_TRUE(g.activeAt(5)->rotating);
  g.frames(100);  // 2 s after the first release, under 2 s after the second
  EXPECT_FALSE(g.grid().gameEnd);
  g.frames(25);
  EXPECT_TRUE(g.grid().gameEnd);
  g.seconds(1.5);
  EXPECT_EQ(failedEvents(g), 1);
  EXPECT_TRUE(g.ui().failPanel->activeSelf());
}

TEST(ManagerFailCheck, MovesLeftKeepTheLevelGoing) {
  TestBoard g(tapLevel(2));
  g.start();
  g.tap(3);
  g.seconds(3);
  EXPECT_FALSE(g.grid().gameEnd);
  EXPECT_EQ(failedEvents(g), 0);
}

// The idle counter counts frames in 32-bit floats: with "HintTime" 10 the first hint comes
// after 1000 frames without a press on a match, then every 100 frames.
TEST(ManagerIdle, HintAfterAThousandFramesThenEveryHundred) {
  TestBoard g(tapLevel());
  g.start();
  std::vector<int> hints;
  float last = g.manager().timer;
  while (g.frameCount() < 1250) {
    g.frames(1);
    float now = g.manager().timer;
    if (now < last) hints.push_back(g.frameCount());
    last = now;
  }
  EXPECT_EQ(hints, (std::vector<int>{1000, 1100, 1200}));
  EXPECT_FLOAT_EQ(g.manager().tempTimer, 10);
}

// A served threshold outside (0, 1000] is ignored with one line and the default 10 holds.
TEST(ManagerIdle, HintTimeOutsideItsRangeKeepsTheDefault) {
  for (float served : {0.0f, -5.0f, 1e30f}) {
    TestBoard g(tapLevel());
    g.s.remote.setFloat("HintTime", served);
    g.start();
    EXPECT_FLOAT_EQ(g.manager().tempTimer, 10) << served;
    const auto& log = g.world().logLines();
    EXPECT_EQ(
        std::count_if(log.begin(), log.end(),
                      [](const std::string& l) { return l.rfind("HintTime ignored: ", 0) == 0; }),
        1)
        << served;
  }
}

TEST(ManagerIdle, OnlyAPressOnAMatchResetsTheCounter) {
  TestBoard g(tapLevel());
  g.s.remote.setFloat("HintTime", 3);
  g.start();
  EXPECT_FLOAT_EQ(g.manager().tempTimer, 3);
  g.frames(150);
  auto& in = g.world().input();
  in.pointer = {2, 2};
  in.pressed = true;
  g.frames(1);
  EXPECT_GT(g.manager().timer, 1.4f) << "a press beside the board keeps counting";
  g.press(3);
  EXPECT_FLOAT_EQ(g.manager().timer, 0);
}

TEST(ManagerDebugKey, UpArrowRunsTheRefill) {
  TestBoard g(tapLevel());
  g.start();
  // Empty a cell by hand; the refill drops a new match into it.
  Match* m = g.activeAt(2);
  g.cell(2).isFull = false;
  g.cell(2).activeMatch = nullptr;
  g.cell(2).match = nullptr;
  std::erase_if(g.grid().sceneMatchList, [&](const eng::Ref<Match>& r) { return r.get() == m; });
  g.world().destroy(&m->object());
  g.frames(1);
  g.key(eng::Key::Up);
  EXPECT_TRUE(g.cell(2).isFull);
}

}  // namespace
}  // namespace mf::test
