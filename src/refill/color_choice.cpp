// The colour of a new match: a colour of its settled neighbours (or a random one), shifted
// along the level's colour list by the match below it, or above it in the bottom row.
#include <algorithm>
#include <utility>

#include "board/grid_controller.h"
#include "pieces/match.h"

namespace mf {

template <class T>
void GridController::ShuffleList(std::vector<T>& inputList) {
  eng::Random* random = world().services().random;
  const int count = static_cast<int>(inputList.size());
  for (int i = 0; i < count - 1; ++i) {
    const int r = random->range(i, count);
    std::swap(inputList[static_cast<std::size_t>(i)], inputList[static_cast<std::size_t>(r)]);
  }
}

int GridController::ChooseColor(int gridNumber) {
  const int cellCount = static_cast<int>(gridBoxList.size());
  const int k = static_cast<int>(colorNumberInLevel.size());
  int c = MaterialID(GetMat(cellAt(gridNumber)));

  const bool bottomRow = gridNumber >= cellCount - 8;
  if (!bottomRow) {
    GridBox* below = cellAt(gridNumber + 8);
    if (below && below->match) {
      const int b = below->match->colorNumber;
      eng::Random* random = world().services().random;
      const int s = random->range(0, 2);
      if (b + 1 >= k - 1)
        c = ChangeColor(c);
      else if (s == 0)
        c = ChangeColor(b);
      else
        c = ChangeColor(b + 1);
    }
  } else {
    GridBox* above = cellAt(gridNumber - 8);
    if (above && above->match) {
      const int a = above->match->colorNumber;
      c = a + 1 >= k - 1 ? ChangeColor(c) : ChangeColor(a);
    }
  }
  return c;
}

eng::MaterialPtr GridController::GetMat(GridBox* controlGrid) {
  eng::Random* random = world().services().random;
  if (controlGrid) {
    eng::Vec3 origin = controlGrid->object().position();
    origin.y -= 0.5f;
    static constexpr eng::Vec3 kDirections[] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}};
    std::vector<eng::MaterialPtr> found;
    for (const eng::Vec3& dir : kDirections) {
      auto hit = world().raycast(origin, dir, 5, gridMask);
      if (!hit || !hit->object) continue;
      GridBox* box = hit->object->getComponent<GridBox>();
      // Only settled matches count: one still dropping in or burning has no activeMatch.
      if (!box || !box->activeMatch) continue;
      const int n = box->activeMatch->colorNumber;
      if (n < 0 || n >= static_cast<int>(matList.size())) continue;
      const eng::MaterialPtr& mat = matList[static_cast<std::size_t>(n)];
      if (std::find(found.begin(), found.end(), mat) == found.end()) found.push_back(mat);
    }
    if (!found.empty()) {
      ShuffleList(found);
      return found.front();
    }
  }
  if (maxColorCount <= 0) return nullptr;
  const int r = random->range(0, maxColorCount);
  return r < static_cast<int>(matList.size()) ? matList[static_cast<std::size_t>(r)] : nullptr;
}

int GridController::MaterialID(const eng::MaterialPtr& mat) {
  if (!mat) return -1;
  for (std::size_t i = 0; i < matList.size(); ++i)
    if (matList[i] == mat) return static_cast<int>(i);
  return -1;
}

int GridController::ChangeColor(int matNumber) {
  const int k = static_cast<int>(colorNumberInLevel.size());
  const auto it = std::find(colorNumberInLevel.begin(), colorNumberInLevel.end(), matNumber);
  const int a =
      it == colorNumberInLevel.end() ? -1 : static_cast<int>(it - colorNumberInLevel.begin());
  if (ControlColorList(matNumber)) {
    // The colours follow each other in list order; the last is followed by the second entry.
    // A one-colour level has no second entry: its colour follows itself.
    if (k == 1) return colorNumberInLevel[0];
    int j = a + 1;
    if (j > k - 1) j = a + 1 - (k - 1);
    return colorNumberInLevel[static_cast<std::size_t>(j)];
  }
  eng::Random* random = world().services().random;
  if (k == 0) return matNumber;  // no colour in play to change to
  return colorNumberInLevel[static_cast<std::size_t>(random->range(a + 1, k))];
}

bool GridController::ControlColorList(int matNumber) {
  for (int n : colorNumberInLevel)
    if (n == matNumber) return true;
  return false;
}

}  // namespace mf
