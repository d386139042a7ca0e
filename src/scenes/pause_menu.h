// The pause panel of a level scene: Escape (or the back key, or the pause button) stops the
// game's clock and offers resume, restart, settings and quit. The settings panel holds the
// game's clock too, and its close goes back to where it was opened from.
#pragma once

#include "engine/ui.h"
#include "engine/world.h"

namespace mf {

class PauseMenu : public eng::Component {
 public:
  static thread_local eng::Ref<PauseMenu> instance;

  eng::Ref<eng::Object> panel;
  eng::Ref<eng::Button> resumeBtn;
  eng::Ref<eng::Button> restartBtn;
  eng::Ref<eng::Button> settingsBtn;
  eng::Ref<eng::Button> quitBtn;
  eng::Ref<eng::Button> pauseBtn;  // the interface's pause button: opens the panel

  void awake() override;
  void start() override;
  void update() override;        // Escape opens the panel (or closes the settings first)
  void pausedUpdate() override;  // Escape goes back one panel: question, settings, pause

  void Open();
  void Resume();
  void Restart();   // through the restart question, as the interface's restart control
  void Settings();  // the settings (or the service's view) in place of the pause panel
  void Quit();
  // The settings panel shown over a held game; closing it goes back to the pause panel when
  // it was opened from there, else to play.
  void OpenSettings(bool fromPause);
  void CloseSettings();

 private:
  bool settingsFromPause_ = false;
};

}  // namespace mf
