// The GL side of a frame: the backdrop, the floor pass, the lifted interface, the shadows and
// the sticks, then the marks, particles and interface on top.
#include "frontend/frame_submitter.h"

#include <cstddef>

#include "frontend/mesh_shader.h"
#include "frontend/shader.h"

namespace fe {
namespace {

const eng::Vec3 kLight = eng::Vec3{-0.35f, 1.0f, 0.45f}.normalized();
const eng::Color kLetterbox{0.03f, 0.035f, 0.05f, 1};
constexpr GLuint kFirstInstanceAttribute = 3;

// A faint light in the middle of the table keeps the dark background from looking flat.
Quad2D backdropGlow(float deviceW, float deviceH) {
  Quad2D glow;
  glow.shape = Shape::Glow;
  glow.center = {deviceW / 2, deviceH * 0.52f};
  glow.half = {deviceW * 0.95f, deviceH * 0.6f};
  glow.color = {0.32f, 0.36f, 0.5f, 0.22f};
  return glow;
}

}  // namespace

FrameSubmitter::~FrameSubmitter() {
  still_.destroy();
  lifted_.destroy();
  batch_.destroy();
  for (auto& m : meshes_) {
    gl_.glDeleteBuffers(1, &m.vbo);
    gl_.glDeleteBuffers(1, &m.ibo);
    gl_.glDeleteVertexArrays(1, &m.vao);
  }
  if (instanceVbo_) gl_.glDeleteBuffers(1, &instanceVbo_);
  if (backdrop_.framebuffer) gl_.glDeleteFramebuffers(1, &backdrop_.framebuffer);
  if (backdrop_.texture) gl_.glDeleteTextures(1, &backdrop_.texture);
  for (const MeshProgram& p : programs_)
    if (p.id) gl_.glDeleteProgram(p.id);
  if (depthProgram_.id) gl_.glDeleteProgram(depthProgram_.id);
}

bool FrameSubmitter::init(std::string& error) {
  for (int shading = 0; shading < eng::kShadingCount; ++shading) {
    MeshProgram& p = programs_[static_cast<std::size_t>(shading)];
    p.id = buildProgram(gl_, meshVertexShader(), meshFragmentShader(shading).c_str(), error);
    if (!p.id) return false;
    p.uViewProj = gl_.glGetUniformLocation(p.id, "uViewProj");
    p.uTime = gl_.glGetUniformLocation(p.id, "uTime");
    p.uLight = gl_.glGetUniformLocation(p.id, "uLight");
  }
  depthProgram_.id = buildProgram(gl_, meshVertexShader(), depthFragmentShader(), error);
  if (!depthProgram_.id) return false;
  depthProgram_.uViewProj = gl_.glGetUniformLocation(depthProgram_.id, "uViewProj");
  gl_.glGenBuffers(1, &instanceVbo_);
  if (!batch_.init(gl_, error) || !lifted_.init(gl_, error, &batch_) ||
      !still_.init(gl_, error, &batch_))
    return false;
  gl_.glGenTextures(1, &backdrop_.texture);
  gl_.glGenFramebuffers(1, &backdrop_.framebuffer);
  return true;
}

bool FrameSubmitter::addCut(const MeshData& data, std::string& error) {
  IndexedMesh indexed = indexMesh(data);
  if (indexed.indices.empty()) {
    error = "mesh cut " + std::to_string(meshes_.size()) +
            " has more vertices than 16-bit indices can name";
    return false;
  }
  GpuMesh m;
  m.count = static_cast<GLsizei>(indexed.indices.size());
  gl_.glGenVertexArrays(1, &m.vao);
  gl_.glGenBuffers(1, &m.vbo);
  gl_.glGenBuffers(1, &m.ibo);
  gl_.glBindVertexArray(m.vao);
  gl_.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  gl_.glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                   static_cast<GLsizeiptr>(indexed.indices.size() * sizeof(std::uint16_t)),
                   indexed.indices.data(), GL_STATIC_DRAW);
  gl_.glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  gl_.glBufferData(GL_ARRAY_BUFFER,
                   static_cast<GLsizeiptr>(indexed.vertices.size() * sizeof(MeshVertex)),
                   indexed.vertices.data(), GL_STATIC_DRAW);
  const GLsizei stride = sizeof(MeshVertex);
  gl_.glEnableVertexAttribArray(0);
  gl_.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  gl_.glEnableVertexAttribArray(1);
  gl_.glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
  gl_.glEnableVertexAttribArray(2);
  gl_.glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(offsetof(MeshVertex, slot)));
  // The instance attributes advance once per instance; drawMeshRuns points them at a run.
  for (GLuint a = kFirstInstanceAttribute; a <= kFirstInstanceAttribute + 9; ++a) {
    gl_.glEnableVertexAttribArray(a);
    gl_.glVertexAttribDivisor(a, 1);
  }
  gl_.glBindVertexArray(0);
  meshes_.push_back(m);
  return true;
}

void FrameSubmitter::drawBackdrop(const FrameData& f, const FrameBatches& b, const Composition& c,
                                  RenderStats& stats) {
  Backdrop& d = backdrop_;
  const int w = f.viewport.width, h = f.viewport.height;
  // The background colour and its glow, drawn once for this size and colour; with the floors'
  // shadows and the floors on it while they keep still.
  gl_.glBindTexture(GL_TEXTURE_2D, d.texture);
  if (d.width != w || d.height != h)
    // Without alpha, as the window is: blending into it rounds exactly as into the window.
    gl_.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
  d.width = w;
  d.height = h;
  gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl_.glBindFramebuffer(GL_FRAMEBUFFER, d.framebuffer);
  gl_.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, d.texture, 0);
  gl_.glDisable(GL_SCISSOR_TEST);
  gl_.glViewport(0, 0, w, h);
  drawBackground(f, stats);
  if (c.floorsLayered) {
    // No depth buffer here: the floor pass's tiles lie side by side and its markers above
    // them in the order they are drawn, so no fragment of it hides another.
    batch_.draw(b.batch, 1, f.batchBeforeFloors);
    drawMeshRuns(f, 0, f.floorRuns, false, stats);
    gl_.glDisable(GL_DEPTH_TEST);
  }
  if (c.liftedLayered) still_.draw(b.still, 0, b.still.runCount());
  if (c.shadowsLayered) batch_.draw(b.batch, f.batchBeforeFloors, f.batchBeforeSticks);
  gl_.glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void FrameSubmitter::drawBackground(const FrameData& f, RenderStats& stats) {
  const eng::Color bg = f.background;
  gl_.glDisable(GL_DEPTH_TEST);
  gl_.glClearColor(bg.r, bg.g, bg.b, 1);
  gl_.glClear(GL_COLOR_BUFFER_BIT);
  batch_.drawNow({backdropGlow(f.deviceW, f.deviceH)}, f.deviceW, f.deviceH,
                 f.deviceH / static_cast<float>(f.viewport.height));
  ++stats.drawCalls;
}

void FrameSubmitter::drawMeshRuns(const FrameData& f, int from, int to, bool depthOnly,
                                  RenderStats& stats) {
  if (from >= to) return;
  gl_.glEnable(GL_DEPTH_TEST);
  gl_.glDepthFunc(GL_LEQUAL);
  gl_.glDepthMask(GL_TRUE);
  gl_.glEnable(GL_BLEND);
  gl_.glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  for (const MeshProgram& p : programs_) {
    gl_.glUseProgram(p.id);
    gl_.glUniformMatrix4fv(p.uViewProj, 1, GL_FALSE, f.viewProj);
    gl_.glUniform3f(p.uLight, kLight.x, kLight.y, kLight.z);
    gl_.glUniform1f(p.uTime, f.time);
  }
  int style = -1;
  if (depthOnly) {
    gl_.glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    gl_.glUseProgram(depthProgram_.id);
    gl_.glUniformMatrix4fv(depthProgram_.uViewProj, 1, GL_FALSE, f.viewProj);
    style = eng::kShadingCount;  // no shading's shader is wanted
  }
  gl_.glCullFace(GL_BACK);
  gl_.glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  const GLsizei stride = kInstanceFloats * sizeof(float);
  // Attribute sizes in instance order: axes and position, normal matrix, colours, style.
  const GLint sizes[10] = {3, 3, 3, 3, 3, 3, 3, 4, 4, 2};
  for (int i = from; i < to; ++i) {
    const MeshRun& run = f.runs[static_cast<std::size_t>(i)];
    const GpuMesh& m = meshes_[static_cast<std::size_t>(run.mesh)];
    if (!depthOnly && run.style != style) {
      style = run.style;
      gl_.glUseProgram(programs_[static_cast<std::size_t>(style)].id);
    }
    if (run.opaque)
      gl_.glDisable(GL_BLEND);
    else
      gl_.glEnable(GL_BLEND);
    if (run.cull)
      gl_.glEnable(GL_CULL_FACE);
    else
      gl_.glDisable(GL_CULL_FACE);
    gl_.glBindVertexArray(m.vao);
    std::size_t offset = static_cast<std::size_t>(run.first) * stride;
    for (GLuint a = 0; a < 10; ++a) {
      gl_.glVertexAttribPointer(kFirstInstanceAttribute + a, sizes[a], GL_FLOAT, GL_FALSE, stride,
                                reinterpret_cast<const void*>(offset));
      offset += static_cast<std::size_t>(sizes[a]) * sizeof(float);
    }
    gl_.glDrawElementsInstanced(GL_TRIANGLES, m.count, GL_UNSIGNED_SHORT, nullptr, run.count);
    ++stats.drawCalls;
  }
  gl_.glBindVertexArray(0);
  gl_.glDisable(GL_CULL_FACE);
  gl_.glEnable(GL_BLEND);
  if (depthOnly) gl_.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void FrameSubmitter::submit(const FrameData& f, const FrameBatches& b, const Composition& c,
                            RenderStats& stats) {
  stats.drawCalls = 0;
  batch_.resetCount();
  lifted_.resetCount();
  still_.resetCount();
  gl_.glDisable(GL_SCISSOR_TEST);
  gl_.glViewport(0, 0, f.drawableW, f.drawableH);
  gl_.glClearColor(kLetterbox.r, kLetterbox.g, kLetterbox.b, 1);
  gl_.glDepthMask(GL_TRUE);
  gl_.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const Letterbox& vp = f.viewport;
  if (vp.width <= 0 || vp.height <= 0) return;
  gl_.glDisable(GL_CULL_FACE);
  if (!f.instances.empty()) {
    gl_.glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    gl_.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(f.instances.size() * sizeof(float)),
                     f.instances.data(), GL_STREAM_DRAW);
  }
  if (c.remakeBackdrop) drawBackdrop(f, b, c, stats);
  gl_.glEnable(GL_SCISSOR_TEST);
  gl_.glScissor(vp.x, vp.y, vp.width, vp.height);
  gl_.glViewport(vp.x, vp.y, vp.width, vp.height);
  if (c.direct) drawBackground(f, stats);
  stats.backgroundDrawn = c.direct;
  const int runs = static_cast<int>(f.runs.size());
  const bool layered = c.floorsLayered;
  // Each part of the frame is handed to the driver as soon as it is recorded. A software
  // rasteriser that bins everything it is given until a flush (Mesa's llvmpipe) then never
  // holds the binned floor and the binned sticks, by far the most triangles, at once: about
  // 2 MiB less at the window's peak there, and its threads start drawing earlier. Each
  // hand-over wakes every one of those threads, though, at a cost of its own: over the
  // backdrop's floors what comes before the sticks is a few quads (and maybe the floors'
  // depth), so there only a mesh pass is handed over. Elsewhere a flush is a cheap hand-over
  // of queued work.
  gl_.glDisable(GL_DEPTH_TEST);
  batch_.draw(b.batch, c.direct ? 1 : 0, layered ? 1 : f.batchBeforeFloors);
  if (!layered) gl_.glFlush();
  if (c.floorPass) {
    drawMeshRuns(f, 0, f.floorRuns, layered, stats);
    gl_.glFlush();
  }
  gl_.glDisable(GL_DEPTH_TEST);
  if (!c.liftedLayered) still_.draw(b.still, 0, b.still.runCount());
  lifted_.draw(b.lifted, 0, b.lifted.runCount());
  stats.floorsBaked = layered;
  stats.floorDepth = layered && f.floorsHide && f.floorRuns > 0;
  stats.shadowsBaked = c.shadowsLayered;
  gl_.glDisable(GL_DEPTH_TEST);
  if (!c.shadowsLayered) batch_.draw(b.batch, f.batchBeforeFloors, f.batchBeforeSticks);
  if (!layered) gl_.glFlush();
  drawMeshRuns(f, f.floorRuns, runs, false, stats);
  gl_.glFlush();
  gl_.glDisable(GL_DEPTH_TEST);
  batch_.draw(b.batch, f.batchBeforeSticks, b.batch.runCount());
  gl_.glDisable(GL_SCISSOR_TEST);
  stats.drawCalls += batch_.drawCalls() + lifted_.drawCalls() + still_.drawCalls();
}

}  // namespace fe
