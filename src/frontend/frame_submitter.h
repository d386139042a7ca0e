// Draws built frames with GL: the mesh passes, the shape batches and the backdrop texture, as
// the compositor decided.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/render.h"
#include "frontend/batch2d.h"
#include "frontend/compositor.h"
#include "frontend/frame_data.h"
#include "frontend/gl.h"
#include "frontend/mesh_builder.h"
#include "frontend/shape_drawer.h"

namespace fe {

// The batches of one frame, as the frame builder recorded them.
struct FrameBatches {
  const Batch2D& batch;
  const Batch2D& lifted;
  const Batch2D& still;
};

class FrameSubmitter {
 public:
  explicit FrameSubmitter(Gl& gl) : gl_(gl) {}
  ~FrameSubmitter();
  FrameSubmitter(const FrameSubmitter&) = delete;
  FrameSubmitter& operator=(const FrameSubmitter&) = delete;

  bool init(std::string& error);
  // Uploads a mesh cut; the cuts are numbered in the order they are added.
  bool addCut(const MeshData& data, std::string& error);
  // The texture the backdrop is drawn into.
  unsigned backdropTexture() const { return backdrop_.texture; }

  // Draws the frame into the default framebuffer; c matters only for a shown viewport.
  void submit(const FrameData& f, const FrameBatches& b, const Composition& c, RenderStats& stats);

 private:
  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;  // indices
  };
  // The mesh shader of one shading.
  struct MeshProgram {
    GLuint id = 0;
    GLint uViewProj = -1, uTime = -1, uLight = -1;
  };
  // The background glow drawn once into a texture of the viewport's size, and on it the
  // layers the compositor puts there.
  struct Backdrop {
    GLuint texture = 0, framebuffer = 0;
    int width = 0, height = 0;  // of the texture's storage
  };
  // Draws the backdrop again, with the layers the composition puts on it.
  void drawBackdrop(const FrameData& f, const FrameBatches& b, const Composition& c,
                    RenderStats& stats);
  // The background colour and its glow over the viewport of whatever framebuffer is bound.
  void drawBackground(const FrameData& f, RenderStats& stats);
  void drawMeshRuns(const FrameData& f, int from, int to, bool depthOnly, RenderStats& stats);

  Gl& gl_;
  std::array<MeshProgram, eng::kShadingCount> programs_{};  // by shading
  MeshProgram depthProgram_;
  GLuint instanceVbo_ = 0;
  std::vector<GpuMesh> meshes_;
  // Drawers of the board and interface batch, the lifted quads and the still ones.
  ShapeDrawer batch_, lifted_, still_;
  Backdrop backdrop_;
};

}  // namespace fe
