// The reward coin flight: a burst of coins that spring from a button in a ring and fly to a
// target, and single pictures flown from a point of the board to a place on the screen.
#pragma once

#include <vector>

#include "engine/world.h"

namespace mf {

// Screen positions of interface objects, in pixels from the bottom-left of the screen: the
// centre of an element's rectangle.
eng::Vec3 screenPositionOf(const eng::Object& o);
// A flown picture sits at an offset from its parent's centre: its local position, or the
// anchored position of a RectTransform anchored at the parent's centre.
eng::Vec3 flightOffsetOf(const eng::Object& o);
void setFlightOffset(eng::Object& o, eng::Vec3 offset);
// The offset that puts `o`'s point at screen point `screen` under its current parent.
eng::Vec3 offsetForScreen(const eng::Object& o, eng::Vec3 screen);
// Moves `o`'s offset to `to`, landing exactly on it.
eng::Tween tweenFlightOffset(eng::Object& o, eng::Vec3 to, float seconds);

class C_CoinExplotion : public eng::Component {
 public:
  static thread_local eng::Ref<C_CoinExplotion> Instance;

  eng::Prefab coinSprite;
  eng::Prefab donatObject;
  int count = 20;
  float radius = 5;
  std::vector<eng::Ref<eng::Object>> coList;
  eng::Ref<eng::Object> end;
  eng::Ref<eng::Object> wordElmasParent;
  eng::Ref<eng::Camera> cam;

  void awake() override;
  void start() override;

  // The coin burst from `button` to `endPos`; the caller starts it.
  eng::Routine ParaEffect(eng::Object* button, eng::Object* endPos);
  void AddElmasEffectWordToCanvas(eng::Vec3 wordPos);
  void AddUIObject(eng::Vec3 wordPos, eng::Object* uiPosition, float _time);

  // Starts a burst: the win panel's reward coins fly from `from` to `to` (the money label).
  void PlayReward(eng::Object* from, eng::Object* to);

 private:
  void Finalde();
  void FlyToCanvas(const eng::Prefab& picture, eng::Vec3 wordPos, eng::Object* target,
                   float seconds, eng::Ease ease);
};

}  // namespace mf
