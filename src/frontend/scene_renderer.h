// Draws an engine World: the board's meshes under the top-down camera, particles, interface.
#pragma once

#include <memory>
#include <string>

#include "engine/world.h"
#include "frontend/compositor.h"
#include "frontend/frame_builder.h"
#include "frontend/frame_data.h"
#include "frontend/frame_submitter.h"
#include "frontend/gl.h"
#include "frontend/text_cache.h"
#include "frontend/viewport.h"

namespace fe {

struct RendererOptions {
  std::string fontPath;  // "" = $MATCHFIRE_FONT or DejaVu Sans
};

// A frame in three steps. The frame builder reads the world (never changing it) into frame
// data: mesh instances per pass, drawn from what each renderer says (mesh, shading, pass,
// material colours), and the shape batches of shadows, marks, particles and the interface.
// The compositor decides what the backdrop texture holds (the background's glow, and the
// floors, the still interface quads and the sticks' shadows while they keep still). The
// submitter draws it with GL: each pass draws every instance of a mesh cut in one call, and
// all text shares one atlas. A built frame that equals the one before it needs no drawing.
class SceneRenderer {
 public:
  static constexpr int kShadowStillFrames = Compositor::kShadowStillFrames;
  static constexpr int kLiftedStillFrames = FrameBuilder::kLiftedStillFrames;
  static std::unique_ptr<SceneRenderer> create(Gl& gl, const RendererOptions& options,
                                               std::string& error);
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Draws one frame into the default framebuffer of drawable size w x h, letterboxed to the
  // device screen's aspect: prepare() then submit().
  void draw(const eng::World& world, int drawableWidth, int drawableHeight);
  // Reads the world into the next frame; true when it differs from the frame prepared before.
  bool prepare(const eng::World& world, int drawableWidth, int drawableHeight);
  // Draws the prepared frame.
  void submit();
  const RenderStats& stats() const { return stats_; }
  const Letterbox& viewport() const { return builder_.frame().viewport; }
  bool textAvailable() const { return text_ && text_->available(); }

 private:
  explicit SceneRenderer(Gl& gl) : submitter_(gl), gl_(gl) {}
  bool init(const RendererOptions& options, std::string& error);

  FrameBuilder builder_;
  Compositor compositor_;
  FrameSubmitter submitter_;
  Gl& gl_;
  std::unique_ptr<TextCache> text_;
  RenderStats stats_;
  bool submitted_ = true;  // the prepared frame has been drawn (or there is none)
};

}  // namespace fe
