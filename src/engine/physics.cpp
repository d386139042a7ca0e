// Ray tests against sphere and box colliders.
#include "engine/physics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/world.h"

namespace eng {

void Collider::awake() {
  world().registerCollider(this);
}
Collider::~Collider() {
  if (awoken()) world().unregisterCollider(this);
}

static float maxAxis(Vec3 s) {
  return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}

bool Collider::surelyMissed(Vec3 origin, Vec3 dir, float maxDistance) const {
  const Object& o = object();
  const Object* p = o.parent();
  if (p && p->parent()) return false;
  if (!(boundPosition_ == o.localPosition) || !(boundScale_ == o.localScale)) {
    boundPosition_ = o.localPosition;
    boundScale_ = o.localScale;
    float s = maxAxis(o.localScale);
    boundOffset_ = (p ? o.localPosition.length() : 0) + s * (center.length() + reach());
  }
  Vec3 root = p ? p->localPosition : o.localPosition;
  float bound = p ? boundOffset_ * maxAxis(p->localScale) : boundOffset_;
  // Distance from the root to the nearest point of the segment.
  Vec3 d = root - origin;
  float t = std::clamp(dot(d, dir), 0.0f, maxDistance);
  Vec3 q = d - dir * t;
  return dot(q, q) > (bound + 1e-4f) * (bound + 1e-4f);
}

std::optional<float> SphereCollider::intersect(Vec3 origin, Vec3 dir, float maxDistance) const {
  Object& o = object();
  Vec3 c = o.transformPoint(center);
  float r = radius * maxAxis(o.lossyScale());
  Vec3 oc = origin - c;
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

bool SphereCollider::contains(Vec3 p) const {
  Object& o = object();
  Vec3 c = o.transformPoint(center);
  float r = radius * maxAxis(o.lossyScale());
  Vec3 d = p - c;
  return dot(d, d) <= r * r;
}

std::optional<float> BoxCollider::intersect(Vec3 origin, Vec3 dir, float maxDistance) const {
  Object& o = object();
  // Work in the box's own axes; scale is folded into the half extents.
  Mat3 rt = o.rotation().transposed();
  Vec3 s = o.lossyScale();
  Vec3 lo = rt * (origin - o.transformPoint(center));
  Vec3 ld = rt * dir;
  Vec3 half{std::fabs(size.x * s.x) / 2, std::fabs(size.y * s.y) / 2, std::fabs(size.z * s.z) / 2};
  float tmin = 0, tmax = maxDistance;
  const float os[3] = {lo.x, lo.y, lo.z}, ds[3] = {ld.x, ld.y, ld.z},
              hs[3] = {half.x, half.y, half.z};
  for (int i = 0; i < 3; ++i) {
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

bool BoxCollider::contains(Vec3 p) const {
  Object& o = object();
  Vec3 s = o.lossyScale();
  Vec3 l = o.rotation().transposed() * (p - o.transformPoint(center));
  return std::fabs(l.x) <= std::fabs(size.x * s.x) / 2 &&
         std::fabs(l.y) <= std::fabs(size.y * s.y) / 2 &&
         std::fabs(l.z) <= std::fabs(size.z * s.z) / 2;
}

}  // namespace eng
