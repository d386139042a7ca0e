// The ray grid: shown colliders listed by cell, per layer, with the stamps that tell a
// remembered ray whether anything in its cells changed.
#include "engine/ray_grid.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace eng {

namespace {

constexpr int kCellLimit = 1 << 20;      // cell numbers beyond this are far away: overflow
constexpr int kMaxSpan = 32;             // colliders wider than this many cells: overflow
constexpr int kMaxCells = 1 << 18;       // a layer's cell array never grows past this
constexpr int kMaxRayCells = 64;         // rays crossing more cells test every collider
constexpr int kGrowMargin = 4;           // cells added around a layer's array when it grows
constexpr std::size_t kCellReserve = 4;  // room a cell's list takes when it first lists one

// Rounding slack: bounds and rays are widened by this before they are turned into cells, so a
// hit found by the exact test always lies in a cell both were listed in.
float slack(float v) {
  return 1e-3f + 1e-5f * std::fabs(v);
}

// The cell number of a coordinate, or nullopt when it is not a finite number within reach.
std::optional<int> cellOf(float v) {
  if (!std::isfinite(v)) return std::nullopt;
  float f = std::floor(v / RayGrid::kCellSize);
  if (f < -kCellLimit || f > kCellLimit) return std::nullopt;
  return static_cast<int>(f);
}

}  // namespace

struct RayGrid::Layer {
  int x0 = 0, z0 = 0, nx = 0, nz = 0;  // the cell number of cells[0] and the array's extent
  std::vector<std::vector<Collider*>> cells;
  std::vector<std::uint64_t> stamps;  // when each cell's list last changed; cells outside: 0
  std::vector<Collider*> overflow;
  std::uint64_t overflowStamp = 0;
  std::vector<Collider*> members;  // every listed collider, cells and overflow alike

  bool holds(int cx, int cz) const { return cx >= x0 && cx < x0 + nx && cz >= z0 && cz < z0 + nz; }
  std::size_t index(int cx, int cz) const {
    return static_cast<std::size_t>(cz - z0) * static_cast<std::size_t>(nx) +
           static_cast<std::size_t>(cx - x0);
  }
  // Grows the array to hold the cells; false when it would grow too large.
  bool cover(int cx0, int cz0, int cx1, int cz1) {
    if (nx > 0 && holds(cx0, cz0) && holds(cx1, cz1)) return true;
    int ax0 = nx > 0 ? std::min(x0, cx0 - kGrowMargin) : cx0 - kGrowMargin;
    int az0 = nz > 0 ? std::min(z0, cz0 - kGrowMargin) : cz0 - kGrowMargin;
    int ax1 = nx > 0 ? std::max(x0 + nx - 1, cx1 + kGrowMargin) : cx1 + kGrowMargin;
    int az1 = nz > 0 ? std::max(z0 + nz - 1, cz1 + kGrowMargin) : cz1 + kGrowMargin;
    long long area = static_cast<long long>(ax1 - ax0 + 1) * (az1 - az0 + 1);
    if (area > kMaxCells) return false;
    Layer grown;
    grown.x0 = ax0;
    grown.z0 = az0;
    grown.nx = ax1 - ax0 + 1;
    grown.nz = az1 - az0 + 1;
    grown.cells.resize(static_cast<std::size_t>(area));
    grown.stamps.assign(static_cast<std::size_t>(area), 0);
    for (int z = z0; z < z0 + nz; ++z)
      for (int x = x0; x < x0 + nx; ++x) {
        grown.cells[grown.index(x, z)] = std::move(cells[index(x, z)]);
        grown.stamps[grown.index(x, z)] = stamps[index(x, z)];
      }
    x0 = grown.x0;
    z0 = grown.z0;
    nx = grown.nx;
    nz = grown.nz;
    cells = std::move(grown.cells);
    stamps = std::move(grown.stamps);
    return true;
  }
};

RayGrid::RayGrid() = default;
RayGrid::~RayGrid() = default;

RayGrid::Layer& RayGrid::layer(int l) {
  auto& p = layers_[static_cast<std::size_t>(l)];
  if (!p) p = std::make_unique<Layer>();
  return *p;
}

void RayGrid::add(Collider* c, int l) {
  c->layer_ = l & 31;
  c->order_ = ++registered_;
}

void RayGrid::remove(Collider* c) {
  if (c->inGrid_) unlist(c);
  c->layer_ = -1;
}

void RayGrid::clear() {
  for (auto& l : layers_) {
    if (!l) continue;
    for (Collider* c : l->members) c->inGrid_ = false;
    l.reset();
  }
}

bool RayGrid::Span::of(const ColliderPose& p) {
  float rx = p.radius + slack(p.centre.x), rz = p.radius + slack(p.centre.z);
  auto ax0 = cellOf(p.centre.x - rx), ax1 = cellOf(p.centre.x + rx);
  auto az0 = cellOf(p.centre.z - rz), az1 = cellOf(p.centre.z + rz);
  if (!(ax0 && ax1 && az0 && az1 && std::isfinite(p.radius) && *ax1 - *ax0 < kMaxSpan &&
        *az1 - *az0 < kMaxSpan))
    return false;
  cx0 = *ax0;
  cz0 = *az0;
  cx1 = *ax1;
  cz1 = *az1;
  return true;
}

void RayGrid::refresh(Collider* c, bool shown) {
  if (c->layer_ < 0) return;
  if (c->inGrid_ && shown && c->alive() && !c->overflow_) {
    // Most refreshes leave a collider in the cells it was in (a match turning in its cell, a
    // parent moved a little): its lists stay as they are and only the cells' stamps move on,
    // to the same values that taking it out and listing it again would give them.
    const ColliderPose pose = c->pose();
    Span span;
    if (span.of(pose) && span.cx0 == c->cx0_ && span.cz0 == c->cz0_ && span.cx1 == c->cx1_ &&
        span.cz1 == c->cz1_) {
      Layer& L = layer(c->layer_);
      tick();
      const std::uint64_t t = tick();
      c->pose_ = pose;
      for (int z = c->cz0_; z <= c->cz1_; ++z)
        for (int x = c->cx0_; x <= c->cx1_; ++x) L.stamps[L.index(x, z)] = t;
      return;
    }
    unlist(c);
    c->pose_ = pose;
    list(c);
    return;
  }
  if (c->inGrid_) unlist(c);
  if (!shown || !c->alive()) return;
  c->pose_ = c->pose();
  list(c);
}

void RayGrid::list(Collider* c) {
  Layer& L = layer(c->layer_);
  const ColliderPose& p = c->pose_;
  const std::uint64_t t = tick();
  c->inGrid_ = true;
  c->member_ = L.members.size();
  L.members.push_back(c);
  Span span;
  const bool fits = span.of(p) && L.cover(span.cx0, span.cz0, span.cx1, span.cz1);
  if (!fits) {
    c->overflow_ = true;
    L.overflow.push_back(c);
    L.overflowStamp = t;
    return;
  }
  c->overflow_ = false;
  c->cx0_ = span.cx0;
  c->cz0_ = span.cz0;
  c->cx1_ = span.cx1;
  c->cz1_ = span.cz1;
  for (int z = c->cz0_; z <= c->cz1_; ++z)
    for (int x = c->cx0_; x <= c->cx1_; ++x) {
      std::size_t i = L.index(x, z);
      auto& cell = L.cells[i];
      // A cell that lists anything soon lists a few (a box and the points around it).
      if (cell.capacity() == 0) cell.reserve(kCellReserve);
      cell.push_back(c);
      L.stamps[i] = t;
    }
}

void RayGrid::unlist(Collider* c) {
  Layer& L = layer(c->layer_);
  const std::uint64_t t = tick();
  c->inGrid_ = false;
  Collider* last = L.members.back();
  L.members[c->member_] = last;
  last->member_ = c->member_;
  L.members.pop_back();
  if (c->overflow_) {
    L.overflow.erase(std::find(L.overflow.begin(), L.overflow.end(), c));
    L.overflowStamp = t;
    return;
  }
  for (int z = c->cz0_; z <= c->cz1_; ++z)
    for (int x = c->cx0_; x <= c->cx1_; ++x) {
      std::size_t i = L.index(x, z);
      auto& cell = L.cells[i];
      cell.erase(std::find(cell.begin(), cell.end(), c));
      L.stamps[i] = t;
    }
}

std::optional<RayHit> RayGrid::raycast(Vec3 origin, Vec3 dir, float maxDistance, LayerMask mask,
                                       RayMemo* memo) {
  const std::uint64_t mark = ++rayMark_;
  Vec3 end = origin + dir * maxDistance;
  float lx = std::min(origin.x, end.x), hx = std::max(origin.x, end.x);
  float lz = std::min(origin.z, end.z), hz = std::max(origin.z, end.z);
  auto rx0 = cellOf(lx - slack(lx)), rx1 = cellOf(hx + slack(hx));
  auto rz0 = cellOf(lz - slack(lz)), rz1 = cellOf(hz + slack(hz));
  // A ray that leaves the reach of the cells, or crosses many of them, tests every collider.
  const bool local = rx0 && rx1 && rz0 && rz1 &&
                     static_cast<long long>(*rx1 - *rx0 + 1) * (*rz1 - *rz0 + 1) <= kMaxRayCells;
  if (memo) {
    memo->stamp = local ? now() : 0;
    if (local) {
      memo->cx0 = *rx0;
      memo->cz0 = *rz0;
      memo->cx1 = *rx1;
      memo->cz1 = *rz1;
    }
  }

  std::optional<RayHit> best;
  int bestLayer = -1;
  std::uint64_t bestOrder = 0;
  auto test = [&](Collider* c, int l) {
    if (c->mark_ == mark) return;
    c->mark_ = mark;
    if (!c->enabled) return;
    const ColliderPose& p = c->pose_;
    float reach = best ? best->distance : maxDistance;
    // The bounding sphere first: most colliders in a crossed cell lie beside the ray.
    Vec3 d = p.centre - origin;
    float t = std::clamp(dot(d, dir), 0.0f, reach);
    Vec3 q = d - dir * t;
    float bound = p.radius + slack(p.radius) + slack(p.centre.x) + slack(p.centre.z);
    if (dot(q, q) > bound * bound) return;
    auto hit = c->intersect(p, origin, dir, reach);
    if (!hit) return;
    if (c->contains(p, origin)) return;
    // The first listed of equal hits wins, as in a walk over the layers in order.
    if (best && !(*hit < best->distance ||
                  (*hit == best->distance && l == bestLayer && c->order_ < bestOrder)))
      return;
    best = RayHit{c, &c->object(), *hit, origin + dir * *hit};
    bestLayer = l;
    bestOrder = c->order_;
  };

  for (int l = 0; l < 32; ++l) {
    if (!(mask & layerBit(l)) || !layers_[static_cast<std::size_t>(l)]) continue;
    Layer& L = *layers_[static_cast<std::size_t>(l)];
    if (!local) {
      for (Collider* c : L.members) test(c, l);
      continue;
    }
    for (Collider* c : L.overflow) test(c, l);
    int x0 = std::max(*rx0, L.x0), x1 = std::min(*rx1, L.x0 + L.nx - 1);
    int z0 = std::max(*rz0, L.z0), z1 = std::min(*rz1, L.z0 + L.nz - 1);
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x)
        for (Collider* c : L.cells[L.index(x, z)]) test(c, l);
  }
  return best;
}

bool RayGrid::unchanged(const RayMemo& memo) const {
  if (memo.stamp == 0) return false;
  for (LayerMask m = memo.mask; m; m &= m - 1) {
    const int l = std::countr_zero(m);
    if (!layers_[static_cast<std::size_t>(l)]) continue;
    const Layer& L = *layers_[static_cast<std::size_t>(l)];
    if (L.overflowStamp > memo.stamp) return false;
    int x0 = std::max(memo.cx0, L.x0), x1 = std::min(memo.cx1, L.x0 + L.nx - 1);
    int z0 = std::max(memo.cz0, L.z0), z1 = std::min(memo.cz1, L.z0 + L.nz - 1);
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x)
        if (L.stamps[L.index(x, z)] > memo.stamp) return false;
  }
  return true;
}

}  // namespace eng
