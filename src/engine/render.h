// Render data the front end draws from: materials, renderers with material slots, particles.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"

namespace eng {

struct Material {
  std::string name;
  Color color;
};
using MaterialPtr = std::shared_ptr<Material>;

inline MaterialPtr makeMaterial(std::string name, Color color) {
  return std::make_shared<Material>(Material{std::move(name), color});
}

// A mesh drawn with one material per slot. `mesh` names a shape the front end knows
// ("stick", "floor", "indicator", "burn", "cube", "quad").
class Renderer : public Component {
 public:
  Renderer() { dataOnly_ = true; }
  std::string mesh = "cube";
  Vec3 meshScale{1, 1, 1};  // size of the mesh in the object's local units
  bool castShadows = true;
  // Shared materials; several renderers may hold the same material.
  std::vector<MaterialPtr> materials;

  // The renderer's own instance of slot 0, copied from the shared material the first time it
  // is asked for; changing it changes this renderer alone.
  MaterialPtr material() {
    if (materials.empty()) materials.push_back(makeMaterial("Default", {}));
    if (!ownsFirst_) {
      materials[0] = std::make_shared<Material>(*materials[0]);
      ownsFirst_ = true;
    }
    return materials[0];
  }
  void setMaterials(std::vector<MaterialPtr> m) {
    materials = std::move(m);
    ownsFirst_ = false;
  }

 private:
  bool ownsFirst_ = false;
};

// A particle effect the front end animates from the moment it was last played.
class ParticleEffect : public Component {
 public:
  ParticleEffect() { dataOnly_ = true; }
  std::string kind = "fire";  // "fire", "star", "confetti"
  float duration = 0.6f;
  Color color{1, 0.6f, 0.1f, 1};
  bool playing() const;
  void play();
  void stop() { startTime_ = -1e9; }
  double startTime() const { return startTime_; }
  int playCount() const { return playCount_; }

 private:
  double startTime_ = -1e9;
  int playCount_ = 0;
};

}  // namespace eng
