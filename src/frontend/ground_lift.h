// The bookkeeping that lets a shape batch hand quads to a batch drawn before it: the ground its
// quads cover, and how long each quad has kept still.
#pragma once

#include <cstdint>
#include <vector>

#include "frontend/quad2d.h"
#include "frontend/shape_geometry.h"

namespace fe {

// A quad may be drawn in a lower batch (one drawn earlier) instead of its own when nothing
// between the two batches shows where it lies: it overlaps none of the ground (what the own
// batch's kept quads and the given boxes cover). Lifting only what kept still, a quad must also
// equal the quad added at the same place (counted from keep()) in each of the frames before.
class GroundLift {
 public:
  // A new frame: nothing is kept, and this frame's arrivals become the frame before's.
  void beginFrame();
  // Keeps ground from now on, starting with these boxes.
  void keep(const std::vector<ShapeBox>& ground);
  bool keeping() const { return keeping_; }
  // Lifts every quad clear of the ground, or only those that kept still for `frames` frames.
  void liftAll() { stillOnly_ = false; }
  void liftStill(int frames);
  // The version of what the textures hold: a textured quad added under another version than in
  // the frame before has changed, whatever its place.
  void setTextureVersion(std::uint64_t version) { textureVersion_ = version; }
  // Where a quad added while keeping goes: true when it may be lifted (canLift: there is a
  // lower batch) ; otherwise its box joins the ground. blend is the batch's blend for it.
  bool lifts(const Quad2D& q, float px, int blend, bool canLift);
  // True when the quads added while keeping equal those of the frame before.
  bool sameArrivalsAsLast() const { return arrived_ == lastArrived_; }

 private:
  void addGround(const ShapeBox& b);
  // True when the box overlaps any of the ground.
  bool onGround(const ShapeBox& box) const;
  bool keeping_ = false;
  std::vector<ShapeBox> ground_;        // covered by the batch's quads (and what lies between)
  std::vector<ShapeBox> groundGroups_;  // the bounds of each kGroundGroup of ground_ in turn
  bool stillOnly_ = false;
  int stillFrames_ = 1;
  std::uint64_t textureVersion_ = 0;
  std::vector<float> arrived_, lastArrived_;  // each quad added while keeping, in order
  std::vector<int> keptFor_, lastKeptFor_;    // frames in a row each of them kept still
};

}  // namespace fe
