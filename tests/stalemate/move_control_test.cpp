// The move check: the move test's slots, bounds and exception, the check's early ends, its
// frame-counted timer and the full-board test, on small hand-built boards.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "board/grid_controller.h"
#include "pieces/match.h"
#include "stalemate/stalemate.h"
#include "support/test_board.h"

namespace mf {
namespace {

// A board of `rows` rows of eight in a hand-built world that never steps: cells named
// "Grid_<g>" with the neighbour slots of the board, each holding a matchstick. The background
// colours (row + column) mod 3 give no cell a same-coloured direct neighbour.
struct Board {
  explicit Board(int rows) : world(std::make_unique<eng::World>(services.services())) {
    const int n = rows * 8;
    gc = world->createObject("GridController")->addComponent<GridController>();
    for (int g = 0; g < n; ++g) {
      auto* cell = world->createObject("Grid_" + std::to_string(g))->addComponent<GridBox>();
      cell->gridNumber = g;
      gc->gridBoxList.push_back(cell);
    }
    for (int g = 0; g < n; ++g) {
      const int c = g % 8;
      auto at = [&](bool present, int k) -> eng::Ref<GridBox> {
        return present ? gc->gridBoxList[static_cast<std::size_t>(k)] : nullptr;
      };
      GridBox& cell = box(g);
      cell.neighbourGridBox = {at(c != 7, g + 1),    at(g >= 8, g - 8),     at(c != 0, g - 1),
                               at(g + 8 < n, g + 8), at(c <= 5, g + 2),     at(g >= 16, g - 16),
                               at(c >= 2, g - 2),    at(g + 16 < n, g + 16)};
      auto* m = world->createObject("M_" + std::to_string(g))->addComponent<Match>();
      m->colorNumber = (g / 8 + c) % 3;
      m->gridNumber = g;
      cell.activeMatch = m;
      cell.match = m;
      cell.isFull = true;
    }
  }
  GridBox& box(int g) { return *gc->gridBoxList[static_cast<std::size_t>(g)]; }
  void colour(int g, int c) { box(g).activeMatch->colorNumber = c; }
  int lines(const std::string& s) const {
    const auto& l = world->logLines();
    return static_cast<int>(std::count(l.begin(), l.end(), s));
  }

  test::TestServices services;
  std::unique_ptr<eng::World> world;
  GridController* gc = nullptr;
};

struct MoveTestCase {
  const char* what;
  int cell;
  std::vector<int> sameColour;  // cells given the tested cell's colour
  int emptied;                  // a cell whose matchstick is taken out, or -1
  bool passes;
};

TEST(MoveTest, SlotsBoundsAndTheColumnPairException) {
  const MoveTestCase cases[] = {
      {"first row: slots 0 and 3 (slot 3 not counted)", 3, {4, 11}, -1, false},
      {"first row: slots 0 and 2", 3, {2, 4}, -1, true},
      {"last row: slots 1 and 2 (slot 2 not counted)", 19, {18, 11}, -1, false},
      {"last row: slots 0 and 1", 19, {20, 11}, -1, true},
      {"middle row: slots 0 and 2", 11, {10, 12}, -1, true},
      {"slots 1 and 3 with the right cell taken", 11, {3, 19}, -1, true},
      {"slots 1 and 3 with the right cell empty", 11, {3, 19}, 12, false},
      {"three slots with the right cell empty", 11, {3, 19, 10}, 12, true},
      {"one matching slot", 11, {12}, -1, false},
      {"a neighbour without a matchstick does not count", 11, {10, 12}, 12, false},
      {"the end of a row is not next to the next row", 7, {6, 8}, -1, false},
      {"last column: slots 1 and 3, next row's first cell taken", 15, {7, 23}, -1, true},
      {"slots two cells away do not count", 11, {13, 9}, -1, false},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.what);
    Board b(3);
    b.colour(tc.cell, 5);
    for (int g : tc.sameColour) b.colour(g, 5);
    if (tc.emptied >= 0) {
      b.box(tc.emptied).activeMatch.reset();
      b.box(tc.emptied).isFull = false;
    }
    EXPECT_EQ(b.gc->PassesMoveTest(tc.cell), tc.passes);
  }
}

TEST(MoveTest, NeighbourIsFullAndOrientationAreNotConsulted) {
  Board b(3);
  for (int g : {10, 11, 12}) b.colour(g, 5);
  b.box(12).isFull = false;  // e.g. a matchstick standing in a cell that is being refilled
  for (int g = 0; g < 24; ++g) b.box(g).activeMatch->object().localEuler = {0, 90, 0};
  EXPECT_TRUE(b.gc->PassesMoveTest(11));
}

TEST(MoveControl, LogsANeighbourOfThePassingCellAndDoesNotShuffle) {
  Board b(3);
  for (int g : {10, 11, 12}) b.colour(g, 5);
  b.gc->MoveControl();
  EXPECT_FALSE(b.gc->shuffle);
  ASSERT_FALSE(b.world->logLines().empty());
  EXPECT_EQ(b.world->logLines().back(), "Grid_12");  // slot 0 is the first matching slot
  EXPECT_EQ(b.lines("Yapilacak Hamle Kalmadi"), 0);
}

TEST(MoveControl, AnUnoccupiedCellEndsTheCheckQuietly) {
  Board b(3);
  b.box(5).activeMatch.reset();
  b.gc->MoveControl();
  EXPECT_FALSE(b.gc->shuffle);
  EXPECT_TRUE(b.world->logLines().empty());

  // isFull alone also counts as unoccupied.
  Board c(3);
  c.box(20).isFull = false;
  c.gc->MoveControl();
  EXPECT_FALSE(c.gc->shuffle);
  EXPECT_TRUE(c.world->logLines().empty());
}

TEST(MoveControl, FullBoardWithoutAMoveRaisesShuffleAndLogs) {
  Board b(2);
  b.gc->MoveControl();
  EXPECT_TRUE(b.gc->shuffle);
  EXPECT_EQ(b.lines("Yapilacak Hamle Kalmadi"), 1);
}

TEST(MoveControl, TimerRunsTheCheckOnEvery101stCall) {
  Board b(2);
  for (int i = 0; i < 100; ++i) b.gc->lateUpdate();
  EXPECT_FALSE(b.gc->shuffle);
  const float& timer = Stalemate::Of(*b.gc).timer;
  EXPECT_GT(timer, 0.99f);
  EXPECT_LT(timer, 1.0f);
  b.gc->lateUpdate();
  EXPECT_TRUE(b.gc->shuffle);
  EXPECT_EQ(timer, 0.0f);
  EXPECT_EQ(b.lines("Yapilacak Hamle Kalmadi"), 1);
}

TEST(GridFullControl, FalseAtTheFirstUnoccupiedCell) {
  Board full(2);
  EXPECT_TRUE(full.gc->GridFullControl());
  Board noMatch(2);
  noMatch.box(15).activeMatch.reset();
  EXPECT_FALSE(noMatch.gc->GridFullControl());
  Board notFull(2);
  notFull.box(0).isFull = false;
  EXPECT_FALSE(notFull.gc->GridFullControl());
}

}  // namespace
}  // namespace mf
