// The refill on a hand-built board: the gravity pass, the new matches and their staggered
// drops, the landings that re-arm the burn scan, the turn draw and the guard on scene values.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "support/test_board.h"

namespace mf::test {
namespace {

// Held boards stepped by 0.01 s, the refill's own time grid.
const BoardOptions kRefill{.held = true, .step = 0.01};

// Frames of 0.01 s until cell g has a settled match; the elapsed time, or -1 after `limit` s.
double landingTime(TestBoard& b, int g, double limit = 2) {
  double t = 0;
  while (!b.cell(g).activeMatch && t < limit) {
    b.frames(1);
    t += 0.01;
  }
  return b.cell(g).activeMatch ? t : -1;
}

TEST(GetRotation, CommonPairThreeTimesInFourAndDrawsInOrder) {
  TestBoard b(uniformBoard(2, ".."), kRefill);
  b.grid().rotationList = {0, 90, 180, 270};
  std::map<float, int> seen;
  constexpr int kRuns = 8000;
  for (int i = 0; i < kRuns; ++i) {
    const auto before = b.s.random.draws();
    const float a = b.grid().GetRotation(i % 2 ? &b.cell(0) : nullptr);
    const auto used = b.s.random.draws() - before;
    // The common pair is drawn first even when a rare entry is returned.
    EXPECT_EQ(used, a == 0 || a == 90 ? 2u : 3u) << "angle " << a;
    ++seen[a];
  }
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_NEAR(seen[0] + seen[90], kRuns * 0.75, kRuns * 0.03);
  EXPECT_NEAR(seen[0], seen[90], kRuns * 0.05);
  EXPECT_NEAR(seen[180], seen[270], kRuns * 0.04);
}

TEST(GetRotation, TheCellMakesNoDifference) {
  const BoardOptions seven{.seed = 7, .held = true, .step = 0.01};
  TestBoard a(uniformBoard(2, ".."), seven), b(uniformBoard(2, ".."), seven);
  for (int i = 0; i < 50; ++i)
    EXPECT_EQ(a.grid().GetRotation(&a.cell(i % 16)), b.grid().GetRotation(nullptr));
}

TEST(PositionControl, WithoutTemplateOrFourRotationsItLogsAndLeavesTheBoard) {
  struct Row {
    const char* name;
    bool dropTemplate;
    std::vector<float> rotations;
  };
  for (const Row& r :
       {Row{"no template", true, {0, 90, 180, 270}}, Row{"three rotations", false, {0, 90, 180}},
        Row{"no rotations", false, {}}}) {
    TestBoard b({"0h 1h 2h 0h 1h 2h 0h 1h",  //
                 "2h .. 1h 2h 0h 1h 2h 0h"},
                kRefill);
    if (r.dropTemplate) b.grid().matchObjectList.clear();
    b.grid().rotationList = r.rotations;
    b.grid().burnControlActive = true;
    const std::size_t lines = b.log.size();
    const std::size_t matches = b.grid().sceneMatchList.size();
    b.grid().PositionControl();
    b.frames(60);
    EXPECT_EQ(b.log.size(), lines + 1) << r.name;
    EXPECT_EQ(b.grid().sceneMatchList.size(), matches) << r.name;
    EXPECT_FALSE(b.cell(9).isFull) << r.name;
    EXPECT_EQ(b.cell(1).match->gridNumber, 1) << r.name << ": nothing fell";
    EXPECT_EQ(b.world().activeTweenCount(), 0) << r.name;
  }
}

TEST(PositionControl, FullBoardMovesNothingAndReArmsTheScanAtOnce) {
  TestBoard b({"0h 1h 2h 0h 1h 2h 0h 1h",  //
               "2h 0h 1h 2h 0h 1h 2h 0h",  //
               "1h 2h 0h 1h 2h 0h 1h 2h"},
              kRefill);
  b.grid().burnControlActive = false;
  b.grid().activeDownCount = 4;
  const std::size_t matches = b.grid().sceneMatchList.size();
  b.grid().PositionControl();
  EXPECT_TRUE(b.grid().burnControlActive);
  EXPECT_EQ(b.grid().activeDownCount, 0);
  EXPECT_EQ(b.grid().sceneMatchList.size(), matches);
  EXPECT_EQ(b.world().activeTweenCount(), 0);
}

// Column 2 of a five-row board: cells 2, 10, 18, 26, 34. The bottom three burnt.
TEST(PositionControl, ColumnWithThreeBurntFallsThreeRowsAndFillsTheTopLowestFirst) {
  TestBoard b({"0h 1h 2h 0h 1h 2h 0h 1h",  //
               "2h 0h 1h 2h 0h 1h 2h 0h",  //
               "1h 2h .. 1h 2h 0h 1h 2h",  //
               "0h 1h .. 0h 1h 2h 0h 1h",  //
               "2h 0h .. 2h 0h 1h 2h 0h"},
              kRefill);
  Match* top = b.cell(2).match.get();
  Match* second = b.cell(10).match.get();
  b.frames(1);  // the matches start
  const std::size_t before = b.grid().sceneMatchList.size();

  b.grid().PositionControl();
  // The pass restarts from the first match after every one-row move, so the lower match takes
  // the lowest cell. Both are settled in their new cells at once; only the pictures move.
  EXPECT_EQ(b.cell(34).activeMatch.get(), second);
  EXPECT_EQ(b.cell(26).activeMatch.get(), top);
  EXPECT_EQ(b.cell(34).match.get(), second);
  EXPECT_EQ(b.cell(26).match.get(), top);
  EXPECT_EQ(second->gridNumber, 34);
  EXPECT_EQ(top->gridNumber, 26);
  // Three one-row moves for each fallen match and one drop for each new match.
  EXPECT_EQ(b.world().activeTweenCount(), 2 * 3 + 3);

  // New matches: appended in the order 18, 10, 2, each taking its cell at once, settling later.
  ASSERT_EQ(b.grid().sceneMatchList.size(), before + 3);
  const int order[] = {18, 10, 2};
  for (int k = 0; k < 3; ++k) {
    Match* m = b.grid().sceneMatchList[before + static_cast<std::size_t>(k)].get();
    GridBox& c = b.cell(order[k]);
    EXPECT_EQ(m->gridNumber, order[k]);
    EXPECT_TRUE(c.isFull);
    EXPECT_EQ(c.match.get(), m);
    EXPECT_FALSE(c.activeMatch);
    EXPECT_FALSE(m->clickOn);
    EXPECT_EQ(m->object().position().z, 20) << "spawned on the line z = 20";
    EXPECT_EQ(m->object().position().x, b.cell(order[k]).object().position().x);
  }
  EXPECT_EQ(b.grid().activeDownCount, 3);
  EXPECT_TRUE(b.grid().burnControlActive) << "re-armed while the new matches drop";

  b.frames(11);  // 0.11 s: every fall is over
  EXPECT_TRUE(eng::approxEqual(top->object().position(), b.cell(26).object().position()));
  EXPECT_TRUE(eng::approxEqual(second->object().position(), b.cell(34).object().position()));
  EXPECT_EQ(b.world().activeTweenCount(), 3);

  // The lowest starts first; each lands after its start delay (0, 0.05, 0.1 s) plus 0.025 s
  // per unit of its drop from z = 20.
  std::map<int, double> landed;
  for (double t = 0.11; t < 1 && landed.size() < 3; t += 0.01) {
    b.frames(1);
    for (int g : order)
      if (b.cell(g).activeMatch && !landed.count(g)) landed[g] = t + 0.01;
  }
  ASSERT_EQ(landed.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    const int g = order[k];
    const double expected = 0.05 * k + 0.025 * (20 - b.cell(g).object().position().z);
    EXPECT_NEAR(landed[g], expected + 0.005, 0.011) << "cell " << g;
    Match* m = b.cell(g).activeMatch.get();
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->clickOn);
    EXPECT_TRUE(eng::approxEqual(m->object().position(), b.cell(g).object().position()));
  }
  EXPECT_EQ(b.grid().activeDownCount, 0);
}

// Two rows: top-row cells 5 and 6 empty (z = 1.2, an 18.8-unit drop).
TEST(PositionControl, TopRowPairDropsHigherNumberFirstThenTheOtherLater) {
  TestBoard b({"0h 1h 2h 0h 1h .. .. 1h",  //
               "2h 0h 1h 2h 0h 1h 2h 0h"},
              kRefill);
  b.grid().PositionControl();
  const float drop = 0.025f * (20 - 1.2f);
  double t6 = landingTime(b, 6);
  EXPECT_GE(t6, drop - 0.005);
  EXPECT_LE(t6, drop + 0.015);
  EXPECT_FALSE(b.cell(5).activeMatch);
  double t5 = t6 + landingTime(b, 5);
  EXPECT_GE(t5, drop + 0.05 - 0.005);
  EXPECT_LE(t5, drop + 0.05 + 0.015);
}

TEST(PositionControl, DropFromTwentyToTwelveTakesPointTwoSecondsAfterItsDelay) {
  struct Row {
    const char* name;
    std::vector<int> empty;  // cell 1, moved to z = 12, is the last entry
    double delay;
  };
  for (const Row& r : {Row{"alone", {1}, 0.0}, Row{"third of a refill", {7, 6, 1}, 0.1}}) {
    TestBoard b({"0h 1h 2h 0h 1h 2h 0h 1h",  //
                 "2h 0h 1h 2h 0h 1h 2h 0h"},
                kRefill);
    for (int g : r.empty) b.remove(g);
    eng::Object& cell = b.cell(1).object();
    cell.localPosition = {cell.localPosition.get().x, cell.localPosition.get().y, 12};
    b.grid().PositionControl();
    double t = landingTime(b, 1);
    EXPECT_GE(t, 0.2 + r.delay - 0.005) << r.name;
    EXPECT_LE(t, 0.2 + r.delay + 0.015) << r.name;
    ASSERT_TRUE(b.cell(1).activeMatch) << r.name;
    EXPECT_EQ(b.cell(1).activeMatch->object().position().z, 12) << r.name;
  }
}

TEST(PositionControl, BurningMatchHoldsItsCell) {
  TestBoard b({"0h 1h 2h 0h 1h 2h 0h 1h",  //
               "2h 0h 1h 2h 0h 1h 2h 0h",  //
               "1h 2h 0h 1h 2h 0h 1h 2h"},
              kRefill);
  // Cell 17 burns: still taken and assigned, no longer settled nor in sceneMatchList.
  Match* burning = b.cell(17).match.get();
  b.cell(17).activeMatch = nullptr;
  std::erase_if(b.grid().sceneMatchList,
                [&](const eng::Ref<Match>& m) { return m.get() == burning; });
  Match* above = b.cell(9).match.get();
  Match* topMatch = b.cell(1).match.get();
  const std::size_t matches = b.grid().sceneMatchList.size();
  b.grid().PositionControl();
  EXPECT_EQ(above->gridNumber, 9);
  EXPECT_EQ(b.cell(9).activeMatch.get(), above);
  EXPECT_EQ(b.cell(17).match.get(), burning);
  EXPECT_EQ(b.grid().sceneMatchList.size(), matches) << "no new match for a held cell";
  EXPECT_TRUE(b.grid().burnControlActive);

  // Once it has burnt out, the next refill lets the column fall into it.
  b.remove(17);
  b.grid().PositionControl();
  EXPECT_EQ(above->gridNumber, 17);
  EXPECT_EQ(topMatch->gridNumber, 9);
  ASSERT_TRUE(b.cell(1).match);
  EXPECT_NE(b.cell(1).match.get(), topMatch) << "a new match took the top cell";
}

TEST(EndDown, LastLandingReArmsAScanThatABurnCleared) {
  TestBoard b({"0h 1h 2h 0h .. .. 0h 1h",  //
               "2h 0h 1h 2h 0h 1h 2h 0h"},
              kRefill);
  b.grid().PositionControl();
  EXPECT_EQ(b.grid().activeDownCount, 2);
  b.grid().burnControlActive = false;  // a burn started while they drop
  landingTime(b, 5);
  EXPECT_EQ(b.grid().activeDownCount, 1);
  EXPECT_FALSE(b.grid().burnControlActive);
  landingTime(b, 4);
  EXPECT_EQ(b.grid().activeDownCount, 0);
  EXPECT_TRUE(b.grid().burnControlActive);
}

TEST(AddNewMatch, ColoursEachNewMatchWithItsMaterialsAndATurnOfAQuarter) {
  TestBoard b({".. .. 2h 0h 1h 2h 0h 1h",  //
               ".. .. 1h 2h 0h 1h 2h 0h",  //
               ".. .. 0h 1h 2h 0h 1h 2h"},
              {.seed = 11, .held = true, .step = 0.01});
  const std::size_t before = b.grid().sceneMatchList.size();
  b.grid().PositionControl();
  ASSERT_EQ(b.grid().sceneMatchList.size(), before + 6);
  for (std::size_t k = before; k < b.grid().sceneMatchList.size(); ++k) {
    Match* m = b.grid().sceneMatchList[k].get();
    EXPECT_TRUE(b.grid().ControlColorList(m->colorNumber)) << "colour " << m->colorNumber;
    const float y = m->object().localEuler.get().y;
    EXPECT_TRUE(y == 0 || y == 90 || y == 180 || y == 270) << y;
  }
  for (const std::string& line : b.log) EXPECT_NE(line, "  !!!!!! PROBLEM");
}

// Every draw of one refill in its order: the turn (common pair, then the rare chance) before
// the colour, the neighbour shuffle, the draw between the two colours below even when it does
// not decide, then the pattern's own draws. Moving one draw changes every later game.
TEST(AddNewMatch, DrawsInAFixedOrder) {
  TestBoard b({"0h 1h 2h 0h 1h 2h 0h 1h",  //
               "2h .. 1h 2h 0h 1h 2h 0h",  //
               "1h 2h 0h 1h 2h 0h 1h 2h"},
              {.seed = 11, .held = true, .step = 0.01});
  std::vector<eng::Random::Draw> log;
  b.s.random.recordDraws(&log);
  b.grid().PositionControl();  // the match of cell 1 falls to 9; a new one drops into cell 1
  b.s.random.recordDraws(nullptr);
  ASSERT_EQ(b.cell(9).match->colorNumber, 1) << "the fixture: colour 1 stands below cell 1";
  EXPECT_EQ(log, (std::vector<eng::Random::Draw>{
                     {0, 2, 1},     // GetRotation: the common pair
                     {0, 100, 79},  // GetRotation: above 24, the common pair is kept
                     {0, 3, 0},     // GetMat: shuffling the three neighbour colours
                     {1, 3, 2},
                     {0, 2, 1},  // ChooseColor: s, drawn although colour 1 below decides alone
                     {1, 3, 2},  // CheckColor: the pattern's random quarter turn
                 }));
}

}  // namespace
}  // namespace mf::test

namespace mf::test {
namespace {

// A second refill while a new match of the first is still on its way: the gravity pass moves it
// on, it lands at once in the cell it falls to, and its old drop no longer pulls it back up.
TEST(PositionControl, FallTakesOverADropStillUnderWay) {
  TestBoard b({".. .. 2h 0h 1h 2h 0h 1h",  //
               "2h 0h 1h 2h 0h 1h 2h 0h",  //
               "1h 2h 0h 1h 2h 0h 1h 2h"},
              kRefill);
  b.grid().PositionControl();  // new matches for 1, then 0 (0.05 s later)
  Match* late = b.cell(0).match.get();
  ASSERT_TRUE(late);
  b.frames(2);
  b.remove(8);  // the match below it burns out before it has even started to drop
  b.grid().PositionControl();
  EXPECT_EQ(late->gridNumber, 8);
  EXPECT_EQ(b.cell(8).activeMatch.get(), late);
  EXPECT_TRUE(late->clickOn) << "settled where it fell";
  b.frames(200);
  for (int g = 0; g < 24; ++g) {
    GridBox& c = b.cell(g);
    ASSERT_TRUE(c.match) << "cell " << g;
    EXPECT_EQ(c.activeMatch.get(), c.match.get()) << "cell " << g;
    const eng::Vec3 p = c.match->object().position();
    EXPECT_TRUE(
        eng::approxEqual(p, {b.cell(g).object().position().x, 0, b.cell(g).object().position().z}))
        << "cell " << g;
  }
  EXPECT_TRUE(b.grid().burnControlActive);
}

}  // namespace
}  // namespace mf::test
