// Lets an animation clip invoke an event list set up in the scene.
#pragma once

#include <functional>
#include <vector>

#include "engine/world.h"

namespace mf {

class AnimationEvent : public eng::Component {
 public:
  std::vector<std::function<void()>> animEvent;
  void _OnUpdateValue(int x);
};

}  // namespace mf
