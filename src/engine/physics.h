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

// Where a collider stands in the world, worked out from its object's transform: what the ray
// tests read. The ray grid keeps one per collider and works it out again only after a move.
struct ColliderPose {
  Vec3 centre;   // world centre
  Mat3 toLocal;  // world to the collider's own axes (boxes)
  Vec3 half;     // half extents in those axes (boxes)
  float radius;  // world radius (spheres); for boxes the distance to a corner
};

class Collider : public Component {
 public:
  Collider() {
    dataOnly_ = true;
    isCollider_ = true;
  }
  // In the object's local space. The shape (centre, radius, size) is read when the collider
  // wakes and whenever its object moves; set it before the object is built into the scene.
  Vec3 center{};
  // Distance along the (unit) ray to the first point of the collider, if within maxDistance.
  std::optional<float> intersect(Vec3 origin, Vec3 dir, float maxDistance) const {
    return intersect(pose(), origin, dir, maxDistance);
  }
  bool contains(Vec3 worldPoint) const { return contains(pose(), worldPoint); }

  ColliderPose pose() const;
  virtual std::optional<float> intersect(const ColliderPose& p, Vec3 origin, Vec3 dir,
                                         float maxDistance) const = 0;
  virtual bool contains(const ColliderPose& p, Vec3 worldPoint) const = 0;

  void awake() override;
  ~Collider() override;

 protected:
  virtual void shape(ColliderPose& p) const = 0;  // fills the shape's part of the pose

 private:
  friend class RayGrid;
  // The ray grid's bookkeeping (see ray_grid.h).
  ColliderPose pose_{};
  std::uint64_t order_ = 0;  // registration order: ties between equal hits go to the first
  int layer_ = -1;           // the layer it was registered on; -1 while unregistered
  bool inGrid_ = false;
  bool overflow_ = false;   // too large or too far for the cells: every ray tests it
  std::size_t member_ = 0;  // its place in the layer's list of listed colliders
  int cx0_ = 0, cz0_ = 0, cx1_ = -1, cz1_ = -1;  // the cells it is listed in
  std::uint64_t mark_ = 0;                       // the last ray that tested it
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;  // scaled by the largest axis of the object's scale
  using Collider::contains;
  using Collider::intersect;
  std::optional<float> intersect(const ColliderPose& p, Vec3 origin, Vec3 dir,
                                 float maxDistance) const override;
  bool contains(const ColliderPose& p, Vec3 worldPoint) const override;

 protected:
  void shape(ColliderPose& p) const override;
};

// A box aligned with its object's axes.
class BoxCollider : public Collider {
 public:
  Vec3 size{1, 1, 1};
  using Collider::contains;
  using Collider::intersect;
  std::optional<float> intersect(const ColliderPose& p, Vec3 origin, Vec3 dir,
                                 float maxDistance) const override;
  bool contains(const ColliderPose& p, Vec3 worldPoint) const override;

 protected:
  void shape(ColliderPose& p) const override;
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
