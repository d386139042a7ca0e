// The colour of a new match: a colour of its settled neighbours (or a random one), shifted
// along the level's colour list by the match below it, or above it in the bottom row. The
// rules themselves are board/rules.h's; here the game's cells and rays feed them.
#include <algorithm>
#include <optional>
#include <utility>

#include "board/grid_controller.h"
#include "pieces/match.h"

namespace mf {

rules::RefillRules GridController::refillRules() const {
  rules::RefillRules r;
  r.levelColours = colorNumberInLevel;
  r.colourCount = maxColorCount;
  // Colours are told apart by their look: a colour drawn as another's material is that one.
  for (std::size_t i = 0; i < matList.size(); ++i) {
    int id = -1;
    if (matList[i])
      for (std::size_t j = 0; j < matList.size() && id < 0; ++j)
        if (matList[j] == matList[i]) id = static_cast<int>(j);
    r.colourIds.push_back(id);
  }
  if (r.colourIds.empty()) r.colourIds.push_back(-1);  // no colour has a look
  for (std::size_t k = 0; k < r.rotations.size(); ++k)
    r.rotations[k] = k < rotationList.size() ? rotationList[k] : 0.0f;
  r.autoBurn = otoControl;
  return r;
}

rules::Board GridController::refillBoard() const {
  rules::Board b;
  b.rows = static_cast<int>(gridBoxList.size()) / kBoardColumns;
  b.cells.resize(gridBoxList.size(), rules::Cell{0, 0, rules::State::Empty});
  for (std::size_t g = 0; g < gridBoxList.size(); ++g) {
    const GridBox* cell = gridBoxList[g].get();
    const Match* m = cell ? cell->match.get() : nullptr;
    if (!m) continue;
    rules::State state = rules::State::Dropping;
    if (m->burn)
      state = rules::State::Burning;
    else if (cell->activeMatch.get() == m)
      state = rules::State::Settled;
    b.cells[g] = {m->colorNumber, static_cast<int>(m->YAngle()), state, m->rotationYAxis};
  }
  return b;
}

int GridController::ChooseColor(int gridNumber) {
  const int cellCount = static_cast<int>(gridBoxList.size());
  const int c = MaterialID(GetMat(cellAt(gridNumber)));
  const bool bottomRow = gridNumber >= cellCount - kBoardColumns;
  const GridBox* beside =
      cellAt(bottomRow ? gridNumber - kBoardColumns : gridNumber + kBoardColumns);
  std::optional<int> besideColour;
  if (beside && beside->match) besideColour = beside->match->colorNumber;
  return rules::shiftedColour(c, besideColour, bottomRow, refillRules(),
                              *world().services().random);
}

eng::MaterialPtr GridController::GetMat(GridBox* controlGrid) {
  // The settled matches of the four neighbour cells, above, below, right and left: a cell
  // counts while it has an active match (one still dropping in or burning has none).
  std::vector<int> found;
  const auto at = std::find_if(
      gridBoxList.begin(), gridBoxList.end(),
      [controlGrid](const eng::Ref<GridBox>& c) { return controlGrid && c.get() == controlGrid; });
  if (at != gridBoxList.end())
    found = rules::settledNeighbourColours(ActiveBoard(*this),
                                           static_cast<int>(at - gridBoxList.begin()));
  const int id = rules::startColour(found, refillRules(), *world().services().random);
  return id >= 0 && id < static_cast<int>(matList.size()) ? matList[static_cast<std::size_t>(id)]
                                                          : nullptr;
}

int GridController::MaterialID(const eng::MaterialPtr& mat) {
  if (!mat) return -1;
  for (std::size_t i = 0; i < matList.size(); ++i)
    if (matList[i] == mat) return static_cast<int>(i);
  return -1;
}

int GridController::ChangeColor(int matNumber) {
  return rules::changeColour(colorNumberInLevel, matNumber, *world().services().random);
}

bool GridController::ControlColorList(int matNumber) {
  for (int n : colorNumberInLevel)
    if (n == matNumber) return true;
  return false;
}

}  // namespace mf
