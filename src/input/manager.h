// The input component: idle-hint counter, picking a match with the press ray, the quarter turn.
#pragma once

#include "engine/world.h"

namespace mf {

class Match;
class GridController;
class SoundManager;

class Manager : public eng::Component {
 public:
  static thread_local eng::Ref<Manager> instance;
  // The name of the delayed check for a lost level a turn schedules (and a further turn
  // schedules again).
  static constexpr const char* kWinFailControlCall = "Win_FailControl";

  eng::Ref<Match> mainMatch;
  eng::Ref<GridController> gridController;
  eng::LayerMask mask = 0;  // layers of the matches' picking colliders (scene)
  eng::Ref<SoundManager> soundManager;
  eng::Vec3 turnVector{};
  float timer = 0;
  float tempTimer = 10;

  void awake() override;
  void start() override;
  void update() override;
  void HintActive();

 private:
  void RayControl();
  void Win_FailControl();
  void TurnEnd(Match* m);
  // True for a match that is hidden or no longer the active match of its cell.
  static bool Retired(const GridController& gc, const Match& m);
};

}  // namespace mf
