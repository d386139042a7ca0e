// Pause panel wiring: the world's pause holds every clock, so resuming continues the same frame.
#include "scenes/pause_menu.h"

#include "flow/ui_manager.h"

namespace mf {

// Keeps the pause panel's visibility and the world's paused flag in step, driven by buttons bound
// in start() and by Escape. Open() and Resume() set both together; Restart() and Settings() call
// Resume() first, so the panel is hidden and the world unpaused before UIManager acts.
thread_local eng::Ref<PauseMenu> PauseMenu::instance;

namespace {
bool escapePressed(const eng::World& w) {
  return w.input().keysDown.count(eng::Key::Escape) > 0;
}
}  // namespace

void PauseMenu::awake() {
  instance = this;
}

void PauseMenu::start() {
  // Listeners hold this Ref and resolve it on each click, so a click does nothing once get()
  // yields null.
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
  if (panel) panel->setActive(false);
}

void PauseMenu::update() {
  if (!escapePressed(world())) return;
  // Back from the settings panel first, as a back key does.
  UIManager* ui = UIManager::instance.get();
  // With settings showing, Escape closes only them; the return keeps the same key from also
  // pausing.
  if (ui && ui->settingsPanel && ui->settingsPanel->activeSelf()) {
    ui->settingsPanel->setActive(false);
    return;
  }
  Open();
}

void PauseMenu::pausedUpdate() {
  if (escapePressed(world())) Resume();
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
  Resume();
  if (UIManager* ui = UIManager::instance.get()) ui->ResetLevel();
}

void PauseMenu::Settings() {
  Resume();
  UIManager* ui = UIManager::instance.get();
  // Without a UIManager the click has still resumed play.
  if (!ui) return;
  if (ui->isSettingsEnabled && ui->settingsPanel)
    ui->settingsPanel->setActive(true);
  else
    ui->Settings();
}

void PauseMenu::Quit() {
  world().requestQuit();
}

}  // namespace mf
