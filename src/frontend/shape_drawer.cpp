// The shape batches' GL calls: buffers, the shaders per set of shapes, and the draws.
#include "frontend/shape_drawer.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "frontend/shader.h"
#include "frontend/shape_shader.h"

namespace fe {

// Uploads recorded batches of quads and draws them run by run, with a shader picked for the set of
// shapes in each run. init() must succeed first: it makes the buffers and the fallback shader that
// program() relies on. draw() and drawNow() both go through beginDrawing(), setState() and
// drawQuads(), and share one vertex buffer, so the drawer remembers which batch and frame that
// buffer holds. The programs can be shared between drawers, and the last one to let go deletes
// them.
bool ShapeDrawer::init(Gl& gl, std::string& error, const ShapeDrawer* shareShaders) {
  gl_ = &gl;
  programs_ = shareShaders && shareShaders->programs_ ? shareShaders->programs_
                                                      : std::make_shared<Programs>();
  // The shader for every shape is built now, so a driver that refuses it fails here; the
  // others are made from the same code when a run first needs them.
  if (!program(kAllShapes).id) {
    error = programs_->error;
    return false;
  }
  gl.glGenVertexArrays(1, &vao_);
  gl.glGenBuffers(1, &vbo_);
  gl.glGenBuffers(1, &ibo_);
  // The attribute layout and the index buffer are recorded in the bound vertex array, so it is
  // bound before either is set.
  gl.glBindVertexArray(vao_);
  gl.glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);  // the vertex array keeps it
  const int sizes[6] = {2, 2, 4, 4, 2, 2};
  int offset = 0;
  for (GLuint i = 0; i < 6; ++i) {
    gl.glEnableVertexAttribArray(i);
    gl.glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, kShapeVertexFloats * sizeof(float),
                             reinterpret_cast<const void*>(static_cast<uintptr_t>(offset)));
    // Offsets are in bytes: the third attribute starts at (2 + 2) * 4 = 16. The sizes add up to
    // the 16 floats of kShapeVertexFloats and must follow the order appendQuad() writes them in.
    offset += sizes[i] * static_cast<int>(sizeof(float));
  }
  gl.glBindVertexArray(0);
  // A single white texel, bound by setState() for runs without a texture of their own.
  const unsigned char white[4] = {255, 255, 255, 255};
  gl.glGenTextures(1, &white_);
  gl.glBindTexture(GL_TEXTURE_2D, white_);
  gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return true;
}

// Needs the GL context that made the objects to be current. Clearing gl_ at the end makes a second
// call return at once, and draw() and drawNow() do nothing from then on.
void ShapeDrawer::destroy() {
  if (!gl_) return;
  // A set whose own shader failed shares the one for every shape: each id is deleted once,
  // by the last drawer using them.
  if (programs_ && programs_.use_count() == 1) {
    const auto& set = programs_->set;
    const GLuint all = set[kAllShapes].id;
    for (std::size_t i = 0; i < set.size(); ++i)
      if (set[i].id && (set[i].id != all || i == kAllShapes)) gl_->glDeleteProgram(set[i].id);
  }
  programs_.reset();
  current_ = nullptr;
  if (vbo_) gl_->glDeleteBuffers(1, &vbo_);
  if (ibo_) gl_->glDeleteBuffers(1, &ibo_);
  if (vao_) gl_->glDeleteVertexArrays(1, &vao_);
  if (white_) gl_->glDeleteTextures(1, &white_);
  vbo_ = ibo_ = vao_ = white_ = 0;
  indexedQuads_ = 0;
  uploadedBatch_ = nullptr;
  gl_ = nullptr;
}

const ShapeDrawer::Program& ShapeDrawer::program(unsigned shapes) {
  // The set is first mapped to the one its shader is built for, so different requests can end at
  // the same entry.
  shapes = shaderShapesFor(shapes);
  Program& p = programs_->set[shapes];
  if (p.id) return p;
  Gl& gl = *gl_;
  p.id =
      buildProgram(gl, shapeVertexShader(), shapeFragmentShader(shapes).c_str(), programs_->error);
  if (!p.id) {
    // The shader for every shape draws the same picture; init() has built it.
    if (shapes != kAllShapes) p = programs_->set[kAllShapes];
    // After the copy above, this entry has the shared id and uniform locations, so later calls
    // return early and the failed build is not tried again.
    return p;
  }
  p.uScreen = gl.glGetUniformLocation(p.id, "uScreen");
  p.uPx = gl.glGetUniformLocation(p.id, "uPx");
  p.uTex = gl.glGetUniformLocation(p.id, "uTex");
  return p;
}

void ShapeDrawer::beginDrawing(float width, float height, float px) {
  Gl& gl = *gl_;
  // Forgetting the program makes the first setState() bind one and set its uniforms again, as the
  // screen size may differ from the last drawing's.
  current_ = nullptr;
  drawing_[0] = width;
  drawing_[1] = height;
  drawing_[2] = px;
  gl.glActiveTexture(GL_TEXTURE0);
  gl.glEnable(GL_BLEND);
  gl.glBindVertexArray(vao_);
  gl.glBindBuffer(GL_ARRAY_BUFFER, vbo_);
}

void ShapeDrawer::setState(unsigned shapes, unsigned texture, Batch2D::Blend blend) {
  Gl& gl = *gl_;
  const Program& p = program(shapes);
  // Uniforms belong to a program, so each switch sets them anew; runs in a row with the same
  // program skip this.
  if (&p != current_) {
    current_ = &p;
    gl.glUseProgram(p.id);
    gl.glUniform2f(p.uScreen, drawing_[0], drawing_[1]);
    gl.glUniform1f(p.uPx, drawing_[2]);
    gl.glUniform1i(p.uTex, 0);
  }
  gl.glBindTexture(GL_TEXTURE_2D, texture ? texture : white_);
  // Additive light adds to the colour and leaves the framebuffer's alpha as it was; the other mode
  // blends alpha as coverage too.
  if (blend == Batch2D::Blend::Additive)
    gl.glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
  else
    gl.glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void ShapeDrawer::indexQuads(std::size_t quads) {
  if (quads <= indexedQuads_) return;
  // Grown in steps, so a frame a little larger than the last does not upload them again.
  indexedQuads_ = std::max({quads, indexedQuads_ * 2, std::size_t{256}});
  std::vector<GLuint> indices;
  indices.reserve(indexedQuads_ * kQuadIndices);
  for (std::size_t q = 0; q < indexedQuads_; ++q) {
    // Quad 1 starts at corner 4 and gives the triangles 4, 5, 6 and 4, 6, 7.
    const auto c = static_cast<GLuint>(q * kQuadCorners);
    indices.insert(indices.end(), {c, c + 1, c + 2, c, c + 2, c + 3});
  }
  gl_->glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                    static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)), indices.data(),
                    GL_STATIC_DRAW);
}

void ShapeDrawer::drawQuads(int first, int count) {
  // Turns a vertex position into a byte offset in the index list: vertex 8 is quad 2, so 2 * 6 * 4
  // = 48.
  const auto offset =
      static_cast<std::uintptr_t>(first / kQuadCorners) * kQuadIndices * sizeof(GLuint);
  gl_->glDrawElementsInstanced(GL_TRIANGLES, count / kQuadCorners * kQuadIndices, GL_UNSIGNED_INT,
                               reinterpret_cast<const void*>(offset), 1);
}

void ShapeDrawer::draw(const Batch2D& batch, int from, int to) {
  if (!gl_) return;
  // A caller may pass an end past the last run; an empty range then returns before touching GL.
  to = std::min(to, batch.runCount());
  if (from >= to) return;
  Gl& gl = *gl_;
  beginDrawing(batch.width(), batch.height(), batch.pixelSize());
  // Drawing one frame in several ranges uploads it once. Both the batch and its frame number must
  // match, since the same batch is recorded again for later frames.
  if (uploadedBatch_ != &batch || uploadedFrame_ != batch.frameNumber()) {
    const std::vector<float>& verts = batch.vertices();
    gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(float)),
                    verts.data(), GL_STREAM_DRAW);
    indexQuads(verts.size() / (kShapeVertexFloats * kQuadCorners));
    uploadedBatch_ = &batch;
    uploadedFrame_ = batch.frameNumber();
  }
  const std::vector<Batch2D::Run>& runs = batch.runs();
  for (int i = from; i < to; ++i) {
    const Batch2D::Run& r = runs[static_cast<std::size_t>(i)];
    setState(r.shapes, r.texture, r.blend);
    drawQuads(r.first, r.count);
    ++draws_;
  }
  gl.glBindVertexArray(0);
}

void ShapeDrawer::drawNow(const std::vector<Quad2D>& quads, float deviceWidth, float deviceHeight,
                          float pixelSize) {
  if (!gl_ || quads.empty()) return;
  Gl& gl = *gl_;
  // A pixel size of zero or less is taken as 1.
  float px = pixelSize > 0 ? pixelSize : 1;
  std::vector<float> v;
  unsigned shapes = 0;
  for (const Quad2D& q : quads) {
    appendQuad(v, q, px);
    // All the quads go out in one draw call, so the shader must cover every shape among them.
    shapes |= shapeBit(q.shape);
  }
  beginDrawing(deviceWidth, deviceHeight, px);
  setState(shapes, 0, Batch2D::Blend::Alpha);
  gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
                  GL_STREAM_DRAW);
  uploadedBatch_ = nullptr;  // the buffer no longer holds the recorded frame
  // Counted from the vertices, not from quads.size(), because appendQuad() leaves out glows too
  // faint to show.
  const auto corners = v.size() / kShapeVertexFloats;
  indexQuads(corners / kQuadCorners);
  drawQuads(0, static_cast<int>(corners));
  gl.glBindVertexArray(0);
}

}  // namespace fe
