// The board shuffle: the reserve built at start-up flies to the gathering point and out to the
// cells, and a fresh reserve set is built from the level's starting layout.
#include "board/grid_controller.h"
#include "flow/game_manager.h"
#include "pieces/match.h"
#include "stalemate/stalemate.h"

namespace mf {

namespace {
constexpr eng::Vec3 kGatheringPoint{0, -0.114f, 0.88f};
constexpr float kLegSeconds = 0.2f;
}  // namespace

void Stalemate::SetUp(GridController& board) {
  // The reserve: a hidden copy of every cell's starting match, in the cell's place.
  const int cellCount = static_cast<int>(board.gridBoxList.size());
  if (!board.matchObjectList.empty()) {
    const eng::Prefab& tmpl = board.matchObjectList[0];
    for (int a = 0; a < cellCount; ++a) {
      GridBox* cell = board.gridBoxList[static_cast<std::size_t>(a)].get();
      if (!cell) continue;
      eng::Object* copy = board.world().instantiate(tmpl, cell->object().position(), tmpl.euler);
      Match* m = matchPieceOf(copy);
      if (!m) continue;
      shuffles.emplace_back(m);
      shuffles2.emplace_back(m);
      if (a < static_cast<int>(board.startMatchList.size()))
        copy->setEulerAngles(board.startMatchList[static_cast<std::size_t>(a)].euler);
      m->clickOn = true;
      m->gridNumber = a;
      if (Match* placed = cell->match.get()) m->SetColor(placed->colorNumber, board);
      copy->setActive(false);
    }
  }
  // The floors a hint tints, and the checkerboard material each returns to.
  GameManager* gm = GameManager::instance.get();
  for (int j = 0; j < cellCount; ++j) {
    GridBox* cell = board.gridBoxList[static_cast<std::size_t>(j)].get();
    eng::Renderer* r = nullptr;
    if (cell) {
      r = cell->object().getComponent<eng::Renderer>();
      if (!r) r = cell->object().getComponentInChildren<eng::Renderer>();
    }
    gridBoxRend.emplace_back(r);
    matOrijinals.push_back(gm ? (j % 2 == 0 ? gm->one : gm->two) : nullptr);
  }
  tempMat = board.world().resources().material("TempMat");
}

void Stalemate::ShuffleScene(GridController& board) {
  // The matchsticks taken off the board stay in the scene, hidden, for the rest of the level.
  for (auto& cell : board.gridBoxList) {
    if (!cell) continue;
    if (Match* m = cell->activeMatch.get()) m->object().setActive(false);
    cell->activeMatch.reset();
    cell->isFull = false;
  }
  board.sceneMatchList.clear();
  for (auto& m : shuffles2) {
    if (!m) continue;
    m->object().setActive(true);
    board.sceneMatchList.push_back(m);
  }

  const std::size_t last = shuffles2.empty() ? 0 : shuffles2.size() - 1;
  eng::Ref<GridController> self(&board);
  for (std::size_t i = 0; i < shuffles2.size(); ++i) {
    if (i >= board.gridBoxList.size()) break;  // more reserve matchsticks than cells: the rest wait
    Match* m = shuffles2[i].get();
    GridBox* cell = board.gridBoxList[i].get();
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
    board.world()
        .tweenMove(stick.get(), kGatheringPoint, kLegSeconds)
        .onComplete([self, stick, target, isLast] {
          if (!self || !stick || !target) return;
          self->world()
              .tweenMove(stick.get(), target->object().position(), kLegSeconds)
              .setEase(eng::Ease::Linear)
              .onComplete([self, isLast] {
                if (!self) return;
                if (isLast) Stalemate::Of(*self).CreateNewShuffle(*self);
                self->shuffle = false;
              });
        });
  }
}

void Stalemate::CreateNewShuffle(GridController& board) {
  shuffles2.clear();
  if (board.matchObjectList.empty()) return;
  const eng::Prefab& matchTemplate = board.matchObjectList[0];
  for (std::size_t a = 0; a < shuffles.size(); ++a) {
    if (a >= board.startMatchList.size()) return;
    const GridController::StartEntry& start = board.startMatchList[a];
    // A reserve matchstick that has burnt since it went on the board is gone; its cell's
    // starting colour and the cell's place stand in for what it carried.
    Match* source = shuffles[a].get();
    eng::Vec3 from;
    if (source) {
      from = source->object().position();
    } else if (a < board.gridBoxList.size() && board.gridBoxList[a]) {
      from = board.gridBoxList[a]->object().position();
    } else {
      from = start.position;
    }
    const int c = source ? source->colorNumber : start.colorNumber;
    if (c < 0 || static_cast<std::size_t>(c) >= board.matList.size() ||
        static_cast<std::size_t>(c) >= board.matListFront.size())
      return;

    eng::Object* copy = board.world().instantiate(matchTemplate, from, matchTemplate.euler);
    copy->setEulerAngles(start.euler);
    Match* m = copy->getComponent<Match>();
    if (!m) m = copy->getComponentInChildren<Match>();
    if (!m) {
      board.world().destroy(copy);
      return;
    }
    m->clickOn = true;
    m->gridNumber = static_cast<int>(a);
    m->SetColor(c, board);
    copy->setActive(false);
    shuffles2.push_back(m);
  }
}

void GridController::SetUpStalemate() {
  Stalemate::Of(*this).SetUp(*this);
}
void GridController::ShuffleScene() {
  Stalemate::Of(*this).ShuffleScene(*this);
}
void GridController::CreateNewShuffle() {
  Stalemate::Of(*this).CreateNewShuffle(*this);
}

}  // namespace mf
