// The periodic move check: the frame-counted timer, the move test and the full-board test.
#include "board/grid_controller.h"
#include "pieces/match.h"
#include "stalemate/stalemate.h"

namespace mf {

namespace {

// The direct slots of a cell that hold a matchstick of its colour, as bits 0 to 3, with the
// per-slot bounds applied: the last row never counts slot 2, the first row never slot 3.
unsigned matchingSlots(const GridController& gc, int n) {
  const int count = static_cast<int>(gc.gridBoxList.size());
  if (n < 0 || n >= count) return 0;
  GridBox* cell = gc.gridBoxList[static_cast<std::size_t>(n)].get();
  if (!cell) return 0;
  Match* own = cell->activeMatch.get();
  if (!own) return 0;
  const bool bounds[4] = {n + 1 < count, n >= 1, n + kBoardColumns < count, n >= kBoardColumns};
  unsigned slots = 0;
  for (int k = 0; k < 4; ++k) {
    if (!bounds[k] || k >= static_cast<int>(cell->neighbourGridBox.size())) continue;
    GridBox* g = cell->neighbourGridBox[static_cast<std::size_t>(k)].get();
    if (!g) continue;
    Match* other = g->activeMatch.get();
    if (other && other->colorNumber == own->colorNumber) slots |= 1u << k;
  }
  return slots;
}

}  // namespace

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
  const unsigned slots = matchingSlots(board, n);
  int matching = 0;
  for (int k = 0; k < 4; ++k)
    if (slots & (1u << k)) ++matching;
  if (matching < 2) return false;
  // A column pair above and below counts only while the cell to the right is taken.
  if (slots == ((1u << 1) | (1u << 3))) {
    const std::size_t right = static_cast<std::size_t>(n) + 1;
    if (right >= board.gridBoxList.size() || !board.gridBoxList[right]) return false;
    return static_cast<bool>(board.gridBoxList[right]->activeMatch);
  }
  return true;
}

void Stalemate::MoveControl(GridController& board) {
  const int count = static_cast<int>(board.gridBoxList.size());
  for (int n = 0; n < count; ++n) {
    GridBox* cell = board.gridBoxList[static_cast<std::size_t>(n)].get();
    // An unoccupied cell (a burn or a refill is under way) leaves the question for later.
    if (!cell || !cell->isFull || !cell->activeMatch) return;
    if (PassesMoveTest(board, n)) {
      const unsigned slots = matchingSlots(board, n);
      for (int k = 0; k < 4; ++k)
        if (slots & (1u << k)) {
          board.world().log(cell->neighbourGridBox[static_cast<std::size_t>(k)]->object().name);
          break;
        }
      return;
    }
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
