// The game manager (money, level counters, the win reward, the remote level table), the boot
// component and the service start-up scene.
#include "flow/game_manager.h"

#include <algorithm>
#include <limits>
#include <string>

#include "board/grid_controller.h"
#include "board/level_file.h"
#include "flow/ui_manager.h"

namespace mf {

thread_local eng::Ref<GameManager> GameManager::instance;

namespace {

// A stored counter plus one; the largest 32-bit value stays where it is instead of
// overflowing (a counter read from a damaged or edited store may hold anything).
int OneMore(int v) {
  return v == std::numeric_limits<int>::max() ? v : v + 1;
}

}  // namespace

void GameManager::awake() {
  instance = this;
  const auto& s = world().services();
  money = s.store->getFloat("Player_Money", 0);
  currentLvl = s.store->getInt("LEVEL", 1);
  currentLvlIndex = s.store->getInt("LevelIndex", 2);
}

void GameManager::start() {
  if (UIManager::instance) UIManager::instance->UpdateMoney(money);
}

void GameManager::update() {
  // Debug shortcut: wins the level at once, every time it is pressed.
  if (world().input().keyDown(eng::Key::K)) CheckEndGame();
}

void GameManager::SetRemoteData() {
  if (!LevelData) return;
  str = levelTableToJson(*LevelData);
  const auto& s = world().services();
  const std::string value = s.remote->getString("LevelDataSettings", "");
  if (value == "") return;

  // A remote value that cannot be used leaves the scene's missions as they are; one debug line
  // says why, so that a bad configuration shows up without breaking the level.
  if (auto fault = readLevelTableOver(*LevelData, value)) {
    world().log("LevelDataSettings ignored: " + *fault);
    return;
  }
  const int rowIndex = currentLvlIndex - 2;
  const int rows = static_cast<int>(LevelData->levelDatas.size());
  if (rowIndex < 0 || rowIndex >= rows) {
    world().log("LevelDataSettings ignored: no row for level scene " +
                std::to_string(currentLvlIndex) + " (table has " + std::to_string(rows) + " rows)");
    return;
  }
  GridController* gc = GridController::instance.get();
  if (!gc) return;
  if (gc->missionList.empty()) {
    world().log("LevelDataSettings ignored: level scene " + std::to_string(currentLvlIndex) +
                " has no mission");
    return;
  }
  const mf::LevelData& row = LevelData->levelDatas[static_cast<std::size_t>(rowIndex)];
  MatchMission& mission = gc->missionList[0];
  if (!row.matchTargets.empty() && mission.matchGoals.empty()) {
    world().log("LevelDataSettings ignored: row " + std::to_string(rowIndex) + " has " +
                std::to_string(row.matchTargets.size()) +
                " targets but the first mission has no goal entry");
    return;
  }

  // The row must obey every rule a level file's mission obeys; a row that breaks one is
  // ignored as a whole. With K goal entries and T targets the mission ends with K + T - 1.
  const std::size_t goals = row.matchTargets.empty()
                                ? mission.matchGoals.size()
                                : mission.matchGoals.size() + row.matchTargets.size() - 1;
  if (auto fault = checkMissionRow(row, goals, static_cast<int>(gc->goalObjectList.size()),
                                   "levelDatas[" + std::to_string(rowIndex) + "]")) {
    world().log("LevelDataSettings ignored: " + fault->keyPath + ": " + fault->message);
    return;
  }

  mission.moveCount = row.moveCount;
  mission.colorCount = row.colorCount;
  for (std::size_t i = 0; i < row.matchTargets.size(); ++i) {
    // Every target after the first brings a fresh goal entry; the targets are written over
    // the first entries in order.
    if (i > 0) mission.matchGoals.push_back(MatchGoals{0, 0});
    mission.matchGoals[i].goal = row.matchTargets[i].goal;
    mission.matchGoals[i].colorNumber = row.matchTargets[i].colorNumber;
  }
}

void GameManager::CheckEndGame() {
  const auto& s = world().services();
  // 1. confetti, with the effects under it
  if (confettiFX) {
    std::vector<eng::ParticleEffect*> effects;
    confettiFX->object().getComponentsInChildren(effects);
    for (auto* e : effects) e->play();
  }
  // 2. the reward, 12 to 18
  const int reward = s.random->range(12, 19);
  // 3. money
  money += static_cast<float>(reward);
  s.store->setFloat("Player_Money", money);
  // 4. labels
  if (UIManager* ui = UIManager::instance.get()) {
    ui->UpdateGainText(static_cast<float>(reward));
    ui->UpdateMoney(money);
    // 5. the win panel
    ui->TogglePanel(true, 0);
  }
  // 6.-8. counters; the running scene keeps its own number in currentLvlIndex
  currentLvl = OneMore(currentLvl);
  s.store->setInt("LEVEL", currentLvl);
  s.store->setInt("LevelNumber", OneMore(s.store->getInt("LevelNumber", 0)));
  s.store->setInt("LevelIndex", OneMore(s.store->getInt("LevelIndex", 2)));
}

int PlayableLevelIndex(int stored, int sceneCount, int returnLevel) {
  if (sceneCount <= 2) return -1;
  if (stored >= 2 && stored < sceneCount) return stored;
  if (stored == sceneCount) return std::clamp(returnLevel, 2, sceneCount - 1);
  return 2;
}

int SceneOfLevel(std::int64_t level, int sceneCount, int returnLevel) {
  if (sceneCount <= 2) return -1;
  const std::int64_t scene = std::max<std::int64_t>(level, 1) + 1;
  if (scene < sceneCount) return static_cast<int>(scene);
  const int from = std::clamp(returnLevel, 2, sceneCount - 1);
  return from + static_cast<int>((scene - sceneCount) % (sceneCount - from));
}

void LoadStoredLevel(eng::World& world, int returnLevel) {
  const auto& s = world.services();
  const int stored = s.store->getInt("LevelIndex", 2);
  const int count = world.sceneCount();
  const int target = PlayableLevelIndex(stored, count, returnLevel);
  if (target < 0) {
    world.log("LevelIndex " + std::to_string(stored) + ": the build holds no level scene");
    return;
  }
  if (target != stored) {
    world.log("LevelIndex " + std::to_string(stored) + " names no level scene (build has " +
              std::to_string(count) + " scenes): loading scene " + std::to_string(target));
    s.store->setInt("LevelIndex", target);
  }
  world.loadScene(target);
}

void Load::awake() {
  LoadStoredLevel(world(), returnLevel);
}

// The services start with the game itself (Game::start); this scene hands over to the boot.
void ServiceStartup::awake() {
  world().loadScene(1);
}

}  // namespace mf
