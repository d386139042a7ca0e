// Records screen-space shapes into one vertex stream in runs; ShapeDrawer draws them.
#pragma once

#include <cstdint>
#include <vector>

#include "frontend/ground_lift.h"
#include "frontend/quad2d.h"
#include "frontend/shape_geometry.h"

namespace fe {

// A frame's shapes are recorded first and drawn afterwards: add() collects vertices, flush()
// closes a run (one draw call), a new run starts on a change of texture or blend. A
// ShapeDrawer then draws ranges of runs, so the caller can put other drawing between them.
// What was recorded is kept, so the next frame can tell whether it would draw anything
// different. No GL here: textures are plain numbers.
class Batch2D {
 public:
  enum class Blend { Alpha, Additive };
  using Box = ShapeBox;
  struct Run {
    int first = 0, count = 0;  // vertices
    unsigned texture = 0;
    Blend blend = Blend::Alpha;
    unsigned shapes = 0;  // bit 1 << Shape of every shape in the run
    bool operator==(const Run&) const = default;
  };

  // Starts recording a frame over a device screen of the given size; pixelSize is the device
  // pixels per drawn pixel (for anti-aliasing widths).
  void begin(float deviceWidth, float deviceHeight, float pixelSize);
  void add(const Quad2D& q);
  void setBlend(Blend b);
  // Closes the current run.
  void flush();
  int runCount() const { return static_cast<int>(runs_.size()); }
  int quadCount() const { return quads_; }  // quads added since begin
  // True when the recorded frame equals the one recorded before it; begin() forgets the older.
  bool sameAsLast() const;
  // Appends what runs [from, to) draw (their settings and vertices) to out, for comparing.
  void describeRuns(int from, int to, std::vector<float>& out) const;
  // Every quad added from now on keeps the ground it covers (with the given boxes): a quad
  // added while lifting into `lower` that overlaps none of that ground goes to `lower` instead,
  // which is drawn before this batch's quads (nothing between them shows where it lies, so the
  // picture is the same). begin() stops both.
  void keepGround(const std::vector<Box>& ground) { lift_.keep(ground); }
  void liftInto(Batch2D* lower);
  // The same, lifting only quads that also equal the quad added at the same place (counted
  // from keepGround) in each of the `frames` frames before: a layer of what kept still under
  // what changes. A quad that changed waits that long before it joins the layer again, so a
  // counter that ticks every few frames does not remake the layer each time.
  void liftStillInto(Batch2D* lower, int frames = 1);
  // The version of what the textures hold (a text atlas packed again is a new one): a textured
  // quad added under another version than in the frame before has changed, whatever its place.
  void setTextureVersion(std::uint64_t version) { lift_.setTextureVersion(version); }
  // True when the quads added while keeping ground equal those of the frame before, wherever
  // they went: the picture they make is the same.
  bool sameArrivalsAsLast() const { return lift_.sameArrivalsAsLast(); }
  // The screen box a quad can touch, soft edge included.
  static Box boxOf(const Quad2D& q, float px) { return fe::boxOf(q, px); }

  // The recorded frame, for drawing.
  const std::vector<float>& vertices() const { return verts_; }
  const std::vector<Run>& runs() const { return runs_; }
  float width() const { return width_; }
  float height() const { return height_; }
  float pixelSize() const { return px_; }
  // Counts the frames recorded: a drawer uploads a frame's vertices once.
  std::uint64_t frameNumber() const { return frameNumber_; }

 private:
  std::vector<float> verts_, lastVerts_;
  std::vector<Run> runs_, lastRuns_;
  float last_[3] = {0, 0, 0};  // screen and pixel size of the frame before
  unsigned texture_ = 0;
  Blend blend_ = Blend::Alpha;
  float width_ = 1, height_ = 1, px_ = 1;
  int quads_ = 0;
  std::uint64_t frameNumber_ = 0;
  GroundLift lift_;
  Batch2D* lower_ = nullptr;
  int runStart_ = 0;     // first vertex of the open run
  unsigned shapes_ = 0;  // shapes of the open run
};

}  // namespace fe
