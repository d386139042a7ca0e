// Sphere and box colliders on layers, and the ray cast that finds the nearest one.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/object.h"

namespace eng {

using LayerMask = std::uint32_t;
constexpr LayerMask layerBit(int layer) {
  return LayerMask{1} << layer;
}
constexpr LayerMask kAllLayers = ~LayerMask{0};

class Collider : public Component {
 public:
  Vec3 center{};  // in the object's local space
  // Distance along the (unit) ray to the first point of the collider, if within maxDistance.
  virtual std::optional<float> intersect(Vec3 origin, Vec3 dir, float maxDistance) const = 0;
  virtual bool contains(Vec3 worldPoint) const = 0;
  void awake() override;
  ~Collider() override;
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;  // scaled by the largest axis of the object's scale
  std::optional<float> intersect(Vec3 origin, Vec3 dir, float maxDistance) const override;
  bool contains(Vec3 worldPoint) const override;
};

// A box aligned with its object's axes.
class BoxCollider : public Collider {
 public:
  Vec3 size{1, 1, 1};
  std::optional<float> intersect(Vec3 origin, Vec3 dir, float maxDistance) const override;
  bool contains(Vec3 worldPoint) const override;
};

struct Ray {
  Vec3 origin;
  Vec3 direction;
};

struct RayHit {
  Collider* collider = nullptr;
  Object* object = nullptr;
  float distance = 0;
  Vec3 point;
};

}  // namespace eng
