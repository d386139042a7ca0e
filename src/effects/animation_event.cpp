// Forwards an animation clip's call to the event list set up in the scene.
#include "effects/animation_event.h"

namespace mf {

void AnimationEvent::_OnUpdateValue(int /*x*/) {
  for (auto& action : animEvent)
    if (action) action();
}

}  // namespace mf
