// The shape shader and its batch: six vertices per quad, a new run on texture or blend change.
#include "frontend/batch2d.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "frontend/shader.h"

namespace fe {
namespace {

constexpr int kFloatsPerVertex = 16;
// A quad is four corners drawn as two triangles through a shared list of indices: the vertex
// stage runs four times a quad instead of six.
constexpr int kCorners = 4, kIndicesPerQuad = 6;

const char* kVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aParams;
layout(location = 4) in vec2 aShape;
layout(location = 5) in vec2 aUV;
uniform vec2 uScreen;
out vec2 vLocal;
out vec4 vColor;
out vec4 vParams;
out vec2 vShape;
out vec2 vUV;
void main() {
  vLocal = aLocal;
  vColor = aColor;
  vParams = aParams;
  vShape = aShape;
  vUV = aUV;
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The shape shader's fragment stage, put together for the shapes one run uses: a software
// rasteriser runs every branch of a shader for every pixel, so a run of one shape gets a shader
// with no branch at all.
const char* kFragmentHead = R"(
in vec2 vLocal;
in vec4 vColor;
in vec4 vParams;
in vec2 vShape;
in vec2 vUV;
uniform sampler2D uTex;
uniform float uPx;
out vec4 fragColor;

float roundBox(vec2 p, vec2 b, float r) {
  vec2 q = abs(p) - b + vec2(r);
  return length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - r;
}
float star5(vec2 p, float r, float rf) {
  const vec2 k1 = vec2(0.809016994375, -0.587785252292);
  const vec2 k2 = vec2(-0.809016994375, -0.587785252292);
  p.x = abs(p.x);
  p -= 2.0 * max(dot(k1, p), 0.0) * k1;
  p -= 2.0 * max(dot(k2, p), 0.0) * k2;
  p.x = abs(p.x);
  p.y -= r;
  vec2 ba = rf * vec2(-k1.y, k1.x) - vec2(0.0, 1.0);
  float h = clamp(dot(p, ba) / dot(ba, ba), 0.0, r);
  return length(p - ba * h) * sign(p.y * ba.x - p.x * ba.y);
}
float edge(float d, float soft) { return 1.0 - smoothstep(-soft, soft, d); }

void main() {
  vec2 p = vLocal;
  vec2 h = max(vParams.xy, vec2(0.001));
  float soft = max(vParams.w, uPx) * 0.5;
  int shape = int(vShape.x + 0.5);
  float extra = vShape.y;
  float k = min(h.x, h.y);
  vec4 c = vColor;
  float a = 1.0;
)";

// What each Shape does to the colour c and the coverage a, in Shape order.
const char* const kShapeCode[kShapeCount] = {
    // RoundRect
    "a = edge(roundBox(p, h, min(vParams.z, k)), soft);",
    // Ellipse
    "a = edge((length(p / h) - 1.0) * k, soft);",
    // Star
    "a = edge(star5(p, k, extra), soft);",
    // Rays
    R"(float ang = atan(p.y, p.x);
    float rr = length(p / h);
    float rays = smoothstep(0.35, 0.95, 0.5 + 0.5 * cos(ang * extra));
    a = rays * clamp(1.0 - rr, 0.0, 1.0) * smoothstep(0.05, 0.3, rr) + 0.35 * exp(-6.0 * rr * rr);)",
    // Texture
    "c *= texture(uTex, vUV);",
    // Ring
    "a = edge(abs(length(p) - (k - extra * 0.5)) - extra * 0.5, soft);",
    // Glow
    R"(float rr = length(p / h);
    a = exp(-3.5 * rr * rr) * (1.0 - smoothstep(0.75, 1.0, rr));)",
    // Arc
    R"(float ring = abs(length(p) - (k - extra * 0.5)) - extra * 0.5;
    a = edge(max(ring, p.y), soft);)",
};

constexpr unsigned kAllShapes = (1u << kShapeCount) - 1;

// The glow's falloff as its shader code above computes it, at rr = distance / half size.
double glowFalloff(double rr) {
  const double s = std::clamp((rr - 0.75) / 0.25, 0.0, 1.0);
  return std::exp(-3.5 * rr * rr) * (1.0 - s * s * (3.0 - 2.0 * s));
}

// How far out, as a fraction of its half size, a glow of this opacity still changes an 8-bit
// pixel: past it the glow blends in less than half a level, which rounds to nothing (with a
// tenth to spare for the driver's own exp). 0 when the whole glow is that faint.
float glowReach(float alpha) {
  constexpr int kSteps = 256;
  // The falloff at rr = i / kSteps, falling from 1 at the centre to 0 at the edge.
  static const std::array<float, kSteps + 1> falloff = [] {
    std::array<float, kSteps + 1> t{};
    for (int i = 0; i <= kSteps; ++i)
      t[static_cast<std::size_t>(i)] =
          static_cast<float>(glowFalloff(static_cast<double>(i) / kSteps));
    return t;
  }();
  constexpr float kUnseen = 0.9f * 0.5f / 255.0f;
  if (!(alpha > kUnseen)) return 0;
  // The first step where the glow is too faint to show; everything past it is fainter still.
  const auto at = std::partition_point(falloff.begin(), falloff.end(),
                                       [&](float a) { return alpha * a >= kUnseen; });
  return static_cast<float>(at - falloff.begin()) / kSteps;
}

// The sine and cosine of a turn in degrees; most quads are not turned at all.
void sinCos(float degrees, float& s, float& c) {
  if (degrees == 0) {
    s = 0;
    c = 1;
    return;
  }
  s = std::sin(degrees * eng::kDegToRad);
  c = std::cos(degrees * eng::kDegToRad);
}

// Ground boxes are bounded in groups of this many in turn, so a quad clear of a group's bounds
// skips all of them.
constexpr std::size_t kGroundGroup = 16;

// Half the width and height of the geometry a quad is drawn on: a shape reaches past its edge
// by its blur and a pixel, so soft edges are not cut; a glow only as far as it still shows.
eng::Vec2 reachOf(const Quad2D& q, float px) {
  if (q.shape == Shape::Texture) return q.half;
  if (q.shape == Shape::Glow) {
    const float r = glowReach(q.color.a);
    // The shader's least half size, so a glow of none is not drawn larger than it shows.
    return {r * std::max(q.half.x, 0.001f), r * std::max(q.half.y, 0.001f)};
  }
  const float margin = q.soft + 2 * px;
  return {q.half.x + margin, q.half.y + margin};
}

constexpr unsigned bitOf(Shape s) {
  return 1u << static_cast<int>(s);
}
// Shapes whose code is a handful of arithmetic steps, with no texture read and no exp or atan.
constexpr unsigned kCheapShapes = bitOf(Shape::RoundRect) | bitOf(Shape::Ellipse) |
                                  bitOf(Shape::Star) | bitOf(Shape::Ring) | bitOf(Shape::Arc);

std::string fragmentFor(unsigned shapes) {
  std::string s = kFragmentHead;
  const bool one = (shapes & (shapes - 1)) == 0;
  for (int i = 0; i < kShapeCount; ++i) {
    if (!(shapes & (1u << i))) continue;
    if (one) {
      s += std::string("  {\n    ") + kShapeCode[i] + "\n  }\n";
    } else {
      s += "  if (shape == " + std::to_string(i) + ") {\n    " + kShapeCode[i] + "\n  }\n";
    }
  }
  return s + "  fragColor = vec4(c.rgb, c.a * a);\n}\n";
}

}  // namespace

bool Batch2D::init(Gl& gl, std::string& error, const Batch2D* shareShaders) {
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
  gl.glBindVertexArray(vao_);
  gl.glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);  // the vertex array keeps it
  const int sizes[6] = {2, 2, 4, 4, 2, 2};
  int offset = 0;
  for (GLuint i = 0; i < 6; ++i) {
    gl.glEnableVertexAttribArray(i);
    gl.glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, kFloatsPerVertex * sizeof(float),
                             reinterpret_cast<const void*>(static_cast<uintptr_t>(offset)));
    offset += sizes[i] * static_cast<int>(sizeof(float));
  }
  gl.glBindVertexArray(0);
  const unsigned char white[4] = {255, 255, 255, 255};
  gl.glGenTextures(1, &white_);
  gl.glBindTexture(GL_TEXTURE_2D, white_);
  gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return true;
}

void Batch2D::destroy() {
  if (!gl_) return;
  // A set whose own shader failed shares the one for every shape: each id is deleted once,
  // by the last batch using them.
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
  gl_ = nullptr;
}

const Batch2D::Program& Batch2D::program(unsigned shapes) {
  shapes &= kAllShapes;
  if (!shapes) shapes = kAllShapes;
  // A run of several shapes takes the cheap ones and the texture along with its own: the
  // interface's mixes then share one shader instead of one each, and every shader the driver
  // has compiled stays in memory (on llvmpipe about half a MiB each), for a few more arithmetic
  // steps a pixel. Round rects alone (the sticks' shadows, plain panels) take them too: a frame
  // with any interface builds that shader anyway.
  if ((shapes & (shapes - 1)) != 0 || shapes == bitOf(Shape::RoundRect))
    shapes |= kCheapShapes | bitOf(Shape::Texture);
  Program& p = programs_->set[shapes];
  if (p.id) return p;
  Gl& gl = *gl_;
  p.id = buildProgram(gl, kVertex, fragmentFor(shapes).c_str(), programs_->error);
  if (!p.id) {
    // The shader for every shape draws the same picture; init() has built it.
    if (shapes != kAllShapes) p = programs_->set[kAllShapes];
    return p;
  }
  p.uScreen = gl.glGetUniformLocation(p.id, "uScreen");
  p.uPx = gl.glGetUniformLocation(p.id, "uPx");
  p.uTex = gl.glGetUniformLocation(p.id, "uTex");
  return p;
}

void Batch2D::begin(float deviceWidth, float deviceHeight, float pixelSize) {
  last_[0] = width_;
  last_[1] = height_;
  last_[2] = px_;
  width_ = deviceWidth > 0 ? deviceWidth : 1;
  height_ = deviceHeight > 0 ? deviceHeight : 1;
  px_ = pixelSize > 0 ? pixelSize : 1;
  std::swap(verts_, lastVerts_);
  std::swap(runs_, lastRuns_);
  verts_.clear();
  runs_.clear();
  runStart_ = 0;
  uploaded_ = false;
  texture_ = 0;
  shapes_ = 0;
  quads_ = draws_ = 0;
  keeping_ = false;
  ground_.clear();
  groundGroups_.clear();
  lower_ = nullptr;
  stillOnly_ = false;
  std::swap(arrived_, lastArrived_);
  arrived_.clear();
  std::swap(keptFor_, lastKeptFor_);
  keptFor_.clear();
}

bool Batch2D::sameAsLast() const {
  return width_ == last_[0] && height_ == last_[1] && px_ == last_[2] && runs_ == lastRuns_ &&
         verts_ == lastVerts_;
}

void Batch2D::describeRuns(int from, int to, std::vector<float>& out) const {
  out.insert(out.end(), {width_, height_, px_});
  for (int i = std::max(from, 0); i < std::min(to, runCount()); ++i) {
    const Run& r = runs_[static_cast<std::size_t>(i)];
    out.insert(out.end(), {static_cast<float>(r.texture), static_cast<float>(r.blend),
                           static_cast<float>(r.count)});
    const auto first = verts_.begin() + static_cast<std::ptrdiff_t>(r.first) * kFloatsPerVertex;
    out.insert(out.end(), first, first + static_cast<std::ptrdiff_t>(r.count) * kFloatsPerVertex);
  }
}

void Batch2D::setBlend(Blend b) {
  if (b == blend_) return;
  flush();
  blend_ = b;
}

void Batch2D::keepGround(std::vector<Box> ground) {
  keeping_ = true;
  ground_.clear();
  groundGroups_.clear();
  for (const Box& b : ground) addGround(b);
}

void Batch2D::addGround(const Box& b) {
  if (ground_.size() % kGroundGroup == 0) {
    groundGroups_.push_back(b);
  } else {
    Box& g = groundGroups_.back();
    g = {std::min(g.x0, b.x0), std::min(g.y0, b.y0), std::max(g.x1, b.x1), std::max(g.y1, b.y1)};
  }
  ground_.push_back(b);
}

bool Batch2D::onGround(const Box& box) const {
  // A box that overlaps one of a group overlaps the group's bounds, whatever either's shape.
  for (std::size_t g = 0; g < groundGroups_.size(); ++g) {
    if (!box.overlaps(groundGroups_[g])) continue;
    const std::size_t end = std::min(ground_.size(), (g + 1) * kGroundGroup);
    for (std::size_t i = g * kGroundGroup; i < end; ++i)
      if (box.overlaps(ground_[i])) return true;
  }
  return false;
}

void Batch2D::liftInto(Batch2D* lower) {
  lower_ = lower;
  stillOnly_ = false;
}

void Batch2D::liftStillInto(Batch2D* lower, int frames) {
  lower_ = lower;
  stillOnly_ = true;
  stillFrames_ = std::max(frames, 1);
}

Batch2D::Box Batch2D::boxOf(const Quad2D& q, float px) {
  // The quad's corners as append() places them, and a pixel more for the rasteriser's rounding.
  const eng::Vec2 reach = reachOf(q, px);
  const float ex = reach.x, ey = reach.y;
  float s = 0, c = 1;
  sinCos(q.angle, s, c);
  s = std::fabs(s);
  c = std::fabs(c);
  float hx = ex * c + ey * s + px, hy = ex * s + ey * c + px;
  return {q.center.x - hx, q.center.y - hy, q.center.x + hx, q.center.y + hy};
}

void Batch2D::add(const Quad2D& q) {
  if (keeping_) {
    const Box box = boxOf(q, px_);
    bool free = lower_ != nullptr;
    if (stillOnly_) {
      // What the quad draws: its vertices, its texture and what that holds, and the blend.
      const std::size_t at = arrived_.size();
      append(arrived_, q, px_);
      const bool textured = q.shape == Shape::Texture;
      arrived_.push_back(static_cast<float>(textured ? q.texture : 0));
      // The low bits tell consecutive versions apart, exactly in a float.
      arrived_.push_back(textured ? static_cast<float>(textureVersion_ & 0xffffffu) : 0.0f);
      arrived_.push_back(static_cast<float>(blend_));
      const bool same =
          lastArrived_.size() >= arrived_.size() &&
          std::equal(arrived_.begin() + static_cast<std::ptrdiff_t>(at), arrived_.end(),
                     lastArrived_.begin() + static_cast<std::ptrdiff_t>(at));
      const std::size_t n = keptFor_.size();
      const int before = n < lastKeptFor_.size() ? lastKeptFor_[n] : 0;
      keptFor_.push_back(same ? std::min(before, stillFrames_) + 1 : 0);
      free = free && keptFor_.back() >= stillFrames_;
    }
    if (free && onGround(box)) free = false;
    if (free) {
      lower_->setBlend(blend_);
      lower_->add(q);
      return;
    }
    addGround(box);
  }
  if (q.shape == Shape::Texture && q.texture != texture_) {
    flush();
    texture_ = q.texture;
  }
  ++quads_;
  shapes_ |= bitOf(q.shape);
  append(verts_, q, px_);
}

void Batch2D::append(std::vector<float>& out, const Quad2D& q, float px) {
  const eng::Vec2 reach = reachOf(q, px);
  const float ex = reach.x, ey = reach.y;
  if (ex <= 0 || ey <= 0) return;  // a glow too faint to show anywhere
  float s = 0, c = 1;
  sinCos(q.angle, s, c);
  const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  float du = q.u1 - q.u0, dv = q.v1 - q.v0;
  auto vertex = [&](int i) {
    float lx = corners[i][0] * ex, ly = corners[i][1] * ey;
    float x = q.center.x + lx * c - ly * s, y = q.center.y + lx * s + ly * c;
    // Texture rows run from the top: v0 belongs to the upper edge.
    float u = q.u0 + (corners[i][0] * 0.5f + 0.5f) * du;
    float v = q.v0 + (0.5f - corners[i][1] * 0.5f) * dv;
    const float data[kFloatsPerVertex] = {x,
                                          y,
                                          lx,
                                          ly,
                                          q.color.r,
                                          q.color.g,
                                          q.color.b,
                                          q.color.a,
                                          q.half.x,
                                          q.half.y,
                                          q.radius,
                                          q.soft,
                                          static_cast<float>(q.shape),
                                          q.extra,
                                          u,
                                          v};
    out.insert(out.end(), data, data + kFloatsPerVertex);
  };
  for (int i = 0; i < kCorners; ++i) vertex(i);
}

void Batch2D::flush() {
  int end = static_cast<int>(verts_.size() / kFloatsPerVertex);
  if (end == runStart_) return;
  // A run with no textured quad binds no texture of its own: the last one met may be the
  // texture being drawn into (the backdrop), and WebGL refuses any draw whose shader could
  // read the framebuffer it writes.
  const unsigned texture = (shapes_ & bitOf(Shape::Texture)) ? texture_ : 0;
  runs_.push_back({runStart_, end - runStart_, texture, blend_, shapes_});
  runStart_ = end;
  shapes_ = 0;
}

void Batch2D::beginDrawing(float width, float height, float px) {
  Gl& gl = *gl_;
  current_ = nullptr;
  drawing_[0] = width;
  drawing_[1] = height;
  drawing_[2] = px;
  gl.glActiveTexture(GL_TEXTURE0);
  gl.glEnable(GL_BLEND);
  gl.glBindVertexArray(vao_);
  gl.glBindBuffer(GL_ARRAY_BUFFER, vbo_);
}

void Batch2D::setState(unsigned shapes, unsigned texture, Blend blend) {
  Gl& gl = *gl_;
  const Program& p = program(shapes);
  if (&p != current_) {
    current_ = &p;
    gl.glUseProgram(p.id);
    gl.glUniform2f(p.uScreen, drawing_[0], drawing_[1]);
    gl.glUniform1f(p.uPx, drawing_[2]);
    gl.glUniform1i(p.uTex, 0);
  }
  gl.glBindTexture(GL_TEXTURE_2D, texture ? texture : white_);
  if (blend == Blend::Additive)
    gl.glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
  else
    gl.glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void Batch2D::indexQuads(std::size_t quads) {
  if (quads <= indexedQuads_) return;
  // Grown in steps, so a frame a little larger than the last does not upload them again.
  indexedQuads_ = std::max({quads, indexedQuads_ * 2, std::size_t{256}});
  std::vector<GLuint> indices;
  indices.reserve(indexedQuads_ * kIndicesPerQuad);
  for (std::size_t q = 0; q < indexedQuads_; ++q) {
    const auto c = static_cast<GLuint>(q * kCorners);
    indices.insert(indices.end(), {c, c + 1, c + 2, c, c + 2, c + 3});
  }
  gl_->glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                    static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)), indices.data(),
                    GL_STATIC_DRAW);
}

void Batch2D::drawQuads(int first, int count) {
  const auto offset =
      static_cast<std::uintptr_t>(first / kCorners) * kIndicesPerQuad * sizeof(GLuint);
  gl_->glDrawElementsInstanced(GL_TRIANGLES, count / kCorners * kIndicesPerQuad, GL_UNSIGNED_INT,
                               reinterpret_cast<const void*>(offset), 1);
}

void Batch2D::draw(int from, int to) {
  if (!gl_) return;
  to = std::min(to, runCount());
  if (from >= to) return;
  Gl& gl = *gl_;
  beginDrawing(width_, height_, px_);
  if (!uploaded_) {
    gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts_.size() * sizeof(float)),
                    verts_.data(), GL_STREAM_DRAW);
    indexQuads(verts_.size() / (kFloatsPerVertex * kCorners));
    uploaded_ = true;
  }
  for (int i = from; i < to; ++i) {
    const Run& r = runs_[static_cast<std::size_t>(i)];
    setState(r.shapes, r.texture, r.blend);
    drawQuads(r.first, r.count);
    ++draws_;
  }
  gl.glBindVertexArray(0);
}

void Batch2D::drawNow(const std::vector<Quad2D>& quads, float deviceWidth, float deviceHeight,
                      float pixelSize) {
  if (!gl_ || quads.empty()) return;
  Gl& gl = *gl_;
  float px = pixelSize > 0 ? pixelSize : 1;
  std::vector<float> v;
  unsigned shapes = 0;
  for (const Quad2D& q : quads) {
    append(v, q, px);
    shapes |= bitOf(q.shape);
  }
  beginDrawing(deviceWidth, deviceHeight, px);
  setState(shapes, 0, Blend::Alpha);
  gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
                  GL_STREAM_DRAW);
  uploaded_ = false;  // the buffer no longer holds the recorded frame
  const auto corners = v.size() / kFloatsPerVertex;
  indexQuads(corners / kCorners);
  drawQuads(0, static_cast<int>(corners));
  gl.glBindVertexArray(0);
}

}  // namespace fe
