// The caching policy of the frame: what the backdrop texture holds (the background, and over it
// the floors, the still interface quads and the sticks' shadows while each keeps still), and
// what each frame then draws itself. No GL: the submitter carries the decisions out.
#pragma once

#include <vector>

#include "engine/math.h"
#include "frontend/batch2d.h"
#include "frontend/frame_data.h"

namespace fe {

// How one frame is put together.
struct Composition {
  // The first frame drawn at a size has its background drawn into it: the backdrop's texture
  // is made only from the second on.
  bool direct = false;
  bool floorsLayered = false;   // the floors and their shadows shown from the backdrop
  bool liftedLayered = false;   // and the still interface quads
  bool shadowsLayered = false;  // and the sticks' shadows
  bool remakeBackdrop = false;  // the backdrop is drawn again (as the layers say) first
  // The floor pass is drawn: in full, or (floorsLayered) into the depth buffer alone where its
  // depth can hide something.
  bool floorPass = true;
};

class Compositor {
 public:
  // Frames in a row the sticks' shadows must keep still before the backdrop takes them.
  static constexpr int kShadowStillFrames = 30;

  // Decides a shown frame (a viewport of some size): called once for each frame submitted, it
  // takes the backdrop as remade when it says so.
  Composition compose(const FrameData& f, const Batch2D& batch, const Batch2D& still);

 private:
  // A layer's key in this frame and in the frame before.
  struct LayerKeys {
    std::vector<float> now, last;
    void next(std::vector<float> key) {
      std::swap(now, last);
      now = std::move(key);
    }
    bool same() const { return now == last; }
    // The layer draws something, and the same as in the frame before.
    bool still() const { return !now.empty() && same(); }
  };
  // One layer of the backdrop drawn on it or not, and the key of what it drew.
  struct Layer {
    bool on = false;
    std::vector<float> key;
    // True when the layer is on exactly as asked, with the same key if it is wanted on.
    bool holds(bool want, const std::vector<float>& wanted) const {
      return on == want && (!want || key == wanted);
    }
    void take(bool want, const std::vector<float>& wanted) {
      on = want;
      if (want) key = wanted;
    }
  };
  // What the backdrop texture holds.
  struct Backdrop {
    int width = 0, height = 0;
    eng::Color colour;
    float deviceW = 0, deviceH = 0;
    Layer floors, lifted, shadows;
  };
  // What the floor pass and its shadows draw this frame, for comparing; empty without them.
  static std::vector<float> floorLayer(const FrameData& f, const Batch2D& batch);
  // The same for the still interface quads, and for the sticks' shadows.
  static std::vector<float> liftedLayer(const Batch2D& still);
  static std::vector<float> shadowLayer(const FrameData& f, const Batch2D& batch);

  Backdrop backdrop_;
  LayerKeys floorKeys_, liftedKeys_, shadowKeys_;
  int shadowStillFrames_ = 0;  // frames in a row the sticks' shadows kept still
  // The viewport size of the last frame that drew its background itself.
  int directW_ = 0, directH_ = 0;
};

}  // namespace fe
