// Draws an engine World: the board's meshes under the top-down camera, particles, interface.
#pragma once

#include <map>
#include <memory>
#include <string>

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
  int meshes = 0;
  int shadows = 0;
  int particles = 0;
  int images = 0;
  int texts = 0;
  int toggles = 0;
  int drawCalls = 0;  // GL draw calls of the frame, all passes
  bool camera = false;
};

// Reads the world and never changes it. Meshes are found by the renderer's mesh name, coloured
// from its material slots; the interface is drawn from every shown canvas in sort order.
class SceneRenderer {
 public:
  static std::unique_ptr<SceneRenderer> create(Gl& gl, const RendererOptions& options,
                                               std::string& error);
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Draws one frame into the default framebuffer of drawable size w x h, letterboxed to the
  // device screen's aspect.
  void draw(const eng::World& world, int drawableWidth, int drawableHeight);
  const RenderStats& stats() const { return stats_; }
  const Letterbox& viewport() const { return viewport_; }
  bool textAvailable() const { return text_ && text_->available(); }

 private:
  struct GpuMesh {
    GLuint vao = 0, vbo = 0;
    GLsizei count = 0;
    eng::Vec3 boundsMin, boundsMax;
  };
  explicit SceneRenderer(Gl& gl) : gl_(gl) {}
  bool init(const RendererOptions& options, std::string& error);
  const GpuMesh& mesh(const std::string& name) const;
  void drawMeshes(const eng::World& world, const eng::Camera& cam, bool floors);
  void drawShadows(const eng::World& world, const eng::Camera& cam, bool floors);
  void drawParticles(const eng::World& world, const eng::Camera& cam);
  void drawInterface(const eng::World& world);

  Gl& gl_;
  GLuint program_ = 0;
  GLint uViewProj_ = -1, uModel_ = -1, uNormal_ = -1, uColor0_ = -1, uColor1_ = -1, uStyle_ = -1,
        uTime_ = -1, uLight_ = -1;
  std::map<std::string, GpuMesh> meshes_;
  Batch2D batch_;
  std::unique_ptr<TextCache> text_;
  RenderStats stats_;
  Letterbox viewport_;
  float deviceW_ = 1080, deviceH_ = 1920;
};

}  // namespace fe
