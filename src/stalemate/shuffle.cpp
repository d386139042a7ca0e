// The board shuffle: the reserve set flies to the gathering point and out to the cells, and a
// fresh reserve set is built from the level's starting layout.
#include "board/grid_controller.h"
#include "pieces/match.h"

namespace mf {

namespace {
constexpr eng::Vec3 kGatheringPoint{0, -0.114f, 0.88f};
constexpr float kLegSeconds = 0.2f;
}  // namespace

void GridController::ShuffleScene() {
  // The matchsticks taken off the board stay in the scene, hidden, for the rest of the level.
  for (auto& cell : gridBoxList) {
    if (!cell) continue;
    if (Match* m = cell->activeMatch.get()) m->object().setActive(false);
    cell->activeMatch.reset();
    cell->isFull = false;
  }
  sceneMatchList.clear();
  for (auto& m : shuffles2) {
    if (!m) continue;
    m->object().setActive(true);
    sceneMatchList.push_back(m);
  }

  const std::size_t last = shuffles2.empty() ? 0 : shuffles2.size() - 1;
  eng::Ref<GridController> self(this);
  for (std::size_t i = 0; i < shuffles2.size(); ++i) {
    if (i >= gridBoxList.size()) break;  // more reserve matchsticks than cells: the rest wait
    Match* m = shuffles2[i].get();
    GridBox* cell = gridBoxList[i].get();
    if (!m || !cell) continue;
    m->gridNumber = static_cast<int>(i);
    m->rotating = false;
    m->clickOn = true;
    cell->isFull = true;
    cell->activeMatch = m;
    // The refill's colour rules read `match`; point it at the matchstick the board now shows.
    cell->match = m;

    eng::Ref<eng::Object> stick(&m->object());
    eng::Ref<GridBox> target(cell);
    const bool isLast = i == last;
    world()
        .tweenMove(stick.get(), kGatheringPoint, kLegSeconds)
        .onComplete([self, stick, target, isLast] {
          if (!self || !stick || !target) return;
          self->world()
              .tweenMove(stick.get(), target->object().position(), kLegSeconds)
              .setEase(eng::Ease::Linear)
              .onComplete([self, isLast] {
                if (!self) return;
                if (isLast) self->CreateNewShuffle();
                self->shuffle = false;
              });
        });
  }
}

void GridController::CreateNewShuffle() {
  shuffles2.clear();
  if (matchObjectList.empty()) return;
  const eng::Prefab& matchTemplate = matchObjectList[0];
  for (std::size_t a = 0; a < shuffles.size(); ++a) {
    if (a >= startMatchList.size()) return;
    const StartEntry& start = startMatchList[a];
    // A reserve matchstick that has burnt since it went on the board is gone; its cell's
    // starting colour and the cell's place stand in for what it carried.
    Match* source = shuffles[a].get();
    eng::Vec3 from;
    if (source) {
      from = source->object().position();
    } else if (a < gridBoxList.size() && gridBoxList[a]) {
      from = gridBoxList[a]->object().position();
    } else {
      from = start.position;
    }
    const int c = source ? source->colorNumber : start.colorNumber;
    if (c < 0 || static_cast<std::size_t>(c) >= matList.size() ||
        static_cast<std::size_t>(c) >= matListFront.size())
      return;

    eng::Object* copy = world().instantiate(matchTemplate, from, matchTemplate.euler);
    copy->setEulerAngles(start.euler);
    Match* m = copy->getComponent<Match>();
    if (!m) m = copy->getComponentInChildren<Match>();
    if (!m) {
      world().destroy(copy);
      return;
    }
    m->clickOn = true;
    m->gridNumber = static_cast<int>(a);
    m->SetColor(c, matList[static_cast<std::size_t>(c)], matListFront[static_cast<std::size_t>(c)]);
    copy->setActive(false);
    shuffles2.push_back(m);
  }
}

}  // namespace mf
