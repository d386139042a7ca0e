// Batches screen-space shapes into one vertex stream and draws them with the shape shader.
#pragma once

#include <string>
#include <vector>

#include "frontend/gl.h"
#include "frontend/quad2d.h"

namespace fe {

class Batch2D {
 public:
  enum class Blend { Alpha, Additive };

  bool init(Gl& gl, std::string& error);
  void destroy();
  // Starts a pass over a device screen of the given size; pixelSize is the device pixels per
  // drawn pixel (for anti-aliasing widths).
  void begin(float deviceWidth, float deviceHeight, float pixelSize);
  void add(const Quad2D& q);
  void setBlend(Blend b);
  void flush();
  int quadCount() const { return quads_; }  // quads added since begin
  int drawCalls() const { return draws_; }  // draw calls since begin

 private:
  Gl* gl_ = nullptr;
  GLuint program_ = 0, vao_ = 0, vbo_ = 0, white_ = 0;
  GLint uScreen_ = -1, uPx_ = -1, uTex_ = -1;
  std::vector<float> verts_;
  unsigned texture_ = 0;
  Blend blend_ = Blend::Alpha;
  float width_ = 1, height_ = 1, px_ = 1;
  int quads_ = 0, draws_ = 0;
};

}  // namespace fe
