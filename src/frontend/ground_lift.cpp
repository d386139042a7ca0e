// Ground boxes in groups, and the arrivals of the frame before to tell still quads by.
#include "frontend/ground_lift.h"

#include <algorithm>
#include <utility>

namespace fe {
namespace {

// Ground boxes are bounded in groups of this many in turn, so a quad clear of a group's bounds
// skips all of them.
constexpr std::size_t kGroundGroup = 16;

}  // namespace

void GroundLift::beginFrame() {
  keeping_ = false;
  ground_.clear();
  groundGroups_.clear();
  stillOnly_ = false;
  std::swap(arrived_, lastArrived_);
  arrived_.clear();
  std::swap(keptFor_, lastKeptFor_);
  keptFor_.clear();
}

void GroundLift::keep(const std::vector<ShapeBox>& ground) {
  keeping_ = true;
  ground_.clear();
  groundGroups_.clear();
  for (const ShapeBox& b : ground) addGround(b);
}

void GroundLift::liftStill(int frames) {
  stillOnly_ = true;
  stillFrames_ = std::max(frames, 1);
}

void GroundLift::addGround(const ShapeBox& b) {
  if (ground_.size() % kGroundGroup == 0) {
    groundGroups_.push_back(b);
  } else {
    ShapeBox& g = groundGroups_.back();
    g = {std::min(g.x0, b.x0), std::min(g.y0, b.y0), std::max(g.x1, b.x1), std::max(g.y1, b.y1)};
  }
  ground_.push_back(b);
}

bool GroundLift::onGround(const ShapeBox& box) const {
  // A box that overlaps one of a group overlaps the group's bounds, whatever either's shape.
  for (std::size_t g = 0; g < groundGroups_.size(); ++g) {
    if (!box.overlaps(groundGroups_[g])) continue;
    const std::size_t end = std::min(ground_.size(), (g + 1) * kGroundGroup);
    for (std::size_t i = g * kGroundGroup; i < end; ++i)
      if (box.overlaps(ground_[i])) return true;
  }
  return false;
}

bool GroundLift::lifts(const Quad2D& q, float px, int blend, bool canLift) {
  const ShapeBox box = boxOf(q, px);
  bool free = canLift;
  if (stillOnly_) {
    // What the quad draws: its vertices, its texture and what that holds, and the blend.
    const std::size_t at = arrived_.size();
    appendQuad(arrived_, q, px);
    const bool textured = q.shape == Shape::Texture;
    arrived_.push_back(static_cast<float>(textured ? q.texture : 0));
    // The low bits tell consecutive versions apart, exactly in a float.
    arrived_.push_back(textured ? static_cast<float>(textureVersion_ & 0xffffffu) : 0.0f);
    arrived_.push_back(static_cast<float>(blend));
    const bool same = lastArrived_.size() >= arrived_.size() &&
                      std::equal(arrived_.begin() + static_cast<std::ptrdiff_t>(at), arrived_.end(),
                                 lastArrived_.begin() + static_cast<std::ptrdiff_t>(at));
    const std::size_t n = keptFor_.size();
    const int before = n < lastKeptFor_.size() ? lastKeptFor_[n] : 0;
    keptFor_.push_back(same ? std::min(before, stillFrames_) + 1 : 0);
    free = free && keptFor_.back() >= stillFrames_;
  }
  if (free && onGround(box)) free = false;
  if (!free) addGround(box);
  return free;
}

}  // namespace fe
