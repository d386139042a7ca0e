// Batches screen-space shapes into one vertex stream and draws them with the shape shader.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frontend/gl.h"
#include "frontend/quad2d.h"

namespace fe {

// A frame's shapes are recorded first and drawn afterwards: add() collects vertices, flush()
// closes a run (one draw call), a new run starts on a change of texture or blend. draw() then
// uploads the frame's vertices once and draws a range of runs, so the caller can put other
// drawing between them. What was drawn is kept, so the next frame can tell whether it would
// draw anything different. Each run is drawn with a shader made for the shapes it holds.
class Batch2D {
 public:
  enum class Blend { Alpha, Additive };
  // A screen rectangle in device pixels: [x0, x1) x [y0, y1).
  struct Box {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  };
  struct Run {
    int first = 0, count = 0;  // vertices
    unsigned texture = 0;
    Blend blend = Blend::Alpha;
    unsigned shapes = 0;  // bit 1 << Shape of every shape in the run
    bool operator==(const Run&) const = default;
  };

  // With shareShaders, the shape shaders are that batch's (built once for both).
  bool init(Gl& gl, std::string& error, const Batch2D* shareShaders = nullptr);
  void destroy();
  // Starts recording a frame over a device screen of the given size; pixelSize is the device
  // pixels per drawn pixel (for anti-aliasing widths).
  void begin(float deviceWidth, float deviceHeight, float pixelSize);
  void add(const Quad2D& q);
  void setBlend(Blend b);
  // Closes the current run.
  void flush();
  int runCount() const { return static_cast<int>(runs_.size()); }
  int quadCount() const { return quads_; }  // quads added since begin
  // Draws runs [from, to) of the recorded frame (the first call of a frame uploads it).
  void draw(int from, int to);
  int drawCalls() const { return draws_; }  // draw calls since begin
  // True when the recorded frame equals the one recorded before it; begin() forgets the older.
  bool sameAsLast() const;
  // Appends what runs [from, to) draw (their settings and vertices) to out, for comparing.
  void describeRuns(int from, int to, std::vector<float>& out) const;
  // Every quad added from now on keeps the ground it covers (with the given boxes): a quad
  // added while lifting into `lower` that overlaps none of that ground goes to `lower` instead,
  // which is drawn before this batch's quads (nothing between them shows where it lies, so the
  // picture is the same). begin() stops both.
  void keepGround(std::vector<Box> ground);
  void liftInto(Batch2D* lower);
  // The same, lifting only quads that also equal the quad added at the same place (counted
  // from keepGround) in each of the `frames` frames before: a layer of what kept still under
  // what changes. A quad that changed waits that long before it joins the layer again, so a
  // counter that ticks every few frames does not remake the layer each time.
  void liftStillInto(Batch2D* lower, int frames = 1);
  // The version of what the textures hold (a text atlas packed again is a new one): a textured
  // quad added under another version than in the frame before has changed, whatever its place.
  void setTextureVersion(std::uint64_t version) { textureVersion_ = version; }
  // True when the quads added while keeping ground equal those of the frame before, wherever
  // they went: the picture they make is the same.
  bool sameArrivalsAsLast() const { return arrived_ == lastArrived_; }
  // The screen box a quad can touch, soft edge included.
  static Box boxOf(const Quad2D& q, float px);
  // Draws quads at once into whatever framebuffer is bound, outside any recorded frame.
  void drawNow(const std::vector<Quad2D>& quads, float deviceWidth, float deviceHeight,
               float pixelSize);

 private:
  struct Program {
    GLuint id = 0;
    GLint uScreen = -1, uPx = -1, uTex = -1;
  };
  static void append(std::vector<float>& out, const Quad2D& q, float px);
  // The shader for a set of shapes, built the first time the set is drawn.
  const Program& program(unsigned shapes);
  void beginDrawing(float width, float height, float px);
  void setState(unsigned shapes, unsigned texture, Blend blend);
  // Makes the index list cover at least this many quads (the vertex array bound).
  void indexQuads(std::size_t quads);
  // Draws the quads of vertices [first, first + count).
  void drawQuads(int first, int count);
  Gl* gl_ = nullptr;
  struct Programs {
    std::array<Program, 1u << kShapeCount> set{};
    std::string error;  // why the last shader build failed
  };
  std::shared_ptr<Programs> programs_;
  const Program* current_ = nullptr;  // in use since beginDrawing
  float drawing_[3] = {1, 1, 1};      // screen and pixel size the drawing uses
  GLuint vao_ = 0, vbo_ = 0, ibo_ = 0, white_ = 0;
  std::size_t indexedQuads_ = 0;  // quads the index list covers
  std::vector<float> verts_, lastVerts_;
  std::vector<Run> runs_, lastRuns_;
  float last_[3] = {0, 0, 0};  // screen and pixel size of the frame before
  bool uploaded_ = false;
  unsigned texture_ = 0;
  Blend blend_ = Blend::Alpha;
  float width_ = 1, height_ = 1, px_ = 1;
  int quads_ = 0, draws_ = 0;
  bool keeping_ = false;
  std::vector<Box> ground_;  // covered by this batch's quads (and what lies between)
  Batch2D* lower_ = nullptr;
  bool stillOnly_ = false;
  int stillFrames_ = 1;
  std::uint64_t textureVersion_ = 0;
  std::vector<float> arrived_, lastArrived_;  // each quad added while keeping ground, in order
  std::vector<int> keptFor_, lastKeptFor_;    // frames in a row each of them kept still
  int runStart_ = 0;                          // first vertex of the open run
  unsigned shapes_ = 0;                       // shapes of the open run
};

}  // namespace fe
