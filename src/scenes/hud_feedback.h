// How the level's interface reads at a glance, on top of the labels the game writes: a tick on
// a reached goal, the goal icons centred in their strip, the move count in a warning colour
// when few are left, the win's gain as "+14", money labels that count up as the reward's coins
// land instead of before, and a small wiggle of the hinted match while its floor pulses.
#pragma once

#include <vector>

#include "engine/ui.h"
#include "engine/world.h"

namespace mf {

class GoalObject;

class HudFeedback : public eng::Component {
 public:
  struct Goal {
    eng::Ref<GoalObject> goal;
    eng::Ref<eng::Object> tick;  // shown instead of the count once the goal is reached
  };
  // A label the game writes (kept as it is, not drawn) and the label drawn in its place.
  struct Shown {
    eng::Ref<eng::Text> source;
    eng::Ref<eng::Text> display;
  };

  std::vector<Goal> goals;
  float goalSlot = 180;  // distance between the centres of two goal icons
  eng::Ref<eng::Text> moveCount;
  eng::Color moveInk{1, 1, 1, 1};
  eng::Color moveWarning{1, 0.42f, 0.3f, 1};
  int warnAtMoves = 5;
  Shown gain;                // "14" is drawn as "+14"
  std::vector<Shown> money;  // drawn counting up to the written amount
  eng::Ref<eng::Object> winPanel;
  float coinsLandFrom = 2.0f;    // seconds after the win panel opens: the first coin lands
  float coinsLandUntil = 2.95f;  // the last one

  void start() override;
  void update() override;

 private:
  void updateGoals();
  void updateMoney();
  void updateHintWiggle();
  eng::Ref<eng::Object> wiggling_;  // the body of the hinted match, turned a little
  float shownMoney_ = 0;
  float countFrom_ = 0;
  bool moneyKnown_ = false;
  double panelOpenedAt_ = -1;
};

}  // namespace mf
