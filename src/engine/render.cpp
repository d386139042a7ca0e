// Particle effect play state, timed by the world's frame clock.
#include "engine/render.h"

#include "engine/world.h"

namespace eng {

void ParticleEffect::play() {
  startTime_ = world().time();
  ++playCount_;
}

bool ParticleEffect::playing() const {
  return world().time() - startTime_ < duration;
}

}  // namespace eng
