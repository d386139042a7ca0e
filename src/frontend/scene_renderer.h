// Draws an engine World: the board's meshes under the top-down camera, particles, interface.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/world.h"
#include "frontend/batch2d.h"
#include "frontend/gl.h"
#include "frontend/text_cache.h"
#include "frontend/viewport.h"

namespace fe {

struct RendererOptions {
  std::string fontPath;  // "" = $MATCHFIRE_FONT or DejaVu Sans
};

// What the last frame drew, for tests and the log.
struct RenderStats {
  int meshes = 0;    // mesh instances
  int meshRuns = 0;  // instanced draws of them
  int shadows = 0;
  int particles = 0;
  int images = 0;
  int texts = 0;
  int toggles = 0;
  int drawCalls = 0;  // GL draw calls of the last submitted frame, all passes
  bool camera = false;
  bool floorsBaked = false;      // the floors were shown from the backdrop, not drawn
  bool floorDepth = false;       // and drawn into the depth buffer alone
  bool shadowsBaked = false;     // the sticks' shadows were shown from the backdrop too
  bool backgroundDrawn = false;  // the background was drawn into the frame, not shown from it
};

// Reads the world and never changes it. Meshes are found by the renderer's mesh name, coloured
// from its material slots; the interface is drawn from every shown canvas in sort order.
// A frame is prepared first (the world read into instance lists and the shape batch) and then
// submitted to GL: each pass draws every instance of a mesh in one call, the background's glow
// is drawn once into a texture that one quad shows, and all text shares one atlas. A
// prepared frame that equals the one before it needs no drawing at all.
class SceneRenderer {
 public:
  // Frames in a row the sticks' shadows must keep still before the backdrop takes them.
  static constexpr int kShadowStillFrames = 30;
  // Frames in a row a lifted interface quad must keep still before it joins the backdrop's
  // layer again: a goal counter ticking while a chain burns stays out of it meanwhile.
  static constexpr int kLiftedStillFrames = 30;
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
  const Letterbox& viewport() const { return viewport_; }
  bool textAvailable() const { return text_ && text_->available(); }

 private:
  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;  // indices
    int style = 0;      // the shading every instance of the mesh takes
    int details = 1;    // cuts of the shape from here on, finest first (0 on a coarser cut)
    // The lowest point, in the unit mesh, of a face turned upwards (to the camera, when the
    // mesh stands upright): nothing lower shows from above.
    float lowestUpFace = 0;
    eng::Vec3 boundsMin, boundsMax;
  };
  // The mesh shader of one style.
  struct MeshProgram {
    GLuint id = 0;
    GLint uViewProj = -1, uTime = -1, uLight = -1;
  };
  // Every instance of one mesh in one pass, drawn in one call.
  struct MeshRun {
    int mesh = 0;   // index into meshes_
    int first = 0;  // first instance in the frame's instance list
    int count = 0;
    // Every instance fully opaque: drawn without blending, and in the sticks' pass without the
    // faces turned away from the camera, which the nearer faces hide anyway.
    bool opaque = true;
    bool cull = false;
    bool operator==(const MeshRun&) const = default;
  };
  // Everything a frame draws apart from the shape batch.
  struct Frame {
    int drawableW = 0, drawableH = 0;
    Letterbox viewport;
    eng::Color background;
    bool camera = false;
    float viewProj[16] = {};
    float time = 0;                // 0 unless an instance's look moves with time
    std::vector<float> instances;  // kInstanceFloats each
    std::vector<MeshRun> runs;
    int floorRuns = 0;                                 // runs[0, floorRuns) are the floor pass
    int batchBeforeFloors = 0, batchBeforeSticks = 0;  // shape runs drawn before each pass
    std::uint64_t textGeneration = 0;
    // The floors' depth can hide part of the sticks' pass: something there is translucent,
    // tilted, or has a face turned to the camera below the floors' top.
    bool floorsHide = true;
    bool operator==(const Frame&) const;
  };
  // The background glow drawn once into a texture of the viewport's size, and on it the floor
  // pass with its shadows while that keeps still, and the lifted interface while that does too.
  struct Backdrop {
    GLuint texture = 0, framebuffer = 0;
    int width = 0, height = 0;
    eng::Color colour;
    float deviceW = 0, deviceH = 0;
    // One layer drawn on it or not, and the key of what it drew.
    struct Layer {
      bool on = false;
      std::vector<float> key;
      // True when the layer is on exactly as asked, with the same key if it is wanted on.
      bool holds(bool want, const std::vector<float>& wanted) const {
        return on == want && (!want || key == wanted);
      }
    };
    Layer floors;   // the floors, from floorLayer()
    Layer lifted;   // and the lifted interface quads, from liftedLayer()
    Layer shadows;  // and the sticks' shadows, from shadowLayer()
  };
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
  explicit SceneRenderer(Gl& gl) : gl_(gl) {}
  bool init(const RendererOptions& options, std::string& error);
  int meshIndex(const std::string& name) const;
  void collectInterface(const std::vector<const eng::Object*>& canvases);
  // What the floor pass and its shadows draw this frame, for comparing; empty without them.
  std::vector<float> floorLayer() const;
  // The same for the lifted interface quads, and for the sticks' shadows.
  std::vector<float> liftedLayer() const;
  std::vector<float> shadowLayer() const;
  // Brings the backdrop up to date, with the floors on it or not, and the lifted interface
  // quads and the sticks' shadows over them or not.
  void drawBackdrop(bool withFloors, bool withLifted, bool withShadows);
  // The background colour and its glow over the viewport of whatever framebuffer is bound.
  void drawBackground();
  void drawMeshRuns(int from, int to, bool depthOnly);

  Gl& gl_;
  std::array<MeshProgram, 4> programs_{};  // by style
  GLuint instanceVbo_ = 0;
  std::vector<std::string> meshNames_;
  std::vector<GpuMesh> meshes_;
  int cube_ = 0;  // the mesh of unknown names
  Batch2D batch_;
  // Interface quads lifted out of batch_: nothing drawn after the floors touches them, so they
  // are drawn right after the floors (and kept in the backdrop with them).
  Batch2D lifted_;
  // The lifted quads that kept still since the frame before, drawn under the others (and the
  // ones kept in the backdrop).
  Batch2D still_;
  std::unique_ptr<TextCache> text_;
  RenderStats stats_;
  Letterbox viewport_;
  float deviceW_ = 1080, deviceH_ = 1920;
  Frame frame_, last_;
  bool submitted_ = true;  // the prepared frame has been drawn (or there is none)
  Backdrop backdrop_;
  LayerKeys floorKeys_, liftedKeys_, shadowKeys_;  // floorLayer(), liftedLayer(), shadowLayer()
  int shadowStillFrames_ = 0;                      // frames in a row the sticks' shadows kept still
  // The viewport size of the last frame that drew its background itself.
  int directW_ = 0, directH_ = 0;
  MeshProgram depthProgram_;
};

}  // namespace fe
