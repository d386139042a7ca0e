// Pause panel wiring: the world's pause holds every clock, so resuming continues the same frame.
#include "scenes/pause_menu.h"

#include "flow/ui_manager.h"
#include "scenes/level_panels.h"

namespace mf {

thread_local eng::Ref<PauseMenu> PauseMenu::instance;

namespace {
bool escapePressed(const eng::World& w) {
  return w.input().keysDown.count(eng::Key::Escape) > 0;
}

bool settingsShown() {
  UIManager* ui = UIManager::instance.get();
  return ui && ui->settingsPanel && ui->settingsPanel->activeSelf();
}
}  // namespace

void PauseMenu::awake() {
  instance = this;
}

void PauseMenu::start() {
  eng::Ref<PauseMenu> self(this);
  auto bind = [&](eng::Ref<eng::Button>& b, void (PauseMenu::*action)()) {
    if (b)
      b->addListener([self, action] {
        if (PauseMenu* p = self.get()) (p->*action)();
      });
  };
  bind(resumeBtn, &PauseMenu::Resume);
  bind(restartBtn, &PauseMenu::Restart);
  bind(settingsBtn, &PauseMenu::Settings);
  bind(quitBtn, &PauseMenu::Quit);
  bind(pauseBtn, &PauseMenu::Open);
  // The UI manager's own controls show and hide the settings panel; the game holds while it
  // shows.
  if (UIManager* ui = UIManager::instance.get()) {
    if (ui->isSettingsEnabled && ui->settingsBtn)
      ui->settingsBtn->addListener([self] {
        if (self) self->OpenSettings(false);
      });
    if (ui->settingsCloseBtn)
      ui->settingsCloseBtn->addListener([self] {
        if (self) self->CloseSettings();
      });
  }
  if (panel) panel->setActive(false);
}

void PauseMenu::update() {
  if (!escapePressed(world())) return;
  // Back from the settings panel first, as a back key does.
  if (settingsShown()) {
    CloseSettings();
    return;
  }
  Open();
}

void PauseMenu::pausedUpdate() {
  if (!escapePressed(world())) return;
  LevelPanels* panels = LevelPanels::instance.get();
  if (panels && panels->ConfirmShown())
    panels->CancelRestart();
  else if (settingsShown())
    CloseSettings();
  else if (panel && panel->activeSelf())
    Resume();
}

void PauseMenu::Open() {
  if (panel) panel->setActive(true);
  world().setPaused(true);
}

void PauseMenu::Resume() {
  if (panel) panel->setActive(false);
  world().setPaused(false);
}

void PauseMenu::Restart() {
  if (LevelPanels* panels = LevelPanels::instance.get()) {
    panels->AskRestart(true);
    return;
  }
  Resume();
  if (UIManager* ui = UIManager::instance.get()) ui->ResetLevel();
}

void PauseMenu::Settings() {
  UIManager* ui = UIManager::instance.get();
  if (!ui) return;
  if (ui->isSettingsEnabled && ui->settingsPanel) {
    OpenSettings(true);
    return;
  }
  Resume();
  ui->Settings();
}

void PauseMenu::OpenSettings(bool fromPause) {
  UIManager* ui = UIManager::instance.get();
  if (!ui || !ui->settingsPanel) return;
  settingsFromPause_ = fromPause;
  if (panel) panel->setActive(false);
  ui->settingsPanel->setActive(true);
  world().setPaused(true);
}

void PauseMenu::CloseSettings() {
  UIManager* ui = UIManager::instance.get();
  if (ui && ui->settingsPanel) ui->settingsPanel->setActive(false);
  if (settingsFromPause_) {
    settingsFromPause_ = false;
    Open();
    return;
  }
  world().setPaused(false);
}

void PauseMenu::Quit() {
  world().requestQuit();
}

}  // namespace mf
