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
  Collider() { dataOnly_ = true; }
  Vec3 center{};  // in the object's local space
  // Distance along the (unit) ray to the first point of the collider, if within maxDistance.
  virtual std::optional<float> intersect(Vec3 origin, Vec3 dir, float maxDistance) const = 0;
  virtual bool contains(Vec3 worldPoint) const = 0;
  // True when the ray segment surely passes the collider by: a cheap test on the position of
  // the object's root, before the exact one. Objects deeper than one level below their root
  // always get the exact test.
  bool surelyMissed(Vec3 origin, Vec3 dir, float maxDistance) const;
  void awake() override;
  ~Collider() override;

 protected:
  virtual float reach() const = 0;  // farthest point from the centre, in local units

 private:
  mutable Vec3 boundPosition_{1e30f, 0, 0};
  mutable Vec3 boundScale_{};
  mutable float boundOffset_ = 0;
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;  // scaled by the largest axis of the object's scale
  std::optional<float> intersect(Vec3 origin, Vec3 dir, float maxDistance) const override;
  bool contains(Vec3 worldPoint) const override;

 protected:
  float reach() const override { return radius; }
};

// A box aligned with its object's axes.
class BoxCollider : public Collider {
 public:
  Vec3 size{1, 1, 1};
  std::optional<float> intersect(Vec3 origin, Vec3 dir, float maxDistance) const override;
  bool contains(Vec3 worldPoint) const override;

 protected:
  float reach() const override { return size.length() / 2; }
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
