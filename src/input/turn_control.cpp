// The board's side of a turn: counting a move and the delayed check for a lost level.
#include <algorithm>

#include "board/grid_controller.h"
#include "flow/ui_manager.h"

namespace mf {

void GridController::RemoveMoveCount() {
  moveCount = std::max(0, moveCount - 1);
  TextUpdate();
}

void GridController::WinFailControl() {
  if (moveCount > 0 || gameEnd) return;
  gameEnd = true;
  if (UIManager* ui = UIManager::instance.get()) ui->TogglePanel(false, 0);
}

}  // namespace mf
