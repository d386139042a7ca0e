// The UI manager: level and money labels, win/fail panels, settings switches, the first-turn
// hint and the level events reported to the analytics service.
#include "flow/ui_manager.h"

#include <charconv>
#include <cmath>
#include <string>

#include "board/grid_controller.h"
#include "engine/float_chars.h"
#include "flow/coin_explotion.h"
#include "flow/game_manager.h"

namespace mf {

thread_local eng::Ref<UIManager> UIManager::instance;

namespace {

void show(const eng::Ref<eng::Object>& o, bool shown) {
  if (o) o->setActive(shown);
}

}  // namespace

void UIManager::awake() {
  instance = this;
}

void UIManager::start() {
  const auto& s = world().services();
  // 1. never dim the screen; ask for 60 frames per second
  s.device->setKeepAwake(true);
  s.device->setTargetFrameRate(60);
  // 2. buttons that leave the scene. The next button reports the win before it loads the next
  // scene, so the stored scene number it reads is the one the report wrote; a second click
  // must not report the win again.
  eng::Ref<UIManager> self(this);
  if (nextBtn)
    nextBtn->addListener([self] {
      if (self) self->ContinueAfterWin();
    });
  if (rtBtn)
    rtBtn->addListener([self] {
      if (self) self->ResetLevel();
    });
  if (resetBtn)
    resetBtn->addListener([self] {
      if (self) self->ResetLevel();
    });
  // 3. settings
  if (isSettingsEnabled) {
    if (settingsBtn)
      settingsBtn->addListener([self] {
        if (self) show(self->settingsPanel, true);
      });
    const int vibration = s.store->getInt("Vibration", 1);
    if (vibrationToggle) vibrationToggle->value = static_cast<float>(vibration);
    if (vibrationBtn)
      vibrationBtn->addListener([self] {
        if (self) self->ToggleVibration();
      });
    if (vibrationToggle) s.haptics->setEnabled(vibrationToggle->value == 1);
    const int sound = s.store->getInt("Sound", 1);
    if (soundToggle) soundToggle->value = static_cast<float>(sound);
    if (soundBtn)
      soundBtn->addListener([self] {
        if (self) self->ToggleAudio();
      });
    if (privacyBtn)
      privacyBtn->addListener([self] {
        if (self) self->Settings();
      });
  } else if (settingsBtn) {
    settingsBtn->addListener([self] {
      if (self) self->Settings();
    });
  }
  if (settingsCloseBtn)
    settingsCloseBtn->addListener([self] {
      if (self) show(self->settingsPanel, false);
    });
  // The stored sound switch holds in every scene, with or without the settings panel.
  s.audio->setEnabled(s.store->getInt("Sound", 1) == 1);
  // 4. the win panel's shine turns a whole turn every 6 s, without end
  if (shineImg)
    world().tweenRotate(shineImg.get(), {0, 0, 360}, 6).setEase(eng::Ease::Linear).setLoops(-1);
  // 5.
  ResetUI();
  GetTutorial();
}

void UIManager::ResetUI() {
  levelStarted = false;
  show(failPanel, false);
  show(winPanel, false);
  GameManager* gm = GameManager::instance.get();
  currentLevel = gm ? gm->currentLvl : 0;
  if (lvlTxt) lvlTxt->text = "LEVEL " + std::to_string(currentLevel);
  currentLevelID = gm ? gm->currentLvlIndex : 0;
  LevelStarted();
}

void UIManager::LevelStarted() {
  if (levelStarted) return;
  world().services().analytics->levelStarted(currentLevel, {{"original_level_id", currentLevelID}});
  levelStarted = true;
}

void UIManager::TogglePanel(bool tg, int failID) {
  (void)failID;  // the fail panel shows the pictures the scene gave it
  const auto& s = world().services();
  if (tg) {
    won_ = true;
    if (!winTexts.empty()) {
      const auto& sprite =
          winTexts[static_cast<std::size_t>(s.random->range(0, static_cast<int>(winTexts.size())))];
      if (winTxtImg) {
        winTxtImg->sprite = sprite;
        if (sprite)
          if (auto* rt = winTxtImg->object().getComponent<eng::RectTransform>())
            rt->sizeDelta = {static_cast<float>(sprite->width), static_cast<float>(sprite->height)};
      }
    }
    if (!emojis.empty()) {
      const auto& sprite =
          emojis[static_cast<std::size_t>(s.random->range(0, static_cast<int>(emojis.size())))];
      if (emojiImg) emojiImg->sprite = sprite;
    }
    startRoutine(OpenCanvas(true, 2));
    s.haptics->play(eng::HapticPreset::Success);
  } else {
    startRoutine(OpenCanvas(false, 1));
    s.haptics->play(eng::HapticPreset::Failure);
    s.analytics->levelFailed(currentLevel, {{"original_level_id", currentLevelID}});
  }
}

eng::Routine UIManager::OpenCanvas(bool win, float wait) {
  co_await eng::WaitSeconds{wait};
  show(win ? winPanel : failPanel, true);
  world().services().audio->play(win ? eng::SoundEffect::Win : eng::SoundEffect::Fail);
  // The reward coins fly from the gain label to the money label.
  if (win && C_CoinExplotion::Instance && gainTxt && inGameMoneyTxt)
    C_CoinExplotion::Instance->PlayReward(&gainTxt->object(), &inGameMoneyTxt->object());
}

void UIManager::_CallCompleteEvent() {
  int next = currentLevelID + 1;
  if (next == world().sceneCount()) next = returnLevel;
  const auto& s = world().services();
  s.store->setInt("LevelIndex", next);
  s.analytics->levelCompleted(currentLevel, {{"original_level_id", currentLevelID}});
}

void UIManager::NextLevel() {
  LoadStoredLevel(world(), returnLevel);
}

void UIManager::ContinueAfterWin() {
  if (!completeReported_) {
    completeReported_ = true;
    _CallCompleteEvent();
  }
  NextLevel();
}

void UIManager::ResetLevel() {
  // A won level has already moved the stored counters on: reloaded, the running scene would
  // read them as the next level's and the win would never be reported. Every restart of a
  // won level (restart button, retry, a pause panel) therefore goes on as the win panel's next
  // button does.
  if (won_) {
    ContinueAfterWin();
    return;
  }
  world().loadScene(world().sceneIndex());
}

namespace {

// A switch's slider slides to `to` in 0.25 s, also while the settings panel that shows it holds
// the game.
void slideSwitch(eng::World& w, const eng::Ref<eng::Slider>& slider, float to) {
  if (!slider) return;
  w.tweenFloat(
       &slider->object(), [slider] { return slider ? slider->value : 0.0f; },
       [slider](float x) {
         if (slider) slider->value = x;
       },
       to, 0.25f)
      .setWhilePaused();
}

// Flips the stored switch `key` (any value but 1 counts as off) with its slider; the new state.
bool flipSwitch(eng::World& w, const char* key, const eng::Ref<eng::Slider>& slider) {
  const auto& s = w.services();
  const int v = s.store->getInt(key, 1);
  slideSwitch(w, slider, v == 1 ? 0.0f : 1.0f);
  s.store->setInt(key, v == 1 ? 0 : 1);
  return v != 1;
}

}  // namespace

void UIManager::ToggleAudio() {
  world().services().audio->setEnabled(flipSwitch(world(), "Sound", soundToggle));
}

void UIManager::ToggleVibration() {
  world().services().haptics->setEnabled(flipSwitch(world(), "Vibration", vibrationToggle));
}

std::string UIManager::AmountText(float amount) {
  if (amount == 0) return "0";  // also -0
  if (std::isfinite(amount) && amount == std::trunc(amount) && std::fabs(amount) < 1e15f) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(amount));
    if (ec == std::errc()) return std::string(buf, end);
  }
  char buf[64];
  auto [end, ec] = eng::floatToChars(buf, buf + sizeof buf, amount);
  if (ec != std::errc()) return "0";
  return std::string(buf, end);
}

void UIManager::UpdateMoney(float amount) {
  const std::string t = AmountText(amount);
  if (inGameMoneyTxt) inGameMoneyTxt->text = t;
  if (GridController* gc = GridController::instance.get())
    if (gc->moneyText) gc->moneyText->text = t;
}

void UIManager::UpdateGainText(float amount) {
  if (gainTxt) gainTxt->text = AmountText(amount);
}

void UIManager::Settings() {
  world().services().analytics->openPrivacyView();
}

void UIManager::GetTutorial() {
  const auto& s = world().services();
  if (!hand || s.store->hasKey("Tutorial")) return;
  hand->setActive(true);
  if (tutorialText) tutorialText->object().setActive(true);
}

void UIManager::SetTutorial() {
  const auto& s = world().services();
  if (!hand || s.store->hasKey("Tutorial")) return;
  hand->setActive(false);
  if (tutorialText) tutorialText->object().setActive(false);
  s.store->setInt("Tutorial", 1);
}

}  // namespace mf
