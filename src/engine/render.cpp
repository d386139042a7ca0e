// Mesh names, and particle effect play state timed by the world's frame clock.
#include "engine/render.h"

#include "engine/world.h"

namespace eng {

const char* meshName(Mesh mesh) {
  switch (mesh) {
    case Mesh::Floor:
      return "floor";
    case Mesh::Stick:
      return "stick";
    case Mesh::Indicator:
      return "indicator";
    case Mesh::Burn:
      return "burn";
    case Mesh::Cube:
      return "cube";
    case Mesh::Quad:
      return "quad";
  }
  return "cube";
}

void ParticleEffect::play() {
  startTime_ = world().time();
  ++playCount_;
}

bool ParticleEffect::playing() const {
  return world().time() - startTime_ < duration;
}

}  // namespace eng
