// The board controller's start-up: mission selection, the starting board, the hidden shuffle
// reserve, the neighbour slots, the colours in play and burn tuning. It lives beside the match
// pieces because it copies them into the cells.
#include <algorithm>
#include <string>

#include "board/grid_controller.h"
#include "board/remote_tuning.h"
#include "effects/sound_manager.h"
#include "flow/game_manager.h"
#include "pieces/match.h"

namespace mf {

namespace {

// Entry i of v, or an empty one past its ends.
template <class T>
T atOr(const std::vector<T>& v, int i) {
  return i >= 0 && i < static_cast<int>(v.size()) ? v[static_cast<std::size_t>(i)] : T{};
}

}  // namespace

void GridController::start() {
  // 1. camera
  if (eng::Camera* cam = world().mainCamera()) cam->orthographicSize = 18.17f;
  // 2. level label
  if (levelText && GameManager::instance)
    levelText->text = "Lv." + std::to_string(GameManager::instance->currentLvl);
  // 3. the feedback and input components
  soundManager = SoundManager::instance;
  manager = RunningManager();
  // 4. mission, goal widgets, move label and the starting board
  MissionSelect();
  // 5. the cells from the last to the first
  gridBoxOrjinalList.assign(gridBoxList.rbegin(), gridBoxList.rend());
  // 6. neighbour slots, in the order of the reversed list
  for (auto& cell : gridBoxOrjinalList)
    if (cell) cell->AssignNeighbourGridBox();
  // 7. the hidden copy of the starting board that shuffles put back, the cells' floor
  //    renderers and materials after a hint, and the hint tint
  SetUpStalemate();
  // 8. colours in play
  for (int j = 0; j < static_cast<int>(gridBoxList.size()); ++j) {
    GridBox* cell = gridBoxList[static_cast<std::size_t>(j)].get();
    if (cell && cell->match && (colorNumberInLevel.empty() || ControlListInside(j)))
      colorNumberInLevel.push_back(cell->match->colorNumber);
  }
  // 9. burn tuning from the remote configuration
  burnedSpeed = readRemoteTuning(world(), kBurnedSpeed);
  burnedDestroyedTime = readRemoteTuning(world(), kBurnedDestroyedTime);
}

void GridController::MissionSelect() {
  if (GameManager::instance) GameManager::instance->SetRemoteData();
  if (levelNumber < 0 || levelNumber >= static_cast<int>(missionList.size())) return;
  const MatchMission& mission = missionList[static_cast<std::size_t>(levelNumber)];
  maxColorCount = mission.colorCount;
  moveCount = mission.moveCount;
  for (std::size_t i = 0; i < mission.matchGoals.size(); ++i) {
    if (i >= goalObjectList.size()) break;  // the scene carries no more widgets
    GoalObject* widget = goalObjectList[i].get();
    if (!widget) continue;
    const MatchGoals& g = mission.matchGoals[i];
    widget->object().setActive(true);
    widget->SetGoalObject(atOr(matchSpriteList, g.colorNumber), g.colorNumber, g.goal);
  }
  if (matchUI) matchUI->setActive(true);
  TextUpdate();
  CreateScene();
}

bool GridController::ControlListInside(int j) {
  GridBox* cell = cellAt(j);
  if (!cell || !cell->match) return false;
  const int c = cell->match->colorNumber;
  return std::find(colorNumberInLevel.begin(), colorNumberInLevel.end(), c) ==
         colorNumberInLevel.end();
}

void GridController::CreateScene() {
  if (!matchObjectList.empty()) {
    const eng::Prefab& tmpl = matchObjectList[0];
    for (std::size_t a = 0; a < startMatchList.size(); ++a) {
      const StartEntry& entry = startMatchList[a];
      eng::Object* copy = world().instantiate(tmpl, entry.position, tmpl.euler);
      copy->setEulerAngles(entry.euler);
      copy->name = "M_" + std::to_string(a);
      Match* m = matchPieceOf(copy);
      if (!m) continue;
      m->clickOn = true;
      sceneMatchList.emplace_back(m);
      m->gridNumber = static_cast<int>(a);
      if (a < gridBoxList.size()) {
        if (GridBox* cell = gridBoxList[a].get()) {
          cell->match = m;
          cell->activeMatch = m;
          cell->isFull = true;
        }
      }
      m->SetColor(entry.colorNumber, *this);
    }
  }
  burnControlActive = true;
}

}  // namespace mf
