// The shown colliders of each layer in a uniform grid of cells over the ground plane (x and z),
// so that a ray tests only the colliders listed in the cells it crosses.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/physics.h"

namespace eng {

// A ray cast remembered with the cells it looked in: while nothing in those cells changed and
// the ray's own object stayed where it was, asking again gives the same answer without a ray.
struct RayMemo {
  std::uint64_t stamp = 0;  // 0: nothing remembered
  std::uint64_t casts = 0;  // how many times the ray was cast again: a new answer each time
  const Object* from = nullptr;
  float maxDistance = 0;
  LayerMask mask = 0;
  int cx0 = 0, cz0 = 0, cx1 = -1, cz1 = -1;
  std::optional<RayHit> hit;
};

class RayGrid {
 public:
  static constexpr float kCellSize = 1.0f;

  RayGrid();
  ~RayGrid();
  RayGrid(const RayGrid&) = delete;
  RayGrid& operator=(const RayGrid&) = delete;

  // A stamp newer than every change so far; every change takes a fresh one.
  std::uint64_t now() const { return clock_; }
  std::uint64_t tick() { return ++clock_; }

  void add(Collider* c, int layer);  // registers it; shown or not, refresh decides
  void remove(Collider* c);          // unregisters it
  // Lets go of every collider at once (the world is going away): each is left unlisted, so
  // its removal later costs nothing.
  void clear();
  // Works the collider's pose out again and lists it in the cells it covers now, or in none
  // when it is hidden or gone.
  void refresh(Collider* c, bool shown);

  // The nearest hit, as a linear walk over every shown collider of the layers in `mask` in
  // registration order would find it: the smallest distance, ties to the lowest layer, then
  // the first registered. With a memo, the cells looked in are written to it.
  std::optional<RayHit> raycast(Vec3 origin, Vec3 dir, float maxDistance, LayerMask mask,
                                RayMemo* memo);
  // True while no cell the memo looked in has changed since it was written.
  bool unchanged(const RayMemo& memo) const;

 private:
  struct Layer;
  // The cells a pose's bounds cover; false when they lie beyond reach or span too many.
  struct Span {
    int cx0 = 0, cz0 = 0, cx1 = -1, cz1 = -1;
    bool of(const ColliderPose& p);
  };
  Layer& layer(int l);
  void unlist(Collider* c);
  void list(Collider* c);
  std::array<std::unique_ptr<Layer>, 32> layers_;
  std::uint64_t clock_ = 1;
  std::uint64_t registered_ = 0;
  std::uint64_t rayMark_ = 0;
};

}  // namespace eng
