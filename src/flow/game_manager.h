// The game manager (money, level counters, the win reward) and the boot component.
#pragma once

#include <cstdint>

#include <string>

#include "board/level_data.h"
#include "engine/world.h"

namespace mf {

class GameManager : public eng::Component {
 public:
  static thread_local eng::Ref<GameManager> instance;
  enum class State : int { pause = 0, play = 1 };

  eng::Ref<eng::ParticleEffect> confettiFX;
  LevelDataSO* LevelData = nullptr;  // the level table, owned by the game
  std::string str;
  State gameState = State::pause;
  float money = 0;
  int currentLvl = 0;
  int currentLvlIndex = 0;
  eng::MaterialPtr one;
  eng::MaterialPtr two;

  void awake() override;
  void start() override;
  void update() override;  // the K key
  void SetRemoteData();
  void CheckEndGame();
  void SetState(bool tg) { gameState = tg ? State::play : State::pause; }
  bool CanPlay() const { return gameState == State::play; }
  float GetMoney() const { return money; }
  int GetLevel() const { return currentLvl; }
  int GetLevelIndex() const { return currentLvlIndex; }
};

// Loads the level scene stored under "LevelIndex" (default 2). A stored number the build has
// no level scene for is corrected first: one past the last scene (the game was closed between
// the win of the last level and its completion report) goes where that report would have sent
// play, `returnLevel` clamped into the level scenes; any other number goes to scene 2. The
// corrected number is stored, so that the level scene's counters and its completion report
// follow the scene that actually runs; the other counters are left alone. One debug line says
// what was done.
void LoadStoredLevel(eng::World& world, int returnLevel);

// The level scene that plays the player's level `level` (1 = the first level, scene 2): the
// scenes in build order, then round again from `returnLevel` after the last one, as wins lead
// there; -1 when the build holds no level scene.
int SceneOfLevel(std::int64_t level, int sceneCount, int returnLevel);

// The scene number LoadStoredLevel loads for a stored "LevelIndex"; -1 when the build holds no
// level scene at all.
int PlayableLevelIndex(int stored, int sceneCount, int returnLevel);

// The boot scene's only component: loads the stored level scene.
class Load : public eng::Component {
 public:
  int returnLevel = 5;  // where play goes on after the last level scene of the build
  void awake() override;
};

// The service start-up scene: once the analytics service has started, loads the boot scene.
class ServiceStartup : public eng::Component {
 public:
  void awake() override;
};

}  // namespace mf
