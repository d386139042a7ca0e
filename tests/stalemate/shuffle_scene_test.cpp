// The board shuffle in a running level: a full board without a move is shuffled at the 101st
// frame, the starting layout comes back, the player waits out the flight, and later shuffles
// still find one reserve matchstick per cell after reserve matchsticks have burnt.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/test_board.h"

namespace mf {
namespace {

// Colours (row + column) mod 3: no cell has a same-coloured direct neighbour. Mixed turns so
// that a restored layout is told apart from a merely recoloured one.
LevelFile noMoveLevel() {
  return test::makeLevel({"0h 1v 2H 0V 1h 2v 0H 1V",  //
                          "1v 2h 0V 1H 2v 0h 1V 2H",  //
                          "2H 0V 1h 2v 0H 1V 2h 0v"},
                         20, 3, {{0, 10}});
}

int countLines(eng::World& w, const std::string& s) {
  const auto& l = w.logLines();
  return static_cast<int>(std::count(l.begin(), l.end(), s));
}

// Every cell shows the level's starting matchstick: colour, turn, cell number, place.
void expectStartingLayout(test::TestBoard& g) {
  GridController& gc = g.grid();
  ASSERT_EQ(gc.gridBoxList.size(), gc.startMatchList.size());
  for (std::size_t a = 0; a < gc.gridBoxList.size(); ++a) {
    SCOPED_TRACE("cell " + std::to_string(a));
    GridBox& cell = *gc.gridBoxList[a];
    Match* m = cell.activeMatch.get();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(cell.isFull);
    EXPECT_EQ(cell.match.get(), m);
    EXPECT_TRUE(m->object().activeSelf());
    EXPECT_EQ(m->colorNumber, gc.startMatchList[a].colorNumber);
    EXPECT_EQ(m->YAngle(), gc.startMatchList[a].euler.y);
    EXPECT_EQ(m->gridNumber, static_cast<int>(a));
    EXPECT_TRUE(eng::approxEqual(m->object().position(), cell.object().position()));
  }
}

// A press held through a shuffle: the picked match is hidden and its cell holds another one,
// so the release turns nothing and spends no move.
TEST(ShuffleScene, AReleaseAfterTheShuffleLeavesTheRetiredMatchAlone) {
  test::TestBoard g(noMoveLevel());
  g.start();
  g.frames(99 - g.frameCount());
  Match* old = g.activeAt(5);
  const float angle = old->YAngle();
  g.press(5);  // frame 100: picked, held
  ASSERT_EQ(g.manager().mainMatch.get(), old);
  g.frames(1);  // frame 101: the shuffle hides it
  ASSERT_TRUE(g.grid().shuffle);
  g.seconds(0.5);
  ASSERT_FALSE(g.grid().shuffle);
  Match* shown = g.activeAt(5);
  ASSERT_NE(shown, old);
  g.release();
  g.seconds(0.5);
  EXPECT_EQ(g.grid().moveCount, 20);
  EXPECT_FALSE(old->rotating || old->controlOn || old->burn);
  EXPECT_EQ(old->YAngle(), angle);
  EXPECT_FALSE(old->object().activeSelf());
  EXPECT_EQ(g.activeAt(5), shown);
  EXPECT_FALSE(g.manager().isInvoking(Manager::kWinFailControlCall));
}

TEST(ShuffleScene, FullBoardWithoutAMoveIsShuffledAtFrame101AndRestoresTheStart) {
  test::TestBoard g(noMoveLevel());
  g.start();
  const float startAngle = g.activeAt(5)->YAngle();
  g.tap(5);
  g.frames(100 - g.frameCount());
  ASSERT_EQ(g.frameCount(), 100);
  EXPECT_NE(g.activeAt(5)->YAngle(), startAngle);  // the turn changed the layout
  EXPECT_FALSE(g.grid().shuffle);
  EXPECT_EQ(countLines(g.world(), "Yapilacak Hamle Kalmadi"), 0);
  const int moves = g.grid().moveCount;
  std::vector<Match*> before;
  for (int a = 0; a < 24; ++a) before.push_back(g.activeAt(a));

  g.frames(1);  // frame 101
  EXPECT_TRUE(g.grid().shuffle);
  EXPECT_EQ(countLines(g.world(), "Yapilacak Hamle Kalmadi"), 1);
  // The cells hold the reserve from the start of the flight; the old matchsticks are hidden.
  for (int a = 0; a < 24; ++a) {
    EXPECT_EQ(g.activeAt(a), g.stalemate().shuffles[static_cast<std::size_t>(a)].get());
    EXPECT_FALSE(before[static_cast<std::size_t>(a)]->object().activeSelf());
  }

  g.seconds(0.5);
  EXPECT_FALSE(g.grid().shuffle);
  expectStartingLayout(g);
  EXPECT_EQ(g.grid().moveCount, moves);
  EXPECT_EQ(g.grid().sceneMatchList.size(), 24u);
  // A fresh hidden reserve waits for the next shuffle.
  ASSERT_EQ(g.stalemate().shuffles2.size(), 24u);
  for (std::size_t a = 0; a < 24; ++a) {
    Match* r = g.stalemate().shuffles2[a].get();
    ASSERT_NE(r, nullptr);
    EXPECT_NE(r, g.stalemate().shuffles[a].get());
    EXPECT_FALSE(r->object().activeSelf());
    EXPECT_EQ(r->gridNumber, static_cast<int>(a));
  }
}

TEST(ShuffleScene, TapsAreIgnoredAndNothingBurnsDuringTheFlight) {
  test::TestBoard g(noMoveLevel());
  g.start();
  g.frames(101 - g.frameCount());
  ASSERT_TRUE(g.grid().shuffle);
  const int moves = g.grid().moveCount;
  g.tap(3);
  g.frames(3);
  EXPECT_EQ(g.grid().moveCount, moves);
  EXPECT_EQ(g.grid().activeBurnedCount, 0);
  g.seconds(0.5);
  EXPECT_FALSE(g.grid().shuffle);
  expectStartingLayout(g);  // cell 3 kept its starting turn
}

TEST(ShuffleScene, ABoardWithOneEmptyCellIsNeverShuffled) {
  test::TestBoard g(noMoveLevel());
  g.start();
  GridBox& hole = g.cell(20);
  g.world().destroy(&hole.activeMatch->object());
  hole.activeMatch.reset();
  hole.match.reset();
  hole.isFull = false;
  g.frames(101 * 3);
  EXPECT_FALSE(g.grid().shuffle);
  EXPECT_EQ(countLines(g.world(), "Yapilacak Hamle Kalmadi"), 0);
}

TEST(ShuffleScene, LaterShufflesAfterBurntReserveMatchsticksStillRestoreTheStart) {
  test::TestBoard g(noMoveLevel());
  g.start();
  g.frames(101 - g.frameCount());
  g.seconds(0.5);
  ASSERT_FALSE(g.grid().shuffle);
  // The first shuffle put the matchsticks of `shuffles` on the board; two of them burn and
  // are destroyed, as a burn removes them.
  for (int a : {2, 9}) {
    GridBox& cell = g.cell(a);
    ASSERT_EQ(cell.activeMatch.get(), g.stalemate().shuffles[static_cast<std::size_t>(a)].get());
    g.world().destroy(&cell.activeMatch->object());
    cell.activeMatch.reset();
    cell.match.reset();
    cell.isFull = false;
  }
  g.frames(1);
  ASSERT_FALSE(g.stalemate().shuffles[2]);

  // Second shuffle: its landing rebuilds the reserve while shuffles[2] and [9] are gone.
  g.grid().shuffle = true;
  g.grid().ShuffleScene();
  g.seconds(0.5);
  ASSERT_FALSE(g.grid().shuffle);
  expectStartingLayout(g);
  ASSERT_EQ(g.stalemate().shuffles2.size(), 24u);
  for (int a : {2, 9}) {
    Match* r = g.stalemate().shuffles2[static_cast<std::size_t>(a)].get();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->colorNumber, g.grid().startMatchList[static_cast<std::size_t>(a)].colorNumber);
    EXPECT_EQ(r->gridNumber, a);
    EXPECT_FALSE(r->object().activeSelf());
    EXPECT_TRUE(eng::approxEqual(r->object().position(), g.cell(a).object().position()));
  }

  // Third shuffle puts the rebuilt reserve on the board: still the starting layout.
  g.grid().shuffle = true;
  g.grid().ShuffleScene();
  g.seconds(0.5);
  expectStartingLayout(g);
}

TEST(ShuffleScene, StartingLayoutWithoutAMoveIsShuffledAtEveryDueCheck) {
  test::TestBoard g(noMoveLevel());
  g.start();
  g.frames(101 * 3 - g.frameCount());
  EXPECT_EQ(countLines(g.world(), "Yapilacak Hamle Kalmadi"), 3);
}

}  // namespace
}  // namespace mf
