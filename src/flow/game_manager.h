// The game manager (money, level counters, the win reward) and the boot component.
#pragma once

#include <string>

#include "board/level_data.h"
#include "engine/world.h"

namespace mf {

class GameManager : public eng::Component {
 public:
  static eng::Ref<GameManager> instance;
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

// The boot scene's only component: loads the stored level scene.
class Load : public eng::Component {
 public:
  void awake() override;
};

// The service start-up scene: once the analytics service has started, loads the boot scene.
class ServiceStartup : public eng::Component {
 public:
  void awake() override;
};

}  // namespace mf
