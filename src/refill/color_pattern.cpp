// The turn of a new match from the pattern of same-coloured matches around its cell: the
// neighbours of its colour, their recorded angles and, for a lone neighbour, its partners.
#include <cmath>
#include <string>

#include "board/grid_controller.h"
#include "pieces/match.h"

namespace mf {

namespace {

// The recorded angles the pattern check tells apart; recorded angles stay below 360, so the
// third member of each set is never met.
constexpr float kVertical[] = {90, 270, 540};
constexpr float kHorizontal[] = {0, 180, 360};

GridBox* slotOf(const GridBox* cell, int slot) {
  if (!cell || slot < 0 || slot >= static_cast<int>(cell->neighbourGridBox.size())) return nullptr;
  return cell->neighbourGridBox[static_cast<std::size_t>(slot)].get();
}

bool holdsColour(const GridBox* cell, int colour) {
  return cell && cell->match && cell->match->colorNumber == colour;
}

bool inRow(int slot) {
  return slot == 0 || slot == 2;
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
  GridBox* cell = cellAt(i);
  if (!cell) return;

  enum class Turn { None, To90, To180, Random };
  auto apply = [&](const char* label, Turn turn) {
    if (label) world().log(label);
    switch (turn) {
      case Turn::To90:
        if (matchObject) matchObject->localEuler = {0, 90, 0};
        break;
      case Turn::To180:
        if (matchObject) matchObject->localEuler = {0, 180, 0};
        break;
      case Turn::Random: {
        eng::Random* random = world().services().random;
        const int k = random->range(1, 3);
        if (matchObject) matchObject->localEuler = {0, 90.0f * static_cast<float>(k), 0};
        break;
      }
      case Turn::None:
        // The pattern names a replacement colour here; the match keeps the candidate colour
        // its caller gives it, but the draw it may take stays in the generator's sequence.
        (void)ChangeColor(matNumber);
        break;
    }
  };

  // 1. the direct neighbour slots holding a match of the candidate colour
  std::vector<int> colorMatchIndex;
  for (int s = 0; s < 4; ++s)
    if (holdsColour(slotOf(cell, s), matNumber)) colorMatchIndex.push_back(s);
  const std::size_t n = colorMatchIndex.size();

  auto vertical = [&] {
    return CheckGrid(i, colorMatchIndex, kVertical[0], kVertical[1], kVertical[2]);
  };
  auto horizontal = [&] {
    return CheckGrid(i, colorMatchIndex, kHorizontal[0], kHorizontal[1], kHorizontal[2]);
  };
  auto secondVertical = [&] {
    return CheckGrid1(i, colorMatchIndex, kVertical[0], kVertical[1], kVertical[2]);
  };

  if (n == 0) {
    apply("B1", Turn::Random);
    apply("A26", Turn::None);
    return;
  }
  if (n == 3) return apply("A25", Turn::None);
  if (n == 4) return apply("A26", Turn::None);

  const int fSlot = colorMatchIndex[0];
  if (n == 1) {
    // 2. the first neighbour's own partners of the candidate colour, the new cell left out
    GridBox* first = slotOf(cell, fSlot);
    std::vector<int> colorMatchIndex2;
    for (int s = 0; s < 4; ++s) {
      GridBox* p = slotOf(first, s);
      if (p == cell) continue;
      if (holdsColour(p, matNumber)) colorMatchIndex2.push_back(s);
    }
    const std::size_t m = colorMatchIndex2.size();
    if (m == 0) return apply("A1", Turn::Random);

    auto partnerInRow = [&] { return inRow(colorMatchIndex2[0]); };
    auto partnerVertical = [&] {
      return CheckGridTwice(i, colorMatchIndex, kVertical[0], kVertical[1], kVertical[2],
                            colorMatchIndex2);
    };

    if (fSlot == 0 || (fSlot == 2 && m == 1)) {
      if (vertical()) {
        if (!partnerInRow()) return apply("A4", Turn::To90);
        if (partnerVertical()) return apply("A2", Turn::Random);
        return apply("A3", Turn::To90);
      }
      if (partnerInRow()) return apply("A5", Turn::None);
      if (partnerVertical()) return apply("A6", Turn::None);
      return apply("A7", Turn::Random);
    }
    if (m == 1) {  // first neighbour in the column
      if (vertical()) {
        if (!partnerInRow()) return apply("A10", Turn::None);
        if (partnerVertical()) return apply("A8", Turn::Random);
        return apply("A9", Turn::None);
      }
      if (partnerInRow()) return apply("A11", Turn::To180);
      if (partnerVertical()) return apply("A12", Turn::To180);
      return apply("A13", Turn::Random);
    }
    if (fSlot == 2) return vertical() ? apply("A14", Turn::To90) : apply("A15", Turn::None);
    return vertical() ? apply("A16", Turn::None) : apply("A17", Turn::To180);
  }

  // n == 2
  const bool secondInRow = inRow(colorMatchIndex[1]);
  if (inRow(fSlot)) {
    if (vertical()) {
      if (secondInRow) return apply(nullptr, Turn::To90);
      if (secondVertical()) return apply(nullptr, Turn::To90);
      return apply(nullptr, Turn::Random);
    }
    if (secondInRow) return apply(nullptr, Turn::None);
    if (secondVertical()) return apply(nullptr, Turn::None);
    return apply(nullptr, Turn::To180);
  }
  // first neighbour above the new cell, tested against the horizontal set
  if (horizontal()) {
    if (!secondInRow) return apply("A20", Turn::To180);
    if (secondVertical()) return apply("A18", Turn::Random);
    return apply("A19", Turn::To180);
  }
  if (secondInRow) {
    if (secondVertical()) return apply("A21", Turn::Random);
    return apply("A22", Turn::None);
  }
  if (secondVertical()) return apply("A23", Turn::None);
  return apply("A24", Turn::To180);
}

}  // namespace mf
