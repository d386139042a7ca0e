// UI manager: panels and their delays, the completion report and its wrap, the next, retry
// and restart buttons, the settings switches, the money text and the first-turn hint.
#include "flow/ui_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/game_manager.h"
#include "support/test_board.h"

namespace mf {
namespace {

using test::makeLevel;
using test::TestBoard;

// Drives the UI manager through a running level and checks what the player sees, what is stored
// and what is reported. A test starts a scene, clicks buttons or calls the manager, moves the
// clock to just before and just after a delay, then reads the panels, the store and the recorded
// events, haptics and sounds. Stored values must be set before start to affect the scene's setup.
// Loading a scene brings a new manager, so the tests call g.ui() again after a load instead of
// keeping the earlier reference.
LevelFile quietLevel() {
  LevelFile l = makeLevel({"0h 1v 2h 0v 1h 2v 0h 1v", "2h 0v 1h 2v 0h 1v 2h 0v"});
  l.otoControl = false;
  return l;
}

TestBoard buildOf(int n, int returnLevel = 5) {
  std::vector<LevelFile> levels;
  LevelDataSO table;
  for (int i = 0; i < n; ++i) {
    levels.push_back(quietLevel());
    // Every level gets the same return scene, so the wrap does not depend on which level's value
    // is read.
    levels.back().returnLevel = returnLevel;
    table.levelDatas.push_back(tableFromLevel(levels.back()).levelDatas.at(0));
  }
  return TestBoard(std::move(levels), std::move(table));
}

std::vector<eng::AnalyticsEvent> eventsOf(TestBoard& g, const std::string& kind) {
  // Returns copies in the order of recording, so started[1] is the second scene start even after
  // the first scene is gone.
  std::vector<eng::AnalyticsEvent> out;
  for (const auto& e : g.s.analytics.events)
    if (e.event == kind) out.push_back(e);
  return out;
}

TEST(UIManagerStart, FreshInstallSwitchesLabelAndOneStartedEvent) {
  TestBoard g(quietLevel());
  g.start(2);
  g.frames(2);
  auto& ui = g.ui();
  // With nothing stored, both switches count as on.
  EXPECT_FLOAT_EQ(ui.vibrationToggle->value, 1);
  EXPECT_FLOAT_EQ(ui.soundToggle->value, 1);
  EXPECT_TRUE(g.s.haptics.enabled());
  EXPECT_EQ(ui.lvlTxt->text, "LEVEL 1");
  EXPECT_FALSE(ui.winPanel->activeSelf());
  EXPECT_FALSE(ui.failPanel->activeSelf());
  EXPECT_TRUE(g.s.device.keepAwake());
  EXPECT_EQ(g.s.device.targetFrameRate(), 60);
  auto started = eventsOf(g, "started");
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].level, 1);
  EXPECT_EQ(started[0].params, (eng::AnalyticsParams{{"original_level_id", 2}}));
}

// The sliders are already at 0 when start returns: stored states are set directly, without the
// movement a click causes.
TEST(UIManagerStart, StoredSwitchesAreAppliedWhenSettingsAreEnabled) {
  TestBoard g(quietLevel());
  g.s.store.setInt("Vibration", 0);
  g.s.store.setInt("Sound", 0);
  g.start(2);
  EXPECT_FLOAT_EQ(g.ui().vibrationToggle->value, 0);
  EXPECT_FLOAT_EQ(g.ui().soundToggle->value, 0);
  EXPECT_FALSE(g.s.haptics.enabled());
}

// With settings disabled the stored vibration value is ignored, so slider and haptics stay on, and
// the settings button goes straight to the service view, seen here as a "privacy" event. The
// stored sound value still applies.
TEST(UIManagerStart, SettingsDisabledOpensTheServiceViewAndLeavesSwitchesAlone) {
  LevelFile l = quietLevel();
  l.isSettingsEnabled = false;
  TestBoard g(l);
  g.s.store.setInt("Vibration", 0);
  g.s.store.setInt("Sound", 0);
  g.start(2);
  auto& ui = g.ui();
  EXPECT_FLOAT_EQ(ui.vibrationToggle->value, 1) << "the scene's value stands";
  EXPECT_TRUE(g.s.haptics.enabled());
  // The sound switch is no slider's: what the player stored holds in every scene.
  EXPECT_FALSE(g.s.audio.enabled());
  ui.settingsBtn->click();
  EXPECT_FALSE(ui.settingsPanel->activeSelf());
  EXPECT_EQ(eventsOf(g, "privacy").size(), 1u);
}

TEST(UIManagerStart, SettingsPanelOpensClosesAndLeadsToTheServiceView) {
  TestBoard g(quietLevel());
  g.start(2);
  auto& ui = g.ui();
  EXPECT_FALSE(ui.settingsPanel->activeSelf());
  ui.settingsBtn->click();
  EXPECT_TRUE(ui.settingsPanel->activeSelf());
  EXPECT_TRUE(eventsOf(g, "privacy").empty());
  ui.privacyBtn->click();
  EXPECT_EQ(eventsOf(g, "privacy").size(), 1u);
  ui.settingsCloseBtn->click();
  EXPECT_FALSE(ui.settingsPanel->activeSelf());

  // The grid's own settings button does both things at once: it logs a line and opens the service
  // view, hence the second event.
  g.grid().SettingsButton();
  EXPECT_EQ(g.world().logLines().back(), "settings");
  EXPECT_EQ(eventsOf(g, "privacy").size(), 2u);
}

// A turn in 6 s is 60 degrees a second, so 3 s gives 180. At 6.5 s the second loop is half a
// second old, which gives 30 and not 390. One frame is 1 degree, so the tolerance of 4 allows for
// about four frames.
TEST(UIManagerStart, ShineTurnsAWholeTurnEverySixSeconds) {
  TestBoard g(quietLevel());
  g.start(2);
  eng::Object* shine = g.ui().shineImg.get();
  g.seconds(3);
  EXPECT_NEAR(shine->localEuler.get().z, 180, 4);
  g.seconds(3.5);
  EXPECT_NEAR(shine->localEuler.get().z, 30, 4) << "each loop starts again from 0";
}

// ---------------------------------------------------------------- switches

TEST(UIManagerSwitches, VibrationFlipsTweenStoreAndHapticsFlag) {
  TestBoard g(quietLevel());
  g.start(2);
  auto& ui = g.ui();
  ui.vibrationBtn->click();
  // The stored value and the haptics flag change with the click itself; only the slider takes
  // time. Code that needs the state must therefore not read it from the slider.
  EXPECT_EQ(g.s.store.getInt("Vibration", -1), 0);
  EXPECT_FALSE(g.s.haptics.enabled());
  g.seconds(0.1);
  EXPECT_GT(ui.vibrationToggle->value, 0);
  EXPECT_LT(ui.vibrationToggle->value, 1) << "the slider is still moving";
  // The slider is between its ends after 0.1 s and has arrived by 0.3 s.
  g.seconds(0.2);
  EXPECT_FLOAT_EQ(ui.vibrationToggle->value, 0);
  // A haptic played now is not felt.
  g.s.haptics.play(eng::HapticPreset::HeavyImpact);
  // A switched-off haptic is still recorded, so tests have to look at felt and not just at whether
  // a play exists.
  EXPECT_FALSE(g.s.haptics.plays.back().felt);

  ui.vibrationBtn->click();
  g.seconds(0.3);
  EXPECT_FLOAT_EQ(ui.vibrationToggle->value, 1);
  EXPECT_EQ(g.s.store.getInt("Vibration", -1), 1);
  EXPECT_TRUE(g.s.haptics.enabled());
}

TEST(UIManagerSwitches, SoundFlipsTweenStoreAndSilenceTheEffectsAtOnce) {
  TestBoard g(quietLevel());
  g.start(2);
  auto& ui = g.ui();
  EXPECT_TRUE(g.s.audio.enabled());
  ui.soundBtn->click();
  EXPECT_FALSE(g.s.audio.enabled()) << "silent at once, before the slider has moved";
  g.seconds(0.3);
  EXPECT_FLOAT_EQ(ui.soundToggle->value, 0);
  EXPECT_EQ(g.s.store.getInt("Sound", -1), 0);
  // The two switches are separate: turning sound off leaves vibration on.
  EXPECT_TRUE(g.s.haptics.enabled());
  // A fail gives the effect something to play. It is recorded by the time the fail panel is up,
  // about 1 s later, with false because sound is off.
  ui.TogglePanel(false, 0);
  g.seconds(1.1);
  ASSERT_FALSE(g.s.audio.plays.empty());
  EXPECT_EQ(g.s.audio.plays.back(), (eng::RecordingAudio::Play{eng::SoundEffect::Fail, false}));
  ui.soundBtn->click();
  g.seconds(0.3);
  EXPECT_FLOAT_EQ(ui.soundToggle->value, 1);
  EXPECT_EQ(g.s.store.getInt("Sound", -1), 1);
  EXPECT_TRUE(g.s.audio.enabled());
}

// Only 1 means on. A click on a stored 7 or -2 therefore turns the switch on and writes 1, where a
// test for zero would have taken 7 as on and switched it off.
TEST(UIManagerSwitches, AnyStoredValueOtherThanOneCountsAsOff) {
  TestBoard g(quietLevel());
  g.s.store.setInt("Vibration", 7);
  g.s.store.setInt("Sound", -2);
  g.start(2);
  EXPECT_FALSE(g.s.haptics.enabled());
  g.ui().vibrationBtn->click();
  g.ui().soundBtn->click();
  EXPECT_EQ(g.s.store.getInt("Vibration", -1), 1);
  EXPECT_EQ(g.s.store.getInt("Sound", -1), 1);
  EXPECT_TRUE(g.s.haptics.enabled());
}

// ---------------------------------------------------------------- panels

TEST(UIManagerPanels, WinPanelOpensTwoSecondsAfterTheWin) {
  TestBoard g(quietLevel());
  g.start(2);
  auto& ui = g.ui();
  g.key(eng::Key::K);
  ASSERT_FALSE(g.s.haptics.plays.empty());
  EXPECT_EQ(g.s.haptics.plays.back().preset, eng::HapticPreset::Success);
  // Title and emoji are chosen at the win, before the panel opens, and must come from the scene's
  // own lists.
  EXPECT_NE(std::find(ui.winTexts.begin(), ui.winTexts.end(), ui.winTxtImg->sprite),
            ui.winTexts.end());
  EXPECT_NE(std::find(ui.emojis.begin(), ui.emojis.end(), ui.emojiImg->sprite), ui.emojis.end());
  auto* rt = ui.winTxtImg->object().getComponent<eng::RectTransform>();
  // The picture takes the size of the chosen sprite, so titles of different widths are not
  // stretched.
  EXPECT_FLOAT_EQ(rt->sizeDelta.x, static_cast<float>(ui.winTxtImg->sprite->width));
  EXPECT_FLOAT_EQ(rt->sizeDelta.y, static_cast<float>(ui.winTxtImg->sprite->height));
  // The two checks enclose the delay: closed at 1.9 s, open at 2.05 s.
  g.seconds(1.9);
  EXPECT_FALSE(ui.winPanel->activeSelf());
  g.seconds(0.15);
  EXPECT_TRUE(ui.winPanel->activeSelf());
  EXPECT_FALSE(ui.failPanel->activeSelf());
  EXPECT_TRUE(eventsOf(g, "failed").empty());
}

TEST(UIManagerPanels, FailPanelOpensOneSecondAfterTheFail) {
  TestBoard g(quietLevel());
  g.s.store.setInt("LEVEL", 4);
  g.start(2);
  auto& ui = g.ui();
  ui.TogglePanel(false, 0);
  ASSERT_FALSE(g.s.haptics.plays.empty());
  EXPECT_EQ(g.s.haptics.plays.back().preset, eng::HapticPreset::Failure);
  // The fail is reported at once and does not wait for the panel, so leaving within that second
  // does not lose it.
  auto failed = eventsOf(g, "failed");
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].level, 4);
  EXPECT_EQ(failed[0].params, (eng::AnalyticsParams{{"original_level_id", 2}}));
  g.seconds(0.9);
  EXPECT_FALSE(ui.failPanel->activeSelf());
  g.seconds(0.15);
  EXPECT_TRUE(ui.failPanel->activeSelf());
  EXPECT_FALSE(ui.winPanel->activeSelf());
}

// Each seed gets its own board, and a title is kept only if it is new. More than one entry after
// 20 seeds shows that the choice uses the random generator.
TEST(UIManagerPanels, WinTitleAndEmojiVaryWithTheSeed) {
  std::vector<eng::SpritePtr> titles;
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    TestBoard g(quietLevel(), seed);
    g.start(2);
    g.ui().TogglePanel(true, 0);
    if (std::find(titles.begin(), titles.end(), g.ui().winTxtImg->sprite) == titles.end())
      titles.push_back(g.ui().winTxtImg->sprite);
  }
  EXPECT_GT(titles.size(), 1u);
}

// ---------------------------------------------------------------- leaving the scene

// After a win in scene 2 play went on: the win reported with the level's own numbers, scene 3
// started as level 2.
void expectWentOnFromTheFirstWin(TestBoard& g) {
  auto completed = eventsOf(g, "completed");
  // A failed ASSERT leaves only this helper, not the test that called it, so the caller's later
  // checks still run.
  ASSERT_EQ(completed.size(), 1u);
  EXPECT_EQ(completed[0].level, 1) << "the level's own number, not the raised counter";
  EXPECT_EQ(completed[0].params, (eng::AnalyticsParams{{"original_level_id", 2}}));
  EXPECT_EQ(g.world().sceneIndex(), 3);
  EXPECT_EQ(g.ui().lvlTxt->text, "LEVEL 2");
  auto started = eventsOf(g, "started");
  // One event comes from the scene that was won and one from the scene loaded after it.
  ASSERT_EQ(started.size(), 2u);
  EXPECT_EQ(started[1].level, 2);
  EXPECT_EQ(started[1].params, (eng::AnalyticsParams{{"original_level_id", 3}}));
}

TEST(UIManagerFlow, NextButtonReportsOnceAndLoadsTheNextScene) {
  TestBoard g = buildOf(3);  // scenes 2, 3, 4
  g.start(2);
  g.key(eng::Key::K);
  g.seconds(2.1);
  g.ui().nextBtn->click();
  // No frame runs between the clicks, so the old scene is still there to receive the second one.
  // It must neither report again nor move the stored index past 3.
  g.ui().nextBtn->click();  // a double click
  EXPECT_EQ(g.s.store.getInt("LevelIndex", -1), 3);
  ASSERT_EQ(eventsOf(g, "completed").size(), 1u) << "reported at the first click";
  g.frames(2);
  expectWentOnFromTheFirstWin(g);
}

TEST(UIManagerFlow, CompletionReportInTheLastSceneWrapsToReturnLevel) {
  TestBoard g = buildOf(4, 3);  // scenes 2 .. 5, six scenes; play goes on at scene 3
  g.s.store.setInt("LevelIndex", 5);
  g.s.store.setInt("LEVEL", 4);
  g.start(5);
  g.key(eng::Key::K);
  EXPECT_EQ(g.s.store.getInt("LevelIndex", -1), 6) << "one past the last until the report";
  // The report is what turns the index 6, equal to the scene count, into the return scene 3. LEVEL
  // keeps its raised value of 5, because it counts levels played and does not wrap.
  g.ui()._CallCompleteEvent();
  EXPECT_EQ(g.s.store.getInt("LevelIndex", -1), 3);
  EXPECT_EQ(g.s.store.getInt("LEVEL", -1), 5);
  g.ui().NextLevel();
  g.frames(2);
  EXPECT_EQ(g.world().sceneIndex(), 3);
  EXPECT_EQ(g.ui().lvlTxt->text, "LEVEL 5");
}

TEST(UIManagerFlow, NextLevelWithABadStoredIndexStillLoadsALevel) {
  TestBoard g = buildOf(2);  // scenes 2, 3
  g.start(2);
  // Set after start so that nothing corrects it earlier. 40 is not one past the last scene, which
  // would be 4, so the first level scene is chosen and stored.
  g.s.store.setInt("LevelIndex", 40);
  g.ui().NextLevel();
  g.frames(2);
  EXPECT_EQ(g.world().sceneIndex(), 2);
  EXPECT_EQ(g.s.store.getInt("LevelIndex", -1), 2);
}

TEST(UIManagerFlow, RetryAndRestartReloadTheSameSceneAndRepeatTheStartedEvent) {
  TestBoard g = buildOf(3);
  g.s.store.setInt("LevelIndex", 3);
  g.s.store.setInt("LEVEL", 2);
  g.start(3);
  g.ui().TogglePanel(false, 0);
  g.seconds(1.1);
  // Taken after the fail, so the comparison below covers just the two reloads.
  const auto writes = g.s.store.writes.size();
  g.ui().rtBtn->click();
  g.frames(2);
  EXPECT_EQ(g.world().sceneIndex(), 3);
  EXPECT_FALSE(g.ui().failPanel->activeSelf());
  g.ui().resetBtn->click();
  g.frames(2);
  EXPECT_EQ(g.world().sceneIndex(), 3);
  EXPECT_EQ(g.s.store.writes.size(), writes) << "no stored value changes";
  auto started = eventsOf(g, "started");
  // One event from the first start, one from the retry and one from the restart, all with the same
  // numbers.
  ASSERT_EQ(started.size(), 3u);
  for (const auto& e : started) {
    EXPECT_EQ(e.level, 2);
    EXPECT_EQ(e.params, (eng::AnalyticsParams{{"original_level_id", 3}}));
  }
  EXPECT_EQ(g.ui().lvlTxt->text, "LEVEL 2");
}

// Between a win and its panel the stored counters have already moved on: a restart or retry
// then goes on as the next button does, so the won level is reported and no scene is skipped.
TEST(UIManagerFlow, RestartOfAWonLevelGoesOnAsTheNextButtonDoes) {
  // Both buttons must behave alike, so each gets a fresh game.
  for (const char* button : {"resetBtn", "rtBtn"}) {
    SCOPED_TRACE(button);
    TestBoard g = buildOf(3);  // scenes 2, 3, 4
    g.start(2);
    g.key(eng::Key::K);
    // By now the win has raised the stored index to 3 while scene 2 still runs; reloading scene 2
    // here would let the next win raise the index again and skip scene 3.
    g.seconds(0.5);  // the win panel is not up yet
    ASSERT_FALSE(g.ui().winPanel->activeSelf());
    (std::string(button) == "resetBtn" ? g.ui().resetBtn : g.ui().rtBtn)->click();
    g.frames(2);
    expectWentOnFromTheFirstWin(g);
    // The next win goes on to the scene after, not past it.
    g.key(eng::Key::K);
    g.seconds(2.1);
    g.ui().nextBtn->click();
    g.frames(2);
    // Two wins lead from scene 2 to scene 4, one scene each.
    EXPECT_EQ(g.world().sceneIndex(), 4);
    EXPECT_EQ(g.ui().lvlTxt->text, "LEVEL 3");
  }
}

// ---------------------------------------------------------------- text and hint

TEST(UIManagerText, AmountText) {
  // Whole amounts have no decimal point, fractions have no trailing zeros, and seven digits stay
  // written out, where the default stream format would give 1.23457e+06.
  const std::pair<float, const char*> cases[] = {
      {15, "15"},           {0, "0"},   {12.5f, "12.5"},   {0.1f, "0.1"},
      {1234567, "1234567"}, {-3, "-3"}, {40.25f, "40.25"},
  };
  for (auto [amount, text] : cases) EXPECT_EQ(UIManager::AmountText(amount), text) << amount;
}

TEST(UIManagerHint, HandShowsUntilTheFirstTurnOncePerInstall) {
  LevelFile l = quietLevel();
  l.hand = true;
  TestBoard g(l);
  g.start(2);
  auto& ui = g.ui();
  ASSERT_TRUE(ui.hand);
  EXPECT_TRUE(ui.hand->activeSelf());
  EXPECT_TRUE(ui.tutorialText->object().activeSelf());
  ui.SetTutorial();
  EXPECT_FALSE(ui.hand->activeSelf());
  EXPECT_FALSE(ui.tutorialText->object().activeSelf());
  // The key's presence in the store marks the hint as seen. The store outlives the scene, which is
  // why the hand stays hidden after the reload below.
  EXPECT_TRUE(g.s.store.hasKey("Tutorial"));
  ui.ResetLevel();
  g.frames(2);
  EXPECT_FALSE(g.ui().hand->activeSelf());
}

// A first turn in a scene without the hand must not use up the hint, or a later scene that has one
// would not show it.
TEST(UIManagerHint, SceneWithoutHandNeverStoresTheKey) {
  TestBoard g(quietLevel());
  g.start(2);
  g.ui().SetTutorial();
  EXPECT_FALSE(g.s.store.hasKey("Tutorial"));
}

}  // namespace
}  // namespace mf
