// The board's side of a turn: counting a move. The delayed check for a lost level a turn
// schedules is the loss check of pieces/burn_control.cpp.
#include <algorithm>

#include "board/grid_controller.h"

namespace mf {

void GridController::RemoveMoveCount() {
  moveCount = std::max(0, moveCount - 1);
  TextUpdate();
}

}  // namespace mf
