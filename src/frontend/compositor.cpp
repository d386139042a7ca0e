// Layer keys, and the backdrop kept while its layers keep still.
#include "frontend/compositor.h"

#include <utility>

namespace fe {

std::vector<float> Compositor::floorLayer(const FrameData& f, const Batch2D& batch) {
  std::vector<float> key;
  if (!f.camera || (f.floorRuns == 0 && f.batchBeforeFloors <= 1)) return key;
  key.assign(f.viewProj, f.viewProj + 16);
  for (int i = 0; i < f.floorRuns; ++i) {
    const MeshRun& r = f.runs[static_cast<std::size_t>(i)];
    key.insert(key.end(),
               {static_cast<float>(r.mesh), static_cast<float>(r.style),
                static_cast<float>(r.count), r.opaque ? 1.0f : 0.0f, r.cull ? 1.0f : 0.0f});
    const auto first = f.instances.begin() + static_cast<std::ptrdiff_t>(r.first) * kInstanceFloats;
    key.insert(key.end(), first, first + static_cast<std::ptrdiff_t>(r.count) * kInstanceFloats);
  }
  batch.describeRuns(1, f.batchBeforeFloors, key);
  return key;
}

std::vector<float> Compositor::liftedLayer(const Batch2D& still) {
  std::vector<float> key;
  if (still.runCount() == 0) return key;
  // A textured quad drawn under another version of the text atlas is no longer still, so
  // the layer's own quads tell whether what it shows changed.
  still.describeRuns(0, still.runCount(), key);
  return key;
}

std::vector<float> Compositor::shadowLayer(const FrameData& f, const Batch2D& batch) {
  std::vector<float> key;
  if (f.batchBeforeSticks <= f.batchBeforeFloors) return key;
  batch.describeRuns(f.batchBeforeFloors, f.batchBeforeSticks, key);
  return key;
}

Composition Compositor::compose(const FrameData& f, const Batch2D& batch, const Batch2D& still) {
  Composition c;
  const Letterbox& vp = f.viewport;
  // Floors that looked the same in the frame before are likely to keep still: the backdrop
  // takes them, and they are drawn again only into the depth buffer, which the sticks are
  // tested against. Floors that change every frame are drawn every frame as they are.
  floorKeys_.next(floorLayer(f, batch));
  liftedKeys_.next(liftedLayer(still));
  // A window that shows one still picture (an idle board is drawn once) never holds the
  // backdrop's texture, nor the shaders that fill and show it.
  c.direct = (backdrop_.width != vp.width || backdrop_.height != vp.height) &&
             (directW_ != vp.width || directH_ != vp.height);
  directW_ = vp.width;
  directH_ = vp.height;
  c.floorsLayered = !c.direct && floorKeys_.still();
  c.liftedLayered = c.floorsLayered && liftedKeys_.still();
  // The sticks' shadows are drawn after the lifted quads, which overlap no shadow, and before
  // the sticks: once they have kept still for a while they lie on the backdrop over the
  // floors. Not at once: during a chain some sticks move in most frames, and making the
  // backdrop again each time they pause would cost more than drawing the shadows.
  shadowKeys_.next(shadowLayer(f, batch));
  shadowStillFrames_ = shadowKeys_.same() ? shadowStillFrames_ + 1 : 0;
  c.shadowsLayered =
      c.floorsLayered && !shadowKeys_.now.empty() && shadowStillFrames_ >= kShadowStillFrames;
  // Under the backdrop's floors, their depth is wanted only if it can hide something.
  c.floorPass = !c.floorsLayered || f.floorsHide;
  if (c.direct) return c;
  Backdrop& b = backdrop_;
  c.remakeBackdrop = !(b.width == vp.width && b.height == vp.height && b.colour == f.background &&
                       b.deviceW == f.deviceW && b.deviceH == f.deviceH &&
                       b.floors.holds(c.floorsLayered, floorKeys_.now) &&
                       b.lifted.holds(c.liftedLayered, liftedKeys_.now) &&
                       b.shadows.holds(c.shadowsLayered, shadowKeys_.now));
  if (c.remakeBackdrop) {
    b.width = vp.width;
    b.height = vp.height;
    b.colour = f.background;
    b.deviceW = f.deviceW;
    b.deviceH = f.deviceH;
    b.floors.take(c.floorsLayered, floorKeys_.now);
    b.lifted.take(c.liftedLayered, liftedKeys_.now);
    b.shadows.take(c.shadowsLayered, shadowKeys_.now);
  }
  return c;
}

}  // namespace fe
