// The hint pulse in a running level: the lowest passing cell and its same-coloured direct
// neighbours shift to the hint colour and back, all to the hinted cell's floor entry.
#include <gtest/gtest.h>

#include "support/test_board.h"

namespace mf {
namespace {

bool near(eng::Color a, eng::Color b) {
  return std::fabs(a.r - b.r) < 1e-3f && std::fabs(a.g - b.g) < 1e-3f &&
         std::fabs(a.b - b.b) < 1e-3f && std::fabs(a.a - b.a) < 1e-3f;
}

// Background colours (row + column) mod 3 pass nowhere. Cells 8, 9, 10 carry colour 3 (cell 9
// passes on slots 0 and 2), cells 19, 20, 21 colour 4 (cell 20 passes later in cell order).
// No automatic burn scan, so the board stays as laid out.
LevelFile hintLevel() {
  LevelFile l = test::makeLevel({"0h 1v 2H 0V 1h 2v 0H 1V",  //
                                 "3v 3h 3V 1H 2v 0h 1V 2H",  //
                                 "2H 0V 1h 4v 4H 4V 2h 0v"},
                                20, 5, {{0, 10}});
  l.otoControl = false;
  return l;
}

eng::Color floorColour(test::TestBoard& g, int cell) {
  return g.cell(cell).rend->material()->color;
}

TEST(ControlHint, PulsesTheLowestPassingCellAndItsNeighboursBackToItsOwnFloorEntry) {
  test::TestBoard g(hintLevel());
  g.start();
  // An unoccupied cell before the passing one is only skipped.
  g.cell(2).activeMatch.reset();
  g.cell(2).isFull = false;
  GridController& gc = g.grid();
  const eng::Color hint = g.stalemate().tempMat->color;
  const eng::Color own9 =
      g.stalemate().matOrijinals[9]->color;  // odd cell: the second floor material
  const eng::Color own10 = g.stalemate().matOrijinals[10]->color;
  ASSERT_FALSE(near(own9, own10));
  ASSERT_FALSE(near(hint, own9));
  std::vector<eng::Color> before;
  for (int c = 0; c < 24; ++c) before.push_back(floorColour(g, c));

  gc.ControlHint();
  g.seconds(1.0);
  for (int c : {8, 9, 10}) EXPECT_TRUE(near(floorColour(g, c), hint)) << "cell " << c;
  g.seconds(1.1);
  for (int c : {8, 9, 10}) EXPECT_TRUE(near(floorColour(g, c), own9)) << "cell " << c;
  // Other colours nearby and the later passing group are untouched; no matchstick recolours.
  for (int c : {1, 17, 19, 20, 21})
    EXPECT_TRUE(near(floorColour(g, c), before[static_cast<std::size_t>(c)])) << "cell " << c;
  EXPECT_EQ(g.activeAt(9)->colorNumber, 3);
}

TEST(ControlHint, FirstRowCellPassingOnItsRowAlsoLightsItsSlot3Neighbour) {
  // Cells 2, 3, 4 and 11 carry colour 3: cell 3 passes on slots 0 and 2, and cell 11 below it
  // glows too, since the neighbour pulse applies no bounds.
  LevelFile l = test::makeLevel({"0h 1v 3H 3V 3h 2v 0H 1V",  //
                                 "1v 2h 0V 3H 2v 0h 1V 2H",  //
                                 "2H 0V 1h 2v 0H 1V 2h 0v"},
                                20, 4, {{0, 10}});
  l.otoControl = false;
  test::TestBoard g(l);
  g.start();
  GridController& gc = g.grid();
  gc.ControlHint();
  g.seconds(1.0);
  for (int c : {2, 3, 4, 11})
    EXPECT_TRUE(near(floorColour(g, c), g.stalemate().tempMat->color)) << c;
  g.seconds(1.1);
  for (int c : {2, 4})
    EXPECT_TRUE(near(floorColour(g, c), g.stalemate().matOrijinals[3]->color)) << c;
}

TEST(ControlHint, NoPassingCellShowsNothing) {
  LevelFile l = test::stillTwoRowLevel();
  test::TestBoard g(l);
  g.start();
  const int tweens = g.world().activeTweenCount();
  g.grid().ControlHint();
  EXPECT_EQ(g.world().activeTweenCount(), tweens);
}

TEST(ControlHint, ComesAfterAThousandIdleFrames) {
  test::TestBoard g(hintLevel());
  g.start();
  const eng::Color start9 = floorColour(g, 9);
  g.frames(990 - g.frameCount());
  EXPECT_TRUE(near(floorColour(g, 9), start9));
  g.frames(30);
  EXPECT_FALSE(near(floorColour(g, 9), start9));
}

}  // namespace
}  // namespace mf
