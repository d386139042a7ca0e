// The board's side of burning: the automatic burn scan on its clock (BurnScan), the chain
// bookkeeping that ends in the refill, the level's outcome (the win check when a burn counts
// towards the goals, the loss check when a chain ends or a turn's delay runs out) and a debug
// count.
#include <string>

#include "board/grid_controller.h"
#include "flow/game_manager.h"
#include "flow/ui_manager.h"
#include "pieces/burn_scan.h"
#include "pieces/match.h"

namespace mf {

void GridController::update() {
  if (world().input().keyHeld(eng::Key::Q) && gridBoxList.size() > 7) {
    if (GridBox* cell = gridBoxList[7].get())
      if (Match* m = cell->activeMatch.get())
        world().log(std::to_string(CountSameColorNeighbors(m->colorNumber, 7)));
  }
  BurnScan::Of(*this).CountFrame(*this);
}

BurnScan& BurnScan::Of(GridController& board) {
  if (BurnScan* s = board.object().getComponent<BurnScan>()) return *s;
  return *board.object().addComponent<BurnScan>();
}

void BurnScan::CountFrame(GridController& board) {
  if (board.rotatingObject || board.shuffle || !board.otoControl || board.gameEnd ||
      !board.burnControlActive)
    return;
  burnedTime += 4 * board.world().deltaTime();
  if (burnedTime > 1) {
    burnedTime = 0;
    BurnControl(board);
  }
}

void BurnScan::BurnControl(GridController& board) {
  int started = 0;
  // One read of the contacts for the pass, read again after every burn it starts (a burn
  // changes what counts).
  std::optional<ContactReader> contacts;
  for (std::size_t g = 0; g < board.gridBoxList.size(); ++g) {
    GridBox* cell = board.gridBoxList[g].get();
    if (!cell || !cell->isFull) continue;
    Match* m = cell->activeMatch.get();
    if (!m || m->rotating) continue;
    if (board.rotatingObject) return;
    if (m->controlOn || m->burn || !m->clickOn) continue;
    if (!contacts) contacts.emplace(&board);
    if (!m->MinimumCountControl(*contacts)) continue;
    if (!m->HasDirection(m->endingDirection)) {
      // Without burn steps for that direction the burn would never end; leave the match
      // free instead of locking it for the rest of the level.
      m->LogMissingDirection(m->endingDirection);
      continue;
    }
    m->controlOn = true;
    m->CenterControl();
    // The burn belongs to the board controller: it ends with the board, not with the scan.
    board.startRoutine(m->BurnMatch(m->endingDirection));
    contacts.reset();
    ++started;
  }
  if (started > 0) {
    board.burnControlActive = false;
    burnedTime = 0;
  }
}

void GridController::EndBurn() {
  --activeBurnedCount;
  if (activeBurnedCount > 0) return;
  invoke(kPositionControlCall, 0.2f, [this] { PositionControl(); });
  // The chain is over and the player's turn with it, unless it spent the last move of a
  // level decided before.
  const bool lostNow = WinFailControl();
  if (!rules::outOfMoves(moveCount) || lostNow) rotatingObject = false;
}

bool GridController::WinFailControl() {
  if (!rules::outOfMoves(moveCount) || gameEnd) return false;
  gameEnd = true;
  if (UIManager* ui = UIManager::instance.get()) ui->TogglePanel(false, 0);
  return true;
}

void GridController::FakeTextUpdate(int colour) {
  for (auto& ref : goalObjectList) {
    GoalObject* goal = ref.get();
    if (goal && goal->object().activeSelf() && goal->colorNumber == colour) goal->AddCount();
  }
  if (!rules::won(ShownGoals()) || gameEnd) return;
  gameEnd = true;
  if (GameManager* gm = GameManager::instance.get()) gm->CheckEndGame();
}

int GridController::CountSameColorNeighbors(int targetColour, int index) {
  int column = index % 5;
  int row = index / 5;
  const int offsets[3][2] = {{1, 0}, {-1, 0}, {0, 1}};
  int count = 0;
  for (const auto& d : offsets) {
    int c = column + d[0];
    int r = row + d[1];
    if (c < 0 || c > 4 || r < 0 || r > 5) continue;
    int n = r * 5 + c;
    GridBox* cell = cellAt(n);
    if (cell && cell->activeMatch && cell->activeMatch->colorNumber == targetColour) ++count;
  }
  return count;
}

}  // namespace mf
