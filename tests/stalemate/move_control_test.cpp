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

// Held boards that never step: colours (row + column) mod 3 give no cell a same-coloured direct
// neighbour, so no cell offers a move until a test recolours some.
const std::vector<std::string> kTwoRows = {"0h 1h 2h 0h 1h 2h 0h 1h",  //
                                           "1h 2h 0h 1h 2h 0h 1h 2h"};
const std::vector<std::string> kThreeRows = {"0h 1h 2h 0h 1h 2h 0h 1h",  //
                                             "1h 2h 0h 1h 2h 0h 1h 2h",  //
                                             "2h 0h 1h 2h 0h 1h 2h 0h"};

void colour(test::TestBoard& b, int g, int c) {
  b.activeAt(g)->colorNumber = c;
}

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
    test::TestBoard b(kThreeRows, test::kHeld);
    colour(b, tc.cell, 5);
    for (int g : tc.sameColour) colour(b, g, 5);
    if (tc.emptied >= 0) {
      b.cell(tc.emptied).activeMatch.reset();
      b.cell(tc.emptied).isFull = false;
    }
    EXPECT_EQ(b.grid().PassesMoveTest(tc.cell), tc.passes);
  }
}

TEST(MoveTest, NeighbourIsFullAndOrientationAreNotConsulted) {
  test::TestBoard b(kThreeRows, test::kHeld);
  for (int g : {10, 11, 12}) colour(b, g, 5);
  b.cell(12).isFull = false;  // e.g. a matchstick standing in a cell that is being refilled
  for (int g = 0; g < 24; ++g) b.cell(g).activeMatch->object().localEuler = {0, 90, 0};
  EXPECT_TRUE(b.grid().PassesMoveTest(11));
}

TEST(MoveControl, LogsANeighbourOfThePassingCellAndDoesNotShuffle) {
  test::TestBoard b(kThreeRows, test::kHeld);
  for (int g : {10, 11, 12}) colour(b, g, 5);
  b.grid().MoveControl();
  EXPECT_FALSE(b.grid().shuffle);
  ASSERT_FALSE(b.log.empty());
  EXPECT_EQ(b.log.back(), "Grid_12");  // slot 0 is the first matching slot
  EXPECT_EQ(b.logCount("Yapilacak Hamle Kalmadi"), 0);
}

TEST(MoveControl, AnUnoccupiedCellEndsTheCheckQuietly) {
  test::TestBoard b(kThreeRows, test::kHeld);
  b.cell(5).activeMatch.reset();
  b.grid().MoveControl();
  EXPECT_FALSE(b.grid().shuffle);
  EXPECT_TRUE(b.log.empty());

  // isFull alone also counts as unoccupied.
  test::TestBoard c(kThreeRows, test::kHeld);
  c.cell(20).isFull = false;
  c.grid().MoveControl();
  EXPECT_FALSE(c.grid().shuffle);
  EXPECT_TRUE(c.log.empty());
}

TEST(MoveControl, FullBoardWithoutAMoveRaisesShuffleAndLogs) {
  test::TestBoard b(kTwoRows, test::kHeld);
  b.grid().MoveControl();
  EXPECT_TRUE(b.grid().shuffle);
  EXPECT_EQ(b.logCount("Yapilacak Hamle Kalmadi"), 1);
}

TEST(MoveControl, TimerRunsTheCheckOnEvery101stCall) {
  test::TestBoard b(kTwoRows, test::kHeld);
  for (int i = 0; i < 100; ++i) b.grid().lateUpdate();
  EXPECT_FALSE(b.grid().shuffle);
  const float& timer = Stalemate::Of(b.grid()).timer;
  EXPECT_GT(timer, 0.99f);
  EXPECT_LT(timer, 1.0f);
  b.grid().lateUpdate();
  EXPECT_TRUE(b.grid().shuffle);
  EXPECT_EQ(timer, 0.0f);
  EXPECT_EQ(b.logCount("Yapilacak Hamle Kalmadi"), 1);
}

TEST(GridFullControl, FalseAtTheFirstUnoccupiedCell) {
  test::TestBoard full(kTwoRows, test::kHeld);
  EXPECT_TRUE(full.grid().GridFullControl());
  test::TestBoard noMatch(kTwoRows, test::kHeld);
  noMatch.cell(15).activeMatch.reset();
  EXPECT_FALSE(noMatch.grid().GridFullControl());
  test::TestBoard notFull(kTwoRows, test::kHeld);
  notFull.cell(0).isFull = false;
  EXPECT_FALSE(notFull.grid().GridFullControl());
}

}  // namespace
}  // namespace mf
