// The board controller's settings control: logs the press and opens the service's settings view.
#include "board/grid_controller.h"
#include "flow/ui_manager.h"

namespace mf {

void GridController::SettingsButton() {
  world().log("settings");
  if (UIManager::instance) UIManager::instance->Settings();
}

}  // namespace mf
