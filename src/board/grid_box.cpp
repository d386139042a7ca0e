// A board cell: its markers, its floor material and the building of its eight neighbour slots.
#include "board/grid_box.h"

#include <algorithm>

#include "board/columns.h"
#include "board/grid_controller.h"

namespace mf {

void GridBox::start() {
  if (gosterge) gosterge->setActive(false);
  if (selectedObject) selectedObject->setActive(false);
  if (pasifSelectedObject) pasifSelectedObject->setActive(false);
  eng::Renderer* r = object().getComponent<eng::Renderer>();
  if (!r) r = object().getComponentInChildren<eng::Renderer>();
  rend = r;
  if (r) standartMat = r->material();
}

void GridBox::ClearMat() {
  if (selectedObject) selectedObject->setActive(false);
  if (pasifSelectedObject) pasifSelectedObject->setActive(false);
  clickOn = false;
}

void GridBox::SelectedMat() {
  if (selectedObject) selectedObject->setActive(true);
  if (pasifSelectedObject) pasifSelectedObject->setActive(false);
  clickOn = true;
}

void GridBox::PassiveSelectedMat() {
  if (selectedObject) selectedObject->setActive(false);
  if (pasifSelectedObject) pasifSelectedObject->setActive(true);
  clickOn = true;
}

// The slots are built from the cell's position r in the reversed cell list, where position r
// holds cell N - 1 - r; a neighbour that would leave the board, or wrap to the next row,
// becomes an empty entry so that every cell has exactly eight slots.
void GridBox::AssignNeighbourGridBox() {
  GridController* gc = GridController::instance.get();
  if (!gc) return;
  const auto& list = gc->gridBoxOrjinalList;
  auto it = std::find_if(list.begin(), list.end(),
                         [this](const eng::Ref<GridBox>& b) { return b.get() == this; });
  if (it == list.end()) return;
  const int r = static_cast<int>(it - list.begin());
  const int last = static_cast<int>(list.size()) - 1;

  // slot 0: one step towards the higher cell number in the row
  if (r % kBoardColumns != 0)
    AddMatchtoGiftBoxMore(r, -1, 0);
  else
    neighbourGridBox.emplace_back();
  // slot 1: the row above
  AddMatchtoGiftBox(r, kBoardColumns, last);
  // slot 2: one step towards the lower cell number in the row
  if ((r + 1) % kBoardColumns != 0)
    AddMatchtoGiftBox(r, 1, last);
  else
    neighbourGridBox.emplace_back();
  // slot 3: the row below
  AddMatchtoGiftBoxMore(r, -kBoardColumns, 0);
  // slots 4 to 7: the same four directions, two cells away
  if (r % kBoardColumns != 0 && r % kBoardColumns != 1)
    AddMatchtoGiftBoxMore(r, -2, 0);
  else
    neighbourGridBox.emplace_back();
  AddMatchtoGiftBox(r, 2 * kBoardColumns, last);
  if ((r + 1) % kBoardColumns != 0 && (r + 2) % kBoardColumns != 0)
    AddMatchtoGiftBox(r, 2, last);
  else
    neighbourGridBox.emplace_back();
  AddMatchtoGiftBoxMore(r, -2 * kBoardColumns, 0);
}

void GridBox::AddMatchtoGiftBox(int index, int indexer, int limit) {
  GridController* gc = GridController::instance.get();
  const int pos = index + indexer;
  if (gc && pos <= limit && pos >= 0 && pos < static_cast<int>(gc->gridBoxOrjinalList.size()))
    neighbourGridBox.push_back(gc->gridBoxOrjinalList[static_cast<std::size_t>(pos)]);
  else
    neighbourGridBox.emplace_back();
}

void GridBox::AddMatchtoGiftBoxMore(int index, int indexer, int limit) {
  GridController* gc = GridController::instance.get();
  const int pos = index + indexer;
  if (gc && pos >= limit && pos >= 0 && pos < static_cast<int>(gc->gridBoxOrjinalList.size()))
    neighbourGridBox.push_back(gc->gridBoxOrjinalList[static_cast<std::size_t>(pos)]);
  else
    neighbourGridBox.emplace_back();
}

}  // namespace mf
