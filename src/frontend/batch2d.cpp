// Shape runs: six vertices' worth of quad each, a new run on texture or blend change.
#include "frontend/batch2d.h"

#include <algorithm>
#include <utility>

namespace fe {

void Batch2D::begin(float deviceWidth, float deviceHeight, float pixelSize) {
  last_[0] = width_;
  last_[1] = height_;
  last_[2] = px_;
  width_ = deviceWidth > 0 ? deviceWidth : 1;
  height_ = deviceHeight > 0 ? deviceHeight : 1;
  px_ = pixelSize > 0 ? pixelSize : 1;
  std::swap(verts_, lastVerts_);
  std::swap(runs_, lastRuns_);
  verts_.clear();
  runs_.clear();
  runStart_ = 0;
  ++frameNumber_;
  texture_ = 0;
  shapes_ = 0;
  quads_ = 0;
  lower_ = nullptr;
  lift_.beginFrame();
}

bool Batch2D::sameAsLast() const {
  return width_ == last_[0] && height_ == last_[1] && px_ == last_[2] && runs_ == lastRuns_ &&
         verts_ == lastVerts_;
}

void Batch2D::describeRuns(int from, int to, std::vector<float>& out) const {
  out.insert(out.end(), {width_, height_, px_});
  for (int i = std::max(from, 0); i < std::min(to, runCount()); ++i) {
    const Run& r = runs_[static_cast<std::size_t>(i)];
    out.insert(out.end(), {static_cast<float>(r.texture), static_cast<float>(r.blend),
                           static_cast<float>(r.count)});
    const auto first = verts_.begin() + static_cast<std::ptrdiff_t>(r.first) * kShapeVertexFloats;
    out.insert(out.end(), first, first + static_cast<std::ptrdiff_t>(r.count) * kShapeVertexFloats);
  }
}

void Batch2D::setBlend(Blend b) {
  if (b == blend_) return;
  flush();
  blend_ = b;
}

void Batch2D::liftInto(Batch2D* lower) {
  lower_ = lower;
  lift_.liftAll();
}

void Batch2D::liftStillInto(Batch2D* lower, int frames) {
  lower_ = lower;
  lift_.liftStill(frames);
}

void Batch2D::add(const Quad2D& q) {
  if (lift_.keeping() && lift_.lifts(q, px_, static_cast<int>(blend_), lower_ != nullptr)) {
    lower_->setBlend(blend_);
    lower_->add(q);
    return;
  }
  if (q.shape == Shape::Texture && q.texture != texture_) {
    flush();
    texture_ = q.texture;
  }
  ++quads_;
  shapes_ |= shapeBit(q.shape);
  appendQuad(verts_, q, px_);
}

void Batch2D::flush() {
  int end = static_cast<int>(verts_.size() / kShapeVertexFloats);
  if (end == runStart_) return;
  // A run with no textured quad binds no texture of its own: the last one met may be the
  // texture being drawn into (the backdrop), and WebGL refuses any draw whose shader could
  // read the framebuffer it writes.
  const unsigned texture = (shapes_ & shapeBit(Shape::Texture)) ? texture_ : 0;
  runs_.push_back({runStart_, end - runStart_, texture, blend_, shapes_});
  runStart_ = end;
  shapes_ = 0;
}

}  // namespace fe
