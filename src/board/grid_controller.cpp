// The board controller's register, creation and move label. Its start-up, which copies the
// match pieces into the cells, is in pieces/board_setup.cpp, beside the pieces it copies.
#include "board/grid_controller.h"

#include <algorithm>
#include <string>

namespace mf {

thread_local eng::Ref<GridController> GridController::instance;

void GridController::awake() {
  if (tubes) tubes->setActive(false);
  instance = this;
  if (donatUI) donatUI->setActive(false);
  if (matchUI) matchUI->setActive(false);
  for (auto& g : goalObjectList)
    if (g) g->object().setActive(false);
}

GridBox* GridController::cellAt(int g) const {
  return g >= 0 && g < static_cast<int>(gridBoxList.size())
             ? gridBoxList[static_cast<std::size_t>(g)].get()
             : nullptr;
}

std::vector<rules::Goal> GridController::ShownGoals() const {
  std::vector<rules::Goal> goals;
  for (const auto& ref : goalObjectList) {
    const GoalObject* widget = ref.get();
    if (!widget || !widget->object().activeSelf()) continue;
    // A goal not yet reached has at least one match to go.
    goals.push_back({widget->colorNumber, 0, widget->isTrue ? 0 : std::max(1, widget->goal)});
  }
  return goals;
}

void GridController::TextUpdate() {
  if (moveCountText) moveCountText->text = std::to_string(moveCount);
}

}  // namespace mf
