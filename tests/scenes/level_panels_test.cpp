// The end panels as a player meets them: the fail says why and what is missing, the win counts
// stars kept at their best, the last level says the set is done before the game wraps, and a
// restart asks once moves were made.
#include "scenes/level_panels.h"

#include <gtest/gtest.h>

#include "scenes/pause_menu.h"
#include "support/test_board.h"

namespace mf::test {
namespace {

// Two quiet levels (nothing burns by itself, no turn burns) with star thresholds: three stars
// for a win in at most 1 move, two in at most 2.
std::vector<LevelFile> twoLevels(int moves = 20) {
  std::vector<LevelFile> levels;
  for (const char* name : {"001.json", "002.json"}) {
    LevelFile l = stillTwoRowLevel();
    l.name = name;
    l.missions[0].moveCount = moves;
    l.missions[0].matchGoals = {{0, 10}, {1, 4}};
    l.stars = LevelStars{1, 2};
    l.returnLevel = 2;
    levels.push_back(l);
  }
  return levels;
}

LevelDataSO tableOf(const std::vector<LevelFile>& levels) {
  LevelDataSO t;
  for (const LevelFile& l : levels) t.levelDatas.push_back(tableFromLevel(l).levelDatas[0]);
  return t;
}

int starSounds(TestBoard& g) {
  int n = 0;
  for (const auto& p : g.s.audio.plays) n += p.effect == eng::SoundEffect::Star;
  return n;
}

TEST(FailPanel, SaysOutOfMovesAndShowsTheGoalsStillMissing) {
  auto levels = twoLevels(1);
  TestBoard g(levels, tableOf(levels));
  g.start(2);
  g.tap(3);
  g.seconds(3.5);  // the lost-level check 2 s after the move, the panel 1 s after that
  ASSERT_TRUE(g.ui().failPanel->activeSelf());
  LevelPanels& p = *LevelPanels::instance;
  EXPECT_EQ(p.failReasonTxt->text, "Out of moves");
  // Both goals are missing, each with its colour's icon and the count still to burn.
  int shown = 0;
  for (std::size_t i = 0; i < p.missingIcons.size(); ++i) {
    if (!p.missingIcons[i]->object().activeSelf()) continue;
    ++shown;
    const GoalObject& goal = *g.grid().goalObjectList[i];
    EXPECT_EQ(p.missingIcons[i]->sprite, goal.image->sprite);
    EXPECT_EQ(p.missingCounts[i]->text, std::to_string(goal.goal));
  }
  EXPECT_EQ(shown, 2);
  // MENU opens the pause panel over it (settings, quit); RETRY still reloads the level.
  p.failMenuBtn->click();
  EXPECT_TRUE(PauseMenu::instance->panel->activeSelf());
  EXPECT_TRUE(g.world().paused());
}

TEST(WinPanel, StarsFromTheMovesUsedAreKeptAtTheirBest) {
  struct Case {
    int stored;  // -1: none yet
    int taps;    // moves spent before the win
    int earned;
    int kept;
  };
  for (Case c : {Case{-1, 0, 3, 3}, Case{-1, 2, 2, 2}, Case{-1, 3, 1, 1}, Case{3, 3, 1, 3},
                 Case{1, 2, 2, 2}, Case{2, 0, 3, 3}}) {
    SCOPED_TRACE(testing::Message() << "stored " << c.stored << ", " << c.taps << " moves");
    auto levels = twoLevels();
    TestBoard g(levels, tableOf(levels));
    if (c.stored >= 0) g.s.store.setInt("Stars_001", c.stored);
    g.start(2);
    for (int i = 0; i < c.taps; ++i) {
      g.tap(i);
      g.settle();
    }
    g.key(eng::Key::K);
    LevelPanels& p = *LevelPanels::instance;
    EXPECT_EQ(p.earnedStars(), c.earned);
    EXPECT_EQ(g.s.store.getInt("Stars_001", -1), c.kept) << "kept at the win itself";
    g.seconds(2.05);
    ASSERT_TRUE(g.ui().winPanel->activeSelf());
    EXPECT_EQ(p.winLevelTxt->text, "LEVEL 1");
    EXPECT_EQ(p.winMovesTxt->text, std::to_string(20 - c.taps) + " MOVES LEFT");
    // The earned stars pop in one after another, each with its sound.
    EXPECT_EQ(starSounds(g), 0);
    g.seconds(0.4);
    EXPECT_EQ(starSounds(g), 1);
    g.seconds(1);
    EXPECT_EQ(starSounds(g), c.earned);
    for (int i = 0; i < 3; ++i) {
      const eng::Image& star = *p.starImgs[static_cast<std::size_t>(i)];
      EXPECT_TRUE(star.object().activeSelf());
      EXPECT_EQ(star.color.r, i < c.earned ? p.starOn.r : p.starOff.r) << i;
      EXPECT_FLOAT_EQ(star.object().localScale.get().x, 1) << i;
    }
  }
}

TEST(WinPanel, ALevelWithoutThresholdsShowsNoStarsAndStoresNone) {
  TestBoard g(stillTwoRowLevel());
  g.start(2);
  g.key(eng::Key::K);
  g.seconds(3);
  ASSERT_TRUE(g.ui().winPanel->activeSelf());
  for (const auto& star : LevelPanels::instance->starImgs)
    EXPECT_FALSE(star->object().activeSelf());
  for (const auto& [key, v] : g.s.store.ints()) EXPECT_NE(key.rfind("Stars_", 0), 0u) << key;
}

TEST(LastLevel, APanelSaysTheSetIsDoneWithTheStarsThenTheGameWraps) {
  auto levels = twoLevels();
  TestBoard g(levels, tableOf(levels));
  g.s.store.setInt("Stars_001", 2);
  g.s.store.setInt("LevelIndex", 3);
  g.s.store.setInt("LEVEL", 2);
  g.start(3);
  g.key(eng::Key::K);  // three stars
  g.seconds(2.1);
  LevelPanels& p = *LevelPanels::instance;
  ASSERT_TRUE(g.ui().winPanel->activeSelf());
  EXPECT_FALSE(g.ui().nextBtn->object().activeSelf());
  ASSERT_TRUE(p.lastNextBtn->object().activeSelf());
  p.lastNextBtn->click();
  ASSERT_TRUE(p.finishedPanel->activeSelf());
  EXPECT_EQ(p.finishedLevelsTxt->text, "You have played all 2 levels.");
  EXPECT_EQ(p.finishedStarsTxt->text, "5 / 6");
  p.playOnBtn->click();
  g.frames(2);
  EXPECT_EQ(g.world().sceneIndex(), 2) << "play goes on at the return scene";
  EXPECT_EQ(g.gm().currentLvl, 3) << "while the level number keeps rising";
  // Any other scene's NEXT goes on straight away.
  g.key(eng::Key::K);
  g.seconds(2.1);
  EXPECT_TRUE(g.ui().nextBtn->object().activeSelf());
  EXPECT_FALSE(LevelPanels::instance->lastNextBtn->object().activeSelf());
}

int starts(TestBoard& g) {
  int n = 0;
  for (const auto& e : g.s.analytics.events) n += e.event == "started";
  return n;
}

TEST(RestartQuestion, AsksOnlyOnceAMoveWasSpent) {
  auto levels = twoLevels();
  TestBoard g(levels, tableOf(levels));
  g.start(2);
  // No move yet: nothing to lose, no question.
  LevelPanels::instance->askRestartBtn->click();
  g.frames(2);
  EXPECT_EQ(starts(g), 2);
  LevelPanels* p = LevelPanels::instance.get();
  EXPECT_FALSE(p->ConfirmShown());

  g.tap(3);
  g.settle();
  const int left = g.grid().moveCount;
  p->askRestartBtn->click();
  EXPECT_TRUE(p->ConfirmShown());
  EXPECT_TRUE(g.world().paused()) << "the game holds under the question";
  p->cancelRestartBtn->click();
  EXPECT_FALSE(p->ConfirmShown());
  EXPECT_FALSE(g.world().paused());
  g.frames(2);
  EXPECT_EQ(g.grid().moveCount, left) << "cancel keeps the level as it was";
  EXPECT_EQ(starts(g), 2);

  // From the pause panel: back goes back to it; RESTART reloads.
  g.key(eng::Key::Escape);
  PauseMenu::instance->restartBtn->click();
  EXPECT_TRUE(p->ConfirmShown());
  EXPECT_FALSE(PauseMenu::instance->panel->activeSelf());
  g.key(eng::Key::Escape);
  EXPECT_FALSE(p->ConfirmShown());
  EXPECT_TRUE(PauseMenu::instance->panel->activeSelf());
  PauseMenu::instance->restartBtn->click();
  p->confirmRestartBtn->click();
  g.frames(2);
  EXPECT_EQ(starts(g), 3);
  EXPECT_FALSE(g.world().paused());
  EXPECT_EQ(g.grid().moveCount, 20);
}

TEST(RestartQuestion, ALostLevelRestartsWithoutAsking) {
  auto levels = twoLevels(1);
  TestBoard g(levels, tableOf(levels));
  g.start(2);
  g.tap(3);
  g.seconds(3.5);
  ASSERT_TRUE(g.ui().failPanel->activeSelf());
  LevelPanels::instance->askRestartBtn->click();
  EXPECT_FALSE(LevelPanels::instance->ConfirmShown());
  g.frames(2);
  EXPECT_EQ(starts(g), 2);
}

}  // namespace
}  // namespace mf::test
