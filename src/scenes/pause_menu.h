// The pause panel of a level scene: Escape (or the back key, or the pause button) stops the
// game's clock and offers resume, restart, settings and quit.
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
  void pausedUpdate() override;  // Escape resumes

  void Open();
  void Resume();
  void Restart();   // through the UI manager's restart, as the restart button does
  void Settings();  // resumes and shows the settings (or the service's view)
  void Quit();
};

}  // namespace mf
