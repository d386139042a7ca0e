// The pause panel: Escape holds the game's clock and resumes on the same frame; restart goes
// the restart button's way, settings and quit leave the pause; the interface's pause button
// opens it too.
#include "scenes/pause_menu.h"

#include <gtest/gtest.h>

#include "support/test_board.h"

namespace mf::test {
namespace {

TEST(PauseMenu, EscapeHoldsTheClockAndResumeContinuesTheSameFrameCount) {
  TestBoard g(stillTwoRowLevel());
  g.start();
  g.seconds(1);
  PauseMenu& menu = *PauseMenu::instance;
  EXPECT_FALSE(menu.panel->activeSelf());
  g.key(eng::Key::Escape);
  ASSERT_TRUE(g.world().paused());
  EXPECT_TRUE(menu.panel->activeSelf());
  const auto frame = g.world().frame();
  const double time = g.world().time();
  const float idle = g.manager().timer;
  g.grid().moveCount = 7;
  g.seconds(5);  // a hint, a move check, anything timed would have come by now
  EXPECT_EQ(g.world().frame(), frame);
  EXPECT_EQ(g.world().time(), time);
  EXPECT_EQ(g.manager().timer, idle);
  g.tap(3);  // the board takes no turn behind the panel
  EXPECT_EQ(g.grid().moveCount, 7);

  g.key(eng::Key::Escape);
  EXPECT_FALSE(g.world().paused());
  EXPECT_FALSE(menu.panel->activeSelf());
  EXPECT_EQ(g.world().frame(), frame) << "the resuming frame itself ran paused";
  g.frames(1);
  EXPECT_EQ(g.world().frame(), frame + 1);

  g.key(eng::Key::Escape);
  menu.resumeBtn->click();
  EXPECT_FALSE(g.world().paused());
}

TEST(PauseMenu, RestartReloadsTheLevelAndSettingsAndQuitLeaveThePause) {
  TestBoard g(stillTwoRowLevel());
  g.start();
  g.key(eng::Key::Escape);
  PauseMenu::instance->restartBtn->click();
  g.frames(2);
  EXPECT_FALSE(g.world().paused());
  int started = 0;
  for (const auto& e : g.s.analytics.events) started += e.event == "started";
  EXPECT_EQ(started, 2) << "the scene was loaded again";

  // Settings from the pause panel take its place, the game still held; closing them (by their
  // close control or by back) goes back to the pause panel.
  PauseMenu& menu = *PauseMenu::instance;
  g.key(eng::Key::Escape);
  for (bool byBack : {true, false}) {
    SCOPED_TRACE(byBack);
    menu.settingsBtn->click();
    EXPECT_TRUE(g.world().paused());
    EXPECT_TRUE(g.ui().settingsPanel->activeSelf());
    EXPECT_FALSE(menu.panel->activeSelf());
    if (byBack)
      g.key(eng::Key::Escape);
    else
      g.ui().settingsCloseBtn->click();
    EXPECT_FALSE(g.ui().settingsPanel->activeSelf());
    EXPECT_TRUE(menu.panel->activeSelf());
    EXPECT_TRUE(g.world().paused());
  }
  g.key(eng::Key::Escape);
  EXPECT_FALSE(g.world().paused());

  g.key(eng::Key::Escape);
  EXPECT_FALSE(g.world().quitRequested());
  PauseMenu::instance->quitBtn->click();
  EXPECT_TRUE(g.world().quitRequested());
}

TEST(PauseMenu, ThePauseButtonInTheInterfaceOpensThePanel) {
  // A phone has no Escape: the button beside the settings gear does what Escape does.
  TestBoard g(stillTwoRowLevel());
  g.start();
  eng::Object* button = g.world().find("PauseButton");
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->activeInHierarchy());
  EXPECT_EQ(button->parent(), g.world().find("SafeArea"));
  PauseMenu& menu = *PauseMenu::instance;
  ASSERT_EQ(menu.pauseBtn.get(), button->getComponent<eng::Button>());
  menu.pauseBtn->click();
  EXPECT_TRUE(g.world().paused());
  EXPECT_TRUE(menu.panel->activeSelf());
  menu.resumeBtn->click();
  EXPECT_FALSE(g.world().paused());
}

// The settings opened from play hold the game while they show: nothing burns, falls or counts
// behind them, and a win that was on its way opens its panel only after they close.
TEST(PauseMenu, SettingsOpenedInPlayHoldTheGameAndTheWinPanelWaits) {
  TestBoard g(stillTwoRowLevel());
  g.start();
  g.seconds(0.5);
  g.key(eng::Key::K);  // wins now; the win panel is due 2 s later
  const auto frame = g.world().frame();
  g.ui().settingsBtn->click();
  g.frames(1);
  EXPECT_TRUE(g.world().paused());
  EXPECT_EQ(g.world().frame(), frame);
  g.seconds(5);
  EXPECT_FALSE(g.ui().winPanel->activeSelf()) << "no panel opens under the settings";
  EXPECT_EQ(g.world().frame(), frame);
  // The switches still move: their slide runs while the game is held.
  g.ui().soundBtn->click();
  g.seconds(0.4);
  EXPECT_FLOAT_EQ(g.ui().soundToggle->value, 0);
  EXPECT_EQ(g.world().frame(), frame);

  g.ui().settingsCloseBtn->click();
  EXPECT_FALSE(g.world().paused()) << "opened in play, closed back to play";
  EXPECT_FALSE(PauseMenu::instance->panel->activeSelf());
  g.seconds(2.1);
  EXPECT_TRUE(g.ui().winPanel->activeSelf());
}

}  // namespace
}  // namespace mf::test
