// The teaching levels as a new player meets them: the hand taps on a move that burns, the
// caption says the rule, and the tutorial hand and its caption go once that move is made.
#include "scenes/tutorial_guide.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "flow/tutorial_manager.h"
#include "support/test_board.h"

namespace mf::test {
namespace {

struct Teaching {
  int scene;
  int cell;    // where the hand points
  int colour;  // of the taught group
  int burnt;   // matches the move burns
};

GoalObject* goalOf(TestBoard& g, int colour) {
  for (auto& goal : g.grid().goalObjectList)
    if (goal && goal->colorNumber == colour) return goal.get();
  return nullptr;
}

eng::Object* handOf(TestBoard& g) {
  if (TutorialManager* t = TutorialManager::instance.get())
    return t->handList.at(static_cast<std::size_t>(t->tutorialNumber)).get();
  return g.ui().hand.get();
}

TEST(TeachingLevels, TheHandTapsOnAMoveThatBurnsAndGoesOnceItIsMade) {
  for (Teaching t : {Teaching{2, 35, 0, 3}, Teaching{3, 45, 1, 5}}) {
    SCOPED_TRACE(t.scene);
    TestBoard g(shippedLevels(), shippedTable());
    g.start(t.scene);
    g.seconds(0.6);
    eng::Object* hand = handOf(g);
    ASSERT_NE(hand, nullptr);
    ASSERT_TRUE(hand->activeSelf());
    // The hand taps: its picture moves and shrinks a little, over and over.
    auto* rt = hand->getComponent<eng::RectTransform>();
    const eng::Vec2 a = rt->anchoredPosition;
    float least = 1, furthest = 0;
    for (int f = 0; f < 60; ++f) {
      g.frames(1);
      least = std::min(least, hand->localScale.get().x);
      furthest = std::max(furthest,
                          std::hypot(rt->anchoredPosition.x - a.x, rt->anchoredPosition.y - a.y));
    }
    EXPECT_LT(least, 0.95f);
    EXPECT_GT(furthest, 10.0f);
    // It points at its cell, and that turn burns a group.
    eng::Vec2 cell = g.screenOf(t.cell);
    EXPECT_NEAR(a.x, cell.x, 70);
    EXPECT_NEAR(a.y, cell.y, 90);
    GoalObject* goal = goalOf(g, t.colour);
    ASSERT_NE(goal, nullptr);
    const int before = goal->goal;
    g.tap(t.cell);
    g.seconds(1.5);
    EXPECT_LE(goal->goal, before - t.burnt) << "the group burns (refills may burn more)";
    EXPECT_FALSE(hand->activeSelf()) << "the taught move was made";
    if (eng::Object* caption = g.world().find("TutorialCaption")) {
      EXPECT_FALSE(caption->activeSelf());
    }
  }
}

// The taught move made before the hand appears (it opens 0.51 s after the start): the hand
// opens as the tutorial manager says, and is closed before it is ever drawn.
TEST(TeachingLevels, AHandWhoseMoveCameFirstClosesAsItOpens) {
  TestBoard g(shippedLevels(), shippedTable());
  g.start(3);
  g.frames(5);
  g.tap(45);
  for (int f = 0; f < 90; ++f) {
    g.frames(1);
    eng::Object* hand = handOf(g);
    ASSERT_NE(hand, nullptr);
    EXPECT_FALSE(hand->activeSelf()) << "frame " << f;
    EXPECT_FALSE(g.world().find("TutorialCaption")->activeSelf()) << "frame " << f;
  }
}

TEST(TeachingLevels, ATutorialHandStaysUntilItsOwnMoveIsMade) {
  TestBoard g(shippedLevels(), shippedTable());
  g.start(3);
  g.seconds(0.6);
  eng::Object* hand = handOf(g);
  eng::Object* caption = g.world().find("TutorialCaption");
  ASSERT_NE(caption, nullptr);
  g.frames(1);
  EXPECT_TRUE(caption->activeSelf()) << "the caption shows with its hand";
  g.tap(0);  // some other match
  g.seconds(1);
  EXPECT_TRUE(hand->activeSelf());
  EXPECT_TRUE(caption->activeSelf());
}

}  // namespace
}  // namespace mf::test
