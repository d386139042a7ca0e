// Render data the front end draws from: materials, renderers with material slots, particles.
// Everything the front end needs to draw is here as data; names are for people and the dump.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"

namespace eng {

struct Material {
  std::string name;
  Color color;
  // The match colour number it shows (-1 for none): a match head of that colour carries the
  // colour's mark.
  int colour = -1;
};
using MaterialPtr = std::shared_ptr<Material>;

inline MaterialPtr makeMaterial(std::string name, Color color, int colour = -1) {
  return std::make_shared<Material>(Material{std::move(name), color, colour});
}

// The shapes the front end builds a mesh for.
enum class Mesh { Floor, Stick, Indicator, Burn, Cube, Quad };
constexpr int kMeshCount = 6;
// How a mesh is shaded: glossy (sticks), matte (floor tiles), charred with moving embers (a
// burn step), glowing (an indicator).
enum class Shading { Glossy, Matte, Charred, Glowing };
constexpr int kShadingCount = 4;
// The pass a mesh is drawn in: the floor pass lies flat on the table under everything else,
// with soft wide shadows; the pieces' pass stands on it.
enum class DrawPass { Pieces, Floor };

// A mesh's name, for messages and tests.
const char* meshName(Mesh mesh);

// A mesh drawn with one material per slot.
class Renderer : public Component {
 public:
  Renderer() { dataOnly_ = true; }
  Mesh mesh = Mesh::Cube;
  Shading shading = Shading::Glossy;
  DrawPass pass = DrawPass::Pieces;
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
