// The hint pulse: the lowest cell that offers a move and its same-coloured direct neighbours
// shift their floors to the hint colour and back.
#include "board/grid_controller.h"
#include "pieces/match.h"
#include "stalemate/stalemate.h"

namespace mf {

namespace {
constexpr float kPulseLegSeconds = 1.0f;

// Tweens a floor's own material to `there`, then to `back`, each leg linear.
void pulseFloor(eng::Renderer& floor, eng::MaterialPtr there, eng::MaterialPtr back) {
  if (!there || !back) return;
  eng::World& w = floor.world();
  eng::Ref<eng::Renderer> rend(&floor);
  w.tweenColor(&floor.object(), floor.material(), there->color, kPulseLegSeconds)
      .setEase(eng::Ease::Linear)
      .onComplete([rend, back] {
        if (!rend) return;
        rend->world()
            .tweenColor(&rend->object(), rend->material(), back->color, kPulseLegSeconds)
            .setEase(eng::Ease::Linear);
      });
}
}  // namespace

void Stalemate::ControlHint(GridController& board) {
  const rules::Board b = ActiveBoard(board);
  for (std::size_t n = 0; n < board.gridBoxList.size(); ++n) {
    GridBox* cell = board.gridBoxList[n].get();
    // Unlike the move check, an unoccupied cell only drops out of the search.
    if (!cell || !cell->isFull || !cell->activeMatch) continue;
    if (!rules::passesMoveTest(b, static_cast<int>(n))) continue;
    if (n >= gridBoxRend.size() || n >= matOrijinals.size()) return;
    if (eng::Renderer* floor = gridBoxRend[n].get()) pulseFloor(*floor, tempMat, matOrijinals[n]);
    cell->NeighbourHint(tempMat, matOrijinals[n]);
    return;
  }
}

void GridController::ControlHint() {
  Stalemate::Of(*this).ControlHint(*this);
}

void GridBox::NeighbourHint(eng::MaterialPtr mat, eng::MaterialPtr mat2) {
  Match* own = activeMatch.get();
  if (!own) return;
  // No bounds here: every same-coloured direct neighbour glows, and all of them return to the
  // hinted cell's floor colour.
  for (std::size_t k = 0; k < 4 && k < neighbourGridBox.size(); ++k) {
    GridBox* g = neighbourGridBox[k].get();
    if (!g || !g->activeMatch || g->activeMatch->colorNumber != own->colorNumber) continue;
    if (eng::Renderer* floor = g->rend.get()) pulseFloor(*floor, mat, mat2);
  }
}

}  // namespace mf
