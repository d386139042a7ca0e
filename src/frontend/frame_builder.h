// Reads an engine World into frame data: mesh instances per pass and run, and the shape
// batches of shadows, marks, particles and the interface. No GL: the submitter draws it.
#pragma once

#include <array>
#include <vector>

#include "engine/camera.h"
#include "engine/render.h"
#include "engine/world.h"
#include "frontend/batch2d.h"
#include "frontend/frame_data.h"
#include "frontend/text_source.h"

namespace fe {

// What the builder needs of one cut of a mesh.
struct MeshCut {
  eng::Mesh mesh = eng::Mesh::Cube;
  int details = 1;  // cuts of the shape from here on, finest first (0 on a coarser cut)
  // The lowest point, in the unit mesh, of a face turned upwards (to the camera, when the
  // mesh stands upright): nothing lower shows from above.
  float lowestUpFace = 0;
  eng::Vec3 boundsMin, boundsMax;
};

// Reads the world and never changes it. Each renderer is drawn from what it says: its mesh,
// shading, pass and material colours; the interface from every shown canvas in sort order.
class FrameBuilder {
 public:
  // Frames in a row a lifted interface quad must keep still before it joins the backdrop's
  // layer again: a goal counter ticking while a chain burns stays out of it meanwhile.
  static constexpr int kLiftedStillFrames = 30;

  // The cuts in the order the submitter holds them, every mesh's finest first.
  void addCut(const MeshCut& cut);
  void setText(TextSource* text) { text_ = text; }
  // The texture the frame's first quad shows: the backdrop.
  void setBackdropTexture(unsigned texture) { backdropTexture_ = texture; }

  // Reads the world into the next frame; true when it differs from the frame built before.
  bool build(const eng::World& world, int drawableWidth, int drawableHeight, RenderStats& stats);

  const FrameData& frame() const { return frame_; }
  // The frame's shapes: board and interface, the interface quads lifted out of it (drawn
  // right after the floors), and those of them that kept still (drawn under the others).
  const Batch2D& batch() const { return batch_; }
  const Batch2D& lifted() const { return lifted_; }
  const Batch2D& still() const { return still_; }

 private:
  // World to the device screen: the camera looks down -y, x to the right and z up the screen.
  struct Projection {
    eng::Vec3 cam;
    float halfW = 1, halfH = 1;
    float deviceW = 1080, deviceH = 1920;
    eng::Vec2 toScreen(eng::Vec3 p) const {
      return {((p.x - cam.x) / (2 * halfW) + 0.5f) * deviceW,
              ((p.z - cam.z) / (2 * halfH) + 0.5f) * deviceH};
    }
    float unit() const { return deviceH / (2 * halfH); }  // device pixels per world unit
  };
  // One frame's walk over the world: what it found, and what the mesh passes gathered.
  struct Walk {
    const eng::Camera* cam = nullptr;
    Projection pr;
    float unit = 1, screenUnit = 1, pixel = 1;
    bool timed = false;  // an instance's look moves with time
    // The floors' highest point and the lowest point of the sticks' pass that faces the camera.
    float floorTop = 0, sticksLow = 0;
  };
  // Starts the frame: its size, camera and background, and the batches begun.
  bool begin(const eng::World& world, int drawableWidth, int drawableHeight, Walk& walk);
  // Sorts what every shown object holds into meshes (added as met), particles and canvases.
  void gather(const eng::World& world, Walk& walk, RenderStats& stats);
  // One renderer's instance, shadow and screen ground.
  void addMesh(const eng::Object& o, const eng::Renderer& r, Walk& walk, RenderStats& stats);
  // The gathered instances as runs, floor pass first.
  void closeRuns(RenderStats& stats);
  // The shapes drawn with the board: shadows, the match heads' marks, particles.
  void addBoardShapes(const eng::World& world, const Walk& walk, RenderStats& stats);
  void addInterface(RenderStats& stats);
  bool changed() const;

  std::vector<MeshCut> cuts_;
  std::array<int, eng::kMeshCount> finest_{};  // each mesh's finest cut
  TextSource* text_ = nullptr;
  unsigned backdropTexture_ = 0;
  FrameData frame_, last_;
  Batch2D batch_, lifted_, still_;
  // The walk's lists, kept from frame to frame for their room.
  std::vector<Quad2D> shadows_[2];  // [1] the floor pass
  // Instances per cut, shading and opacity (key (cut * kShadingCount + shading) * 2 + opaque)
  // in each pass, and the keys in the order the pass first meets them.
  std::vector<std::vector<float>> perMesh_[2];
  std::vector<int> order_[2];
  std::vector<Batch2D::Box> ground_;  // what the meshes cover on screen
  std::vector<const eng::Object*> particles_, canvases_;
  struct Stick {
    const eng::Object* object;
    const eng::Renderer* renderer;
  };
  std::vector<Stick> sticks_;  // each shown object's first renderer, for the head marks
};

}  // namespace fe
