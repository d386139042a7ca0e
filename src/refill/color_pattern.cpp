// The turn of a new match from the pattern of same-coloured matches around its cell: the
// neighbours of its colour, their recorded angles and, for a lone neighbour, its partners.
// The pattern rules themselves are board/rules.h's; CheckColor hands them the cells.
#include <cmath>
#include <string>

#include "board/grid_controller.h"
#include "pieces/match.h"

namespace mf {

namespace {

GridBox* slotOf(const GridBox* cell, int slot) {
  if (!cell || slot < 0 || slot >= static_cast<int>(cell->neighbourGridBox.size())) return nullptr;
  return cell->neighbourGridBox[static_cast<std::size_t>(slot)].get();
}

// Exact comparison of a recorded angle with the three degrees, in order.
bool angleIs(const GridBox* cell, float first, float second, float third) {
  if (!cell || !cell->match) return false;
  const float r = std::fabs(cell->match->rotationYAxis);
  return r == first || r == second || r == third;
}

}  // namespace

bool GridController::CheckGrid(int i, const std::vector<int>& colorMatchIndex, float firstDegree,
                               float secondDegree, float thirdDegree) {
  if (colorMatchIndex.empty()) return false;
  return angleIs(slotOf(cellAt(i), colorMatchIndex[0]), firstDegree, secondDegree, thirdDegree);
}

bool GridController::CheckGrid1(int i, const std::vector<int>& colorMatchIndex, float firstDegree,
                                float secondDegree, float thirdDegree) {
  if (colorMatchIndex.size() < 2) return false;
  return angleIs(slotOf(cellAt(i), colorMatchIndex[1]), firstDegree, secondDegree, thirdDegree);
}

bool GridController::CheckGridTwice(int i, const std::vector<int>& colorMatchIndex,
                                    float firstDegree, float secondDegree, float thirdDegree,
                                    const std::vector<int>& colorMatchIndex2) {
  if (colorMatchIndex.empty() || colorMatchIndex2.empty()) return false;
  const GridBox* first = slotOf(cellAt(i), colorMatchIndex[0]);
  return angleIs(slotOf(first, colorMatchIndex2[0]), firstDegree, secondDegree, thirdDegree);
}

void GridController::CheckColor(int i, int matNumber, eng::Object* matchObject) {
  if (!cellAt(i)) return;
  const rules::PatternTurn t =
      rules::patternTurn(refillBoard(), i, matNumber, refillRules(), *world().services().random);
  if (t.label) world().log(t.label);
  if (t.secondLabel) world().log(t.secondLabel);
  if (t.angle >= 0 && matchObject) matchObject->localEuler = {0, t.angle, 0};
}

}  // namespace mf
