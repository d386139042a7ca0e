// The periodic move check: the frame-counted timer, the move test (rules::passesMoveTest on
// the board of active matches) and the full-board test.
#include "board/grid_controller.h"
#include "pieces/match.h"
#include "stalemate/stalemate.h"

namespace mf {

Stalemate& Stalemate::Of(GridController& board) {
  if (Stalemate* s = board.object().getComponent<Stalemate>()) return *s;
  return *board.object().addComponent<Stalemate>();
}

const Stalemate* Stalemate::Find(const GridController& board) {
  return board.object().getComponent<Stalemate>();
}

void Stalemate::CountFrame(GridController& board) {
  // Counts frames, not seconds: a hundred additions of 0.01f stay just below 1, so the check
  // runs on every 101st frame.
  timer += 0.01f;
  if (timer > 1) {
    timer = 0;
    MoveControl(board);
  }
}

bool Stalemate::PassesMoveTest(const GridController& board, int n) {
  return rules::passesMoveTest(ActiveBoard(board), n);
}

void Stalemate::MoveControl(GridController& board) {
  const int count = static_cast<int>(board.gridBoxList.size());
  const rules::Board b = ActiveBoard(board);
  for (int n = 0; n < count; ++n) {
    GridBox* cell = board.gridBoxList[static_cast<std::size_t>(n)].get();
    // An unoccupied cell (a burn or a refill is under way) leaves the question for later.
    if (!cell || !cell->isFull || !cell->activeMatch) return;
    // The first cell that offers a move logs the first neighbour that makes it one.
    if (!rules::passesMoveTest(b, n)) continue;
    const int partner = rules::moveTestNeighbours(b, n).cells[0];
    board.world().log(board.gridBoxList[static_cast<std::size_t>(partner)]->object().name);
    return;
  }
  if (GridFullControl(board)) {
    board.shuffle = true;
    board.world().log("Yapilacak Hamle Kalmadi");
    ShuffleScene(board);
  }
}

bool Stalemate::GridFullControl(const GridController& board) {
  for (auto& cell : board.gridBoxList)
    if (!cell || !cell->activeMatch || !cell->isFull) return false;
  return true;
}

// The controller's entry points: the frame hook, and the steps tests and other folders call.
void GridController::lateUpdate() {
  Stalemate::Of(*this).CountFrame(*this);
}
void GridController::MoveControl() {
  Stalemate::Of(*this).MoveControl(*this);
}
bool GridController::GridFullControl() {
  return Stalemate::GridFullControl(*this);
}
bool GridController::PassesMoveTest(int n) {
  return Stalemate::PassesMoveTest(*this, n);
}

}  // namespace mf
