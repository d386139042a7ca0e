// The tutorial manager of a tutorial scene: the scene's step shows its hand 0.51 s after start.
#include <gtest/gtest.h>

#include "flow/tutorial_manager.h"
#include "support/test_board.h"

namespace mf {
namespace {

LevelFile tutorialLevel(int step) {
  LevelFile l = test::stillTwoRowLevel();
  l.tutorial = LevelTutorial{step, {{{3, 4}}, {{10, 11, 12}}}};
  return l;
}

TEST(TutorialManager, ShowsTheScenesStepHandAfter051Seconds) {
  test::TestBoard g(tutorialLevel(1));
  g.start();
  TutorialManager* tm = TutorialManager::instance.get();
  ASSERT_NE(tm, nullptr);
  EXPECT_EQ(tm->gridController.get(), GridController::instance.get());
  ASSERT_EQ(tm->handList.size(), 2u);
  g.tap(3);  // what the player does in between does not matter
  // The scene started in frame 1; frame 31 is 0.5 s later, frame 32 0.517 s later.
  g.frames(31 - g.frameCount());
  EXPECT_FALSE(tm->handList[1]->activeSelf());
  EXPECT_EQ(tm->gridNumbers, nullptr);
  g.frames(1);
  EXPECT_TRUE(tm->handList[1]->activeSelf());
  EXPECT_FALSE(tm->handList[0]->activeSelf());  // the other steps keep their scene state
  // The step's own cell list, not a copy of it.
  EXPECT_EQ(tm->gridNumbers, &tm->gridMains[1].gridNumberList);
  EXPECT_EQ(*tm->gridNumbers, (std::vector<int>{10, 11, 12}));

  tm->CloseHand();
  EXPECT_FALSE(tm->handList[1]->activeSelf());
  g.frames(60);
  EXPECT_FALSE(tm->handList[1]->activeSelf());  // opened once only
}

TEST(TutorialManager, AStepOutsideTheListsShowsNothing) {
  test::TestBoard g(tutorialLevel(5));
  g.start();
  g.seconds(1);
  TutorialManager* tm = TutorialManager::instance.get();
  ASSERT_NE(tm, nullptr);
  EXPECT_EQ(tm->gridNumbers, nullptr);
  for (auto& h : tm->handList) EXPECT_FALSE(h->activeSelf());
  tm->CloseHand();  // harmless
}

}  // namespace
}  // namespace mf
