// Draws recorded shape batches with the shape shader: the GL side of Batch2D.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frontend/batch2d.h"
#include "frontend/gl.h"

namespace fe {

// One vertex array and buffer of its own; the shaders (one per set of shapes a run holds,
// built the first time a run needs it) may be shared with another drawer.
class ShapeDrawer {
 public:
  // With shareShaders, the shape shaders are that drawer's (built once for both).
  bool init(Gl& gl, std::string& error, const ShapeDrawer* shareShaders = nullptr);
  void destroy();
  // Draws runs [from, to) of the batch's recorded frame (the first call of a frame uploads it).
  void draw(const Batch2D& batch, int from, int to);
  int drawCalls() const { return draws_; }  // draw calls since resetCount()
  void resetCount() { draws_ = 0; }
  // Draws quads at once into whatever framebuffer is bound, outside any recorded frame.
  void drawNow(const std::vector<Quad2D>& quads, float deviceWidth, float deviceHeight,
               float pixelSize);

 private:
  struct Program {
    GLuint id = 0;
    GLint uScreen = -1, uPx = -1, uTex = -1;
  };
  // The shader for a set of shapes, built the first time the set is drawn.
  const Program& program(unsigned shapes);
  void beginDrawing(float width, float height, float px);
  void setState(unsigned shapes, unsigned texture, Batch2D::Blend blend);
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
  // The batch and frame the buffer holds.
  const Batch2D* uploadedBatch_ = nullptr;
  std::uint64_t uploadedFrame_ = 0;
  int draws_ = 0;
};

}  // namespace fe
