// Ray tests against sphere and box colliders.
#include "engine/physics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/world.h"

namespace eng {

// Turns an object's transform into a world-space pose and answers ray and point queries from that
// pose alone. pose() sets the centre, then the virtual shape() fills in what the collider type
// needs, so intersect() and contains() can run on a stored pose. Colliders register with the world
// on waking and leave it on destruction.
void Collider::awake() {
  world().registerCollider(this);
}
Collider::~Collider() {
  if (awoken()) world().unregisterCollider(this);
}

static float maxAxis(Vec3 s) {
  return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}

ColliderPose Collider::pose() const {
  ColliderPose p{};
  p.centre = object().transformPoint(center);
  shape(p);
  return p;
}

void SphereCollider::shape(ColliderPose& p) const {
  p.radius = radius * maxAxis(object().lossyScale());
}

std::optional<float> SphereCollider::intersect(const ColliderPose& p, Vec3 origin, Vec3 dir,
                                               float maxDistance) const {
  float r = p.radius;
  Vec3 oc = origin - p.centre;
  // Solves t² + 2bt + cc = 0, which holds only for a unit dir. Radius 1 with the centre 5 ahead
  // gives b = -5, cc = 24, disc = 1 and t = 4.
  float b = dot(oc, dir);
  float cc = dot(oc, oc) - r * r;
  float disc = b * b - cc;
  if (disc < 0) return std::nullopt;
  float sq = std::sqrt(disc);
  float t = -b - sq;
  if (t < 0) t = -b + sq;  // the origin is inside: the exit point
  if (t < 0 || t > maxDistance) return std::nullopt;
  return t;
}

bool SphereCollider::contains(const ColliderPose& p, Vec3 point) const {
  Vec3 d = point - p.centre;
  return dot(d, d) <= p.radius * p.radius;
}

void BoxCollider::shape(ColliderPose& p) const {
  const Object& o = object();
  // Work in the box's own axes; scale is folded into the half extents.
  p.toLocal = o.rotation().transposed();
  Vec3 s = o.lossyScale();
  // A mirrored (negative) scale must not give negative extents, or the slab tests would reject
  // everything.
  p.half = {std::fabs(size.x * s.x) / 2, std::fabs(size.y * s.y) / 2, std::fabs(size.z * s.z) / 2};
  p.radius = p.half.length();
}

std::optional<float> BoxCollider::intersect(const ColliderPose& p, Vec3 origin, Vec3 dir,
                                            float maxDistance) const {
  Vec3 lo = p.toLocal * (origin - p.centre);
  Vec3 ld = p.toLocal * dir;
  // Each axis narrows this interval; starting at 0 means an origin inside the box yields 0, not
  // the exit distance.
  float tmin = 0, tmax = maxDistance;
  const float os[3] = {lo.x, lo.y, lo.z}, ds[3] = {ld.x, ld.y, ld.z},
              hs[3] = {p.half.x, p.half.y, p.half.z};
  for (int i = 0; i < 3; ++i) {
    // Parallel to these faces: dividing would blow up, and the ray stays between them or misses.
    if (std::fabs(ds[i]) < 1e-12f) {
      if (os[i] < -hs[i] || os[i] > hs[i]) return std::nullopt;
      continue;
    }
    float t1 = (-hs[i] - os[i]) / ds[i], t2 = (hs[i] - os[i]) / ds[i];
    if (t1 > t2) std::swap(t1, t2);
    tmin = std::max(tmin, t1);
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return std::nullopt;
  }
  return tmin;
}

bool BoxCollider::contains(const ColliderPose& p, Vec3 point) const {
  Vec3 l = p.toLocal * (point - p.centre);
  return std::fabs(l.x) <= p.half.x && std::fabs(l.y) <= p.half.y && std::fabs(l.z) <= p.half.z;
}

}  // namespace eng
