// The refill on a hand-built board: the gravity pass, the new matches and their staggered
// drops, the landings that re-arm the burn scan, the turn draw and the guard on scene values.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "refill/hand_board.h"

namespace mf::test {
namespace {

// Frames of 0.01 s until cell g has a settled match; the elapsed time, or -1 after `limit` s.
double landingTime(HandBoard& b, int g, double limit = 2) {
  double t = 0;
  while (!b.cell(g).activeMatch && t < limit) {
    b.frames(1);
    t += 0.01;
  }
  return b.cell(g).activeMatch ? t : -1;
}

TEST(GetRotation, CommonPairThreeTimesInFourAndDrawsInOrder) {
  HandBoard b(2);
  b.gc->rotationList = {0, 90, 180, 270};
  std::map<float, int> seen;
  constexpr int kRuns = 8000;
  for (int i = 0; i < kRuns; ++i) {
    const auto before = b.random.draws();
    const float a = b.gc->GetRotation(i % 2 ? &b.cell(0) : nullptr);
    const auto used = b.random.draws() - before;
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
  HandBoard a(2, 7), b(2, 7);
  for (int i = 0; i < 50; ++i)
    EXPECT_EQ(a.gc->GetRotation(&a.cell(i % 16)), b.gc->GetRotation(nullptr));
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
    HandBoard b(2);
    b.fill();
    b.burnOut(9);
    if (r.dropTemplate) b.gc->matchObjectList.clear();
    b.gc->rotationList = r.rotations;
    b.gc->burnControlActive = true;
    const std::size_t lines = b.world->logLines().size();
    const std::size_t matches = b.gc->sceneMatchList.size();
    b.gc->PositionControl();
    b.frames(60);
    EXPECT_EQ(b.world->logLines().size(), lines + 1) << r.name;
    EXPECT_EQ(b.gc->sceneMatchList.size(), matches) << r.name;
    EXPECT_FALSE(b.cell(9).isFull) << r.name;
    EXPECT_EQ(b.cell(1).match->gridNumber, 1) << r.name << ": nothing fell";
    EXPECT_EQ(b.world->activeTweenCount(), 0) << r.name;
  }
}

TEST(PositionControl, FullBoardMovesNothingAndReArmsTheScanAtOnce) {
  HandBoard b(3);
  b.fill();
  b.gc->burnControlActive = false;
  b.gc->activeDownCount = 4;
  const std::size_t matches = b.gc->sceneMatchList.size();
  b.gc->PositionControl();
  EXPECT_TRUE(b.gc->burnControlActive);
  EXPECT_EQ(b.gc->activeDownCount, 0);
  EXPECT_EQ(b.gc->sceneMatchList.size(), matches);
  EXPECT_EQ(b.world->activeTweenCount(), 0);
}

// Column 2 of a five-row board: cells 2, 10, 18, 26, 34. The bottom three burnt.
TEST(PositionControl, ColumnWithThreeBurntFallsThreeRowsAndFillsTheTopLowestFirst) {
  HandBoard b(5);
  b.fill();
  Match* top = b.cell(2).match.get();
  Match* second = b.cell(10).match.get();
  for (int g : {18, 26, 34}) b.burnOut(g);
  b.frames(1);  // the burnt matches are freed
  const std::size_t before = b.gc->sceneMatchList.size();

  b.gc->PositionControl();
  // The pass restarts from the first match after every one-row move, so the lower match takes
  // the lowest cell. Both are settled in their new cells at once; only the pictures move.
  EXPECT_EQ(b.cell(34).activeMatch.get(), second);
  EXPECT_EQ(b.cell(26).activeMatch.get(), top);
  EXPECT_EQ(b.cell(34).match.get(), second);
  EXPECT_EQ(b.cell(26).match.get(), top);
  EXPECT_EQ(second->gridNumber, 34);
  EXPECT_EQ(top->gridNumber, 26);
  // Three one-row moves for each fallen match and one drop for each new match.
  EXPECT_EQ(b.world->activeTweenCount(), 2 * 3 + 3);

  // New matches: appended in the order 18, 10, 2, each taking its cell at once, settling later.
  ASSERT_EQ(b.gc->sceneMatchList.size(), before + 3);
  const int order[] = {18, 10, 2};
  for (int k = 0; k < 3; ++k) {
    Match* m = b.gc->sceneMatchList[before + static_cast<std::size_t>(k)].get();
    GridBox& c = b.cell(order[k]);
    EXPECT_EQ(m->gridNumber, order[k]);
    EXPECT_TRUE(c.isFull);
    EXPECT_EQ(c.match.get(), m);
    EXPECT_FALSE(c.activeMatch);
    EXPECT_FALSE(m->clickOn);
    EXPECT_EQ(m->object().position().z, 20) << "spawned on the line z = 20";
    EXPECT_EQ(m->object().position().x, b.cellPos(order[k]).x);
  }
  EXPECT_EQ(b.gc->activeDownCount, 3);
  EXPECT_TRUE(b.gc->burnControlActive) << "re-armed while the new matches drop";

  b.frames(11);  // 0.11 s: every fall is over
  EXPECT_TRUE(eng::approxEqual(top->object().position(), b.cellPos(26)));
  EXPECT_TRUE(eng::approxEqual(second->object().position(), b.cellPos(34)));
  EXPECT_EQ(b.world->activeTweenCount(), 3);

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
    const double expected = 0.05 * k + 0.025 * (20 - b.cellPos(g).z);
    EXPECT_NEAR(landed[g], expected + 0.005, 0.011) << "cell " << g;
    Match* m = b.cell(g).activeMatch.get();
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->clickOn);
    EXPECT_TRUE(eng::approxEqual(m->object().position(), b.cellPos(g)));
  }
  EXPECT_EQ(b.gc->activeDownCount, 0);
}

// Two rows: top-row cells 5 and 6 empty (z = 1.2, an 18.8-unit drop).
TEST(PositionControl, TopRowPairDropsHigherNumberFirstThenTheOtherLater) {
  HandBoard b(2);
  b.fill();
  b.burnOut(5);
  b.burnOut(6);
  b.gc->PositionControl();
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
    HandBoard b(2);
    b.fill();
    for (int g : r.empty) b.burnOut(g);
    eng::Object& cell = b.cell(1).object();
    cell.localPosition = {cell.localPosition.get().x, cell.localPosition.get().y, 12};
    b.gc->PositionControl();
    double t = landingTime(b, 1);
    EXPECT_GE(t, 0.2 + r.delay - 0.005) << r.name;
    EXPECT_LE(t, 0.2 + r.delay + 0.015) << r.name;
    ASSERT_TRUE(b.cell(1).activeMatch) << r.name;
    EXPECT_EQ(b.cell(1).activeMatch->object().position().z, 12) << r.name;
  }
}

TEST(PositionControl, BurningMatchHoldsItsCell) {
  HandBoard b(3);
  b.fill();
  // Cell 17 burns: still taken and assigned, no longer settled nor in sceneMatchList.
  Match* burning = b.cell(17).match.get();
  b.cell(17).activeMatch = nullptr;
  std::erase_if(b.gc->sceneMatchList, [&](const eng::Ref<Match>& m) { return m.get() == burning; });
  Match* above = b.cell(9).match.get();
  Match* topMatch = b.cell(1).match.get();
  const std::size_t matches = b.gc->sceneMatchList.size();
  b.gc->PositionControl();
  EXPECT_EQ(above->gridNumber, 9);
  EXPECT_EQ(b.cell(9).activeMatch.get(), above);
  EXPECT_EQ(b.cell(17).match.get(), burning);
  EXPECT_EQ(b.gc->sceneMatchList.size(), matches) << "no new match for a held cell";
  EXPECT_TRUE(b.gc->burnControlActive);

  // Once it has burnt out, the next refill lets the column fall into it.
  b.burnOut(17);
  b.gc->PositionControl();
  EXPECT_EQ(above->gridNumber, 17);
  EXPECT_EQ(topMatch->gridNumber, 9);
  ASSERT_TRUE(b.cell(1).match);
  EXPECT_NE(b.cell(1).match.get(), topMatch) << "a new match took the top cell";
}

TEST(EndDown, LastLandingReArmsAScanThatABurnCleared) {
  HandBoard b(2);
  b.fill();
  b.burnOut(4);
  b.burnOut(5);
  b.gc->PositionControl();
  EXPECT_EQ(b.gc->activeDownCount, 2);
  b.gc->burnControlActive = false;  // a burn started while they drop
  landingTime(b, 5);
  EXPECT_EQ(b.gc->activeDownCount, 1);
  EXPECT_FALSE(b.gc->burnControlActive);
  landingTime(b, 4);
  EXPECT_EQ(b.gc->activeDownCount, 0);
  EXPECT_TRUE(b.gc->burnControlActive);
}

TEST(AddNewMatch, ColoursEachNewMatchWithItsMaterialsAndATurnOfAQuarter) {
  HandBoard b(3, 11);
  b.fill();
  for (int g : {0, 1, 8, 9, 16, 17}) b.burnOut(g);
  const std::size_t before = b.gc->sceneMatchList.size();
  b.gc->PositionControl();
  ASSERT_EQ(b.gc->sceneMatchList.size(), before + 6);
  for (std::size_t k = before; k < b.gc->sceneMatchList.size(); ++k) {
    Match* m = b.gc->sceneMatchList[k].get();
    EXPECT_TRUE(b.gc->ControlColorList(m->colorNumber)) << "colour " << m->colorNumber;
    const float y = m->object().localEuler.get().y;
    EXPECT_TRUE(y == 0 || y == 90 || y == 180 || y == 270) << y;
  }
  for (const std::string& line : b.world->logLines()) EXPECT_NE(line, "  !!!!!! PROBLEM");
}

// Every draw of one refill in its order: the turn (common pair, then the rare chance) before
// the colour, the neighbour shuffle, the draw between the two colours below even when it does
// not decide, then the pattern's own draws. Moving one draw changes every later game.
TEST(AddNewMatch, DrawsInAFixedOrder) {
  HandBoard b(3, 11);
  b.fill();
  b.burnOut(9);
  std::vector<eng::Random::Draw> log;
  b.random.recordDraws(&log);
  b.gc->PositionControl();  // the match of cell 1 falls to 9; a new one drops into cell 1
  b.random.recordDraws(nullptr);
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
  HandBoard b(3);
  b.fill();
  b.burnOut(0);
  b.burnOut(1);
  b.gc->PositionControl();  // new matches for 1, then 0 (0.05 s later)
  Match* late = b.cell(0).match.get();
  ASSERT_TRUE(late);
  b.frames(2);
  b.burnOut(8);  // the match below it burns out before it has even started to drop
  b.gc->PositionControl();
  EXPECT_EQ(late->gridNumber, 8);
  EXPECT_EQ(b.cell(8).activeMatch.get(), late);
  EXPECT_TRUE(late->clickOn) << "settled where it fell";
  b.frames(200);
  for (int g = 0; g < 24; ++g) {
    GridBox& c = b.cell(g);
    ASSERT_TRUE(c.match) << "cell " << g;
    EXPECT_EQ(c.activeMatch.get(), c.match.get()) << "cell " << g;
    const eng::Vec3 p = c.match->object().position();
    EXPECT_TRUE(eng::approxEqual(p, {b.cellPos(g).x, 0, b.cellPos(g).z})) << "cell " << g;
  }
  EXPECT_TRUE(b.gc->burnControlActive);
}

}  // namespace
}  // namespace mf::test
