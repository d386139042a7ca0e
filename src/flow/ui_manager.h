// The level scene's interface: labels, win/fail/settings panels, switches, level events.
#pragma once

#include <vector>

#include "engine/world.h"

namespace mf {

class UIManager : public eng::Component {
 public:
  static thread_local eng::Ref<UIManager> instance;

  eng::Ref<eng::Text> inGameMoneyTxt;
  eng::Ref<eng::Text> lvlTxt;
  bool isSettingsEnabled = false;
  eng::Ref<eng::Object> settingsPanel;
  eng::Ref<eng::Button> settingsBtn;
  eng::Ref<eng::Button> privacyBtn;
  eng::Ref<eng::Slider> vibrationToggle;
  eng::Ref<eng::Button> vibrationBtn;
  eng::Ref<eng::Slider> soundToggle;
  eng::Ref<eng::Button> soundBtn;
  std::vector<eng::SpritePtr> winTexts;
  std::vector<eng::SpritePtr> emojis;
  eng::Ref<eng::Object> winPanel;
  eng::Ref<eng::Image> emojiImg;
  eng::Ref<eng::Image> winTxtImg;
  eng::Ref<eng::Object> shineImg;
  eng::Ref<eng::Button> nextBtn;
  eng::Ref<eng::Text> gainTxt;
  eng::Ref<eng::Object> failPanel;
  eng::Ref<eng::Image> failTxt;
  eng::Ref<eng::Image> failImg;
  eng::Ref<eng::Button> rtBtn;
  std::vector<eng::SpritePtr> failTextSprites;
  std::vector<eng::SpritePtr> failImgSprites;
  int returnLevel = 5;
  eng::Ref<eng::Button> resetBtn;
  int currentLevel = 0;
  int currentLevelID = 0;
  bool levelStarted = false;
  eng::Ref<eng::Object> hand;
  eng::Ref<eng::Text> tutorialText;
  eng::Ref<eng::Button> settingsCloseBtn;  // the settings panel's close control

  void awake() override;
  void start() override;
  void TogglePanel(bool tg, int failID);
  void UpdateMoney(float amount);
  void UpdateGainText(float amount);
  void LevelStarted();
  void _CallCompleteEvent();
  void Settings();
  void SetTutorial();
  void GetTutorial();
  void NextLevel();
  void ResetLevel();
  void ToggleAudio();
  void ToggleVibration();
  void ResetUI();
  eng::Routine OpenCanvas(bool win, float wait);

  // The text a float amount shows as: whole numbers without a fraction part.
  static std::string AmountText(float amount);

  // The win panel's next button: reports the win once, then loads the stored next scene.
  void ContinueAfterWin();
  // The level was won in this scene (the win panel opens or has opened).
  bool Won() const { return won_; }

 private:
  bool completeReported_ = false;  // the next button reports the win once
  bool won_ = false;               // the level was won in this scene; restart goes on instead
};

}  // namespace mf
