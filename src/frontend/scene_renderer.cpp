// The frame: background, floor tiles and their shadows, sticks and their shadows, particles,
// then every canvas of the interface on top.
#include "frontend/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "frontend/mesh_builder.h"
#include "frontend/painter.h"
#include "frontend/particles.h"
#include "frontend/shader.h"

namespace fe {
namespace {

const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in float aSlot;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat3 uNormalMat;
out vec3 vNormal;
out vec3 vLocal;
out float vSlot;
void main() {
  vNormal = uNormalMat * aNormal;
  vLocal = aPos;
  vSlot = aSlot;
  gl_Position = uViewProj * uModel * vec4(aPos, 1.0);
}
)";

// Styles: 0 glossy (sticks, cubes), 1 matte tile, 2 charred burn, 3 glowing indicator.
const char* kMeshFragment = R"(
in vec3 vNormal;
in vec3 vLocal;
in float vSlot;
uniform vec4 uColor0;
uniform vec4 uColor1;
uniform int uStyle;
uniform float uTime;
uniform vec3 uLight;
out vec4 fragColor;
void main() {
  vec3 n = normalize(vNormal);
  vec4 base = vSlot < 0.5 ? uColor0 : (vSlot < 1.5 ? uColor1 : vec4(uColor0.rgb * 0.55, uColor0.a));
  float diffuse = max(dot(n, uLight), 0.0);
  vec3 h = normalize(uLight + vec3(0.0, 1.0, 0.0));
  float specular = pow(max(dot(n, h), 0.0), 40.0);
  vec3 c;
  if (uStyle == 1) {
    c = base.rgb * (0.62 + 0.45 * diffuse);
  } else if (uStyle == 2) {
    float n = 0.5 + 0.5 * sin(vLocal.x * 9.0 + uTime * 4.0) * sin(vLocal.z * 7.0 - uTime * 3.0 + vLocal.x * 5.0);
    float pulse = 0.7 + 0.3 * sin(uTime * 11.0 + vLocal.x * 3.0);
    vec3 char = vec3(0.1, 0.085, 0.08) * (0.6 + 0.6 * diffuse);
    vec3 ember = vec3(1.0, 0.42, 0.08) * smoothstep(0.5, 1.0, n) * pulse;
    c = char + ember + vec3(0.18, 0.04, 0.0) * pulse;
    base.a = max(base.a, 1.0);
  } else if (uStyle == 3) {
    c = base.rgb * (0.9 + 0.4 * diffuse) + vec3(0.35) * pow(max(n.y, 0.0), 6.0);
  } else {
    c = base.rgb * (0.42 + 0.7 * diffuse) + vec3(0.55) * specular * (vSlot > 1.5 ? 0.5 : 1.0);
  }
  fragColor = vec4(c, base.a);
}
)";

const eng::Vec3 kLight = eng::Vec3{-0.35f, 1.0f, 0.45f}.normalized();
const eng::Color kLetterbox{0.03f, 0.035f, 0.05f, 1};

bool isFloorMesh(const std::string& m) {
  return m == "floor" || m == "quad";
}

int styleFor(const std::string& m) {
  if (m == "floor" || m == "quad") return 1;
  if (m == "burn") return 2;
  if (m == "indicator") return 3;
  return 0;
}

eng::Color slotColor(const eng::Renderer& r, size_t slot) {
  if (slot < r.materials.size() && r.materials[slot]) return r.materials[slot]->color;
  if (!r.materials.empty() && r.materials[0]) return r.materials[0]->color;
  return {0.7f, 0.7f, 0.72f, 1};
}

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

Projection projectionOf(const eng::Camera& cam, float deviceW, float deviceH) {
  Projection p;
  p.cam = cam.object().position();
  p.halfH = cam.orthographicSize > 0 ? cam.orthographicSize : 1;
  p.halfW = p.halfH * deviceW / deviceH;
  p.deviceW = deviceW;
  p.deviceH = deviceH;
  return p;
}

bool drawable(const eng::Object& o) {
  return !o.destroyed() && o.activeInHierarchy();
}

}  // namespace

std::unique_ptr<SceneRenderer> SceneRenderer::create(Gl& gl, const RendererOptions& options,
                                                     std::string& error) {
  std::unique_ptr<SceneRenderer> r(new SceneRenderer(gl));
  if (!r->init(options, error)) return nullptr;
  return r;
}

SceneRenderer::~SceneRenderer() {
  text_.reset();
  batch_.destroy();
  for (auto& [name, m] : meshes_) {
    gl_.glDeleteBuffers(1, &m.vbo);
    gl_.glDeleteVertexArrays(1, &m.vao);
  }
  if (program_) gl_.glDeleteProgram(program_);
}

bool SceneRenderer::init(const RendererOptions& options, std::string& error) {
  program_ = buildProgram(gl_, kMeshVertex, kMeshFragment, error);
  if (!program_) return false;
  uViewProj_ = gl_.glGetUniformLocation(program_, "uViewProj");
  uModel_ = gl_.glGetUniformLocation(program_, "uModel");
  uNormal_ = gl_.glGetUniformLocation(program_, "uNormalMat");
  uColor0_ = gl_.glGetUniformLocation(program_, "uColor0");
  uColor1_ = gl_.glGetUniformLocation(program_, "uColor1");
  uStyle_ = gl_.glGetUniformLocation(program_, "uStyle");
  uTime_ = gl_.glGetUniformLocation(program_, "uTime");
  uLight_ = gl_.glGetUniformLocation(program_, "uLight");
  for (const std::string& name : meshNames()) {
    MeshData data = buildMesh(name);
    GpuMesh m;
    m.boundsMin = data.boundsMin;
    m.boundsMax = data.boundsMax;
    m.count = static_cast<GLsizei>(data.vertices.size());
    gl_.glGenVertexArrays(1, &m.vao);
    gl_.glGenBuffers(1, &m.vbo);
    gl_.glBindVertexArray(m.vao);
    gl_.glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    gl_.glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(MeshVertex);
    gl_.glEnableVertexAttribArray(0);
    gl_.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    gl_.glEnableVertexAttribArray(1);
    gl_.glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
    gl_.glEnableVertexAttribArray(2);
    gl_.glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(MeshVertex, slot)));
    meshes_[name] = m;
  }
  gl_.glBindVertexArray(0);
  if (!batch_.init(gl_, error)) return false;
  std::string bold = findFontPath(options.fontPath, true);
  std::string regular = options.fontPath.empty() ? findFontPath("", false) : bold;
  text_ = std::make_unique<TextCache>(gl_, bold, regular);
  return true;
}

const SceneRenderer::GpuMesh& SceneRenderer::mesh(const std::string& name) const {
  auto it = meshes_.find(name);
  return it != meshes_.end() ? it->second : meshes_.at("cube");
}

void SceneRenderer::draw(const eng::World& world, int drawableWidth, int drawableHeight) {
  stats_ = {};
  if (auto* d = world.services().device) {
    deviceW_ = static_cast<float>(std::max(1, d->screenWidth()));
    deviceH_ = static_cast<float>(std::max(1, d->screenHeight()));
  }
  viewport_ = fitAspect(drawableWidth, drawableHeight, static_cast<int>(deviceW_),
                        static_cast<int>(deviceH_));
  const eng::Camera* cam = world.mainCamera();
  eng::Color bg = cam ? cam->background : eng::Color{0.12f, 0.13f, 0.17f, 1};

  gl_.glDisable(GL_SCISSOR_TEST);
  gl_.glViewport(0, 0, drawableWidth, drawableHeight);
  gl_.glClearColor(kLetterbox.r, kLetterbox.g, kLetterbox.b, 1);
  gl_.glDepthMask(GL_TRUE);
  gl_.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (viewport_.width <= 0 || viewport_.height <= 0) return;
  gl_.glEnable(GL_SCISSOR_TEST);
  gl_.glScissor(viewport_.x, viewport_.y, viewport_.width, viewport_.height);
  gl_.glViewport(viewport_.x, viewport_.y, viewport_.width, viewport_.height);
  gl_.glClearColor(bg.r, bg.g, bg.b, 1);
  gl_.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  gl_.glDisable(GL_CULL_FACE);

  float pixel = deviceH_ / static_cast<float>(viewport_.height);
  batch_.begin(deviceW_, deviceH_, pixel);
  // A faint light in the middle of the table keeps the dark background from looking flat.
  Quad2D glow;
  glow.shape = Shape::Glow;
  glow.center = {deviceW_ / 2, deviceH_ * 0.52f};
  glow.half = {deviceW_ * 0.95f, deviceH_ * 0.6f};
  glow.color = {0.32f, 0.36f, 0.5f, 0.22f};
  batch_.add(glow);

  if (cam) {
    stats_.camera = true;
    gl_.glDisable(GL_DEPTH_TEST);
    drawShadows(world, *cam, true);
    batch_.flush();
    drawMeshes(world, *cam, true);
    gl_.glDisable(GL_DEPTH_TEST);
    drawShadows(world, *cam, false);
    batch_.flush();
    drawMeshes(world, *cam, false);
    gl_.glDisable(GL_DEPTH_TEST);
    drawParticles(world, *cam);
  }
  gl_.glDisable(GL_DEPTH_TEST);
  drawInterface(world);
  batch_.flush();
  gl_.glDisable(GL_SCISSOR_TEST);
  if (text_) text_->endFrame();
}

void SceneRenderer::drawMeshes(const eng::World& world, const eng::Camera& cam, bool floors) {
  Projection pr = projectionOf(cam, deviceW_, deviceH_);
  // Column-major orthographic view-projection; depth grows downwards from the camera.
  const float vp[16] = {1 / pr.halfW,
                        0,
                        0,
                        0,
                        0,
                        0,
                        -2.0f / 500,
                        0,
                        0,
                        1 / pr.halfH,
                        0,
                        0,
                        -pr.cam.x / pr.halfW,
                        -pr.cam.z / pr.halfH,
                        (pr.cam.y + 100) * 2 / 500 - 1,
                        1};
  gl_.glEnable(GL_DEPTH_TEST);
  gl_.glDepthFunc(GL_LEQUAL);
  gl_.glDepthMask(GL_TRUE);
  gl_.glEnable(GL_BLEND);
  gl_.glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl_.glUseProgram(program_);
  gl_.glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, vp);
  gl_.glUniform3f(uLight_, kLight.x, kLight.y, kLight.z);
  gl_.glUniform1f(uTime_, static_cast<float>(world.time()));
  for (auto& op : world.objects()) {
    const eng::Object& o = *op;
    if (!drawable(o)) continue;
    for (auto& comp : o.components()) {
      auto* r = dynamic_cast<const eng::Renderer*>(comp.get());
      if (!r || !r->enabled || isFloorMesh(r->mesh) != floors) continue;
      eng::Vec3 s = eng::mul(o.lossyScale(), r->meshScale);
      if (std::fabs(s.x) < 1e-6f || std::fabs(s.y) < 1e-6f || std::fabs(s.z) < 1e-6f) continue;
      eng::Mat3 rot = o.rotation();
      eng::Vec3 p = o.position();
      eng::Vec3 a = rot.c0 * s.x, b = rot.c1 * s.y, c = rot.c2 * s.z;
      const float model[16] = {a.x, a.y, a.z, 0, b.x, b.y, b.z, 0,
                               c.x, c.y, c.z, 0, p.x, p.y, p.z, 1};
      eng::Vec3 na = rot.c0 / s.x, nb = rot.c1 / s.y, nc = rot.c2 / s.z;
      const float normal[9] = {na.x, na.y, na.z, nb.x, nb.y, nb.z, nc.x, nc.y, nc.z};
      eng::Color c0 = slotColor(*r, 0), c1 = slotColor(*r, 1);
      gl_.glUniformMatrix4fv(uModel_, 1, GL_FALSE, model);
      gl_.glUniformMatrix3fv(uNormal_, 1, GL_FALSE, normal);
      gl_.glUniform4f(uColor0_, c0.r, c0.g, c0.b, c0.a);
      gl_.glUniform4f(uColor1_, c1.r, c1.g, c1.b, c1.a);
      gl_.glUniform1i(uStyle_, styleFor(r->mesh));
      const GpuMesh& m = mesh(r->mesh);
      gl_.glBindVertexArray(m.vao);
      gl_.glDrawArrays(GL_TRIANGLES, 0, m.count);
      ++stats_.meshes;
    }
  }
  gl_.glBindVertexArray(0);
}

void SceneRenderer::drawShadows(const eng::World& world, const eng::Camera& cam, bool floors) {
  Projection pr = projectionOf(cam, deviceW_, deviceH_);
  float unit = pr.unit();
  batch_.setBlend(Batch2D::Blend::Alpha);
  for (auto& op : world.objects()) {
    const eng::Object& o = *op;
    if (!drawable(o)) continue;
    for (auto& comp : o.components()) {
      auto* r = dynamic_cast<const eng::Renderer*>(comp.get());
      if (!r || !r->enabled || !r->castShadows || isFloorMesh(r->mesh) != floors) continue;
      if (r->mesh == "indicator" || r->mesh == "burn") continue;  // they sit on a stick
      const GpuMesh& m = mesh(r->mesh);
      eng::Vec3 s = eng::mul(o.lossyScale(), r->meshScale);
      eng::Mat3 rot = o.rotation();
      eng::Vec3 centre = (m.boundsMin + m.boundsMax) * 0.5f;
      eng::Vec3 ext = (m.boundsMax - m.boundsMin) * 0.5f;
      eng::Vec3 u = rot * eng::Vec3{ext.x * s.x, 0, 0}, v = rot * eng::Vec3{0, 0, ext.z * s.z};
      float hu = std::hypot(u.x, u.z), hv = std::hypot(v.x, v.z);
      if (hu < 1e-4f || hv < 1e-4f) continue;
      eng::Vec3 world_c = o.position() + rot * eng::mul(centre, s);
      // The light comes from the upper left: shadows fall to the lower right.
      float drop = floors ? 0.16f : 0.2f;
      eng::Vec2 sc = pr.toScreen(world_c + eng::Vec3{drop, 0, -drop * 1.3f});
      Quad2D q;
      q.shape = Shape::RoundRect;
      q.center = sc;
      q.half = {hu * unit, hv * unit};
      q.angle = std::atan2(u.z, u.x) / eng::kDegToRad;
      q.radius = std::min(q.half.x, q.half.y) * 0.6f;
      q.soft = unit * (floors ? 0.35f : 0.16f);
      q.color = {0.0f, 0.0f, 0.02f, floors ? 0.45f : 0.42f};
      batch_.add(q);
      ++stats_.shadows;
    }
  }
}

void SceneRenderer::drawParticles(const eng::World& world, const eng::Camera& cam) {
  Projection pr = projectionOf(cam, deviceW_, deviceH_);
  for (auto& op : world.objects()) {
    const eng::Object& o = *op;
    if (!drawable(o)) continue;
    auto* e = o.getComponent<eng::ParticleEffect>();
    if (!e || !e->enabled) continue;
    ParticleFrame f;
    f.kind = e->kind;
    f.age = static_cast<float>(world.time() - e->startTime());
    f.duration = e->duration;
    f.color = e->color;
    f.origin = pr.toScreen(o.position());
    f.unit = pr.unit() * std::max(o.lossyScale().x, 0.0f);
    f.screen = {deviceW_, deviceH_};
    f.seed = static_cast<std::uint32_t>(e->playCount()) * 2654435761u;
    auto quads = particleQuads(f);
    if (quads.empty()) continue;
    batch_.setBlend(particlesAdditive(f.kind) ? Batch2D::Blend::Additive : Batch2D::Blend::Alpha);
    for (auto& q : quads) batch_.add(q);
    stats_.particles += static_cast<int>(quads.size());
  }
  batch_.flush();
  batch_.setBlend(Batch2D::Blend::Alpha);
}

void SceneRenderer::drawInterface(const eng::World& world) {
  std::vector<const eng::Object*> roots;
  for (auto& op : world.objects()) {
    auto* c = op->getComponent<eng::Canvas>();
    if (c && c->enabled && drawable(*op)) roots.push_back(op.get());
  }
  std::stable_sort(roots.begin(), roots.end(), [](const eng::Object* a, const eng::Object* b) {
    return a->getComponent<eng::Canvas>()->sortOrder < b->getComponent<eng::Canvas>()->sortOrder;
  });
  batch_.setBlend(Batch2D::Blend::Alpha);
  Painter paint(batch_, text_.get(), static_cast<float>(viewport_.height) / deviceH_);
  // Children after their parent, later siblings on top; a nested canvas is its own root.
  auto visit = [&](auto& self, const eng::Object& o, bool root) -> void {
    if (o.destroyed() || !o.activeSelf()) return;
    if (!root && o.getComponent<eng::Canvas>()) return;
    eng::Rect r = eng::screenRectOf(o);
    float angle = o.localEuler.get().z;
    auto* slider = o.getComponent<eng::Slider>();
    if (slider && slider->enabled) {
      float span = slider->maxValue - slider->minValue;
      float t = span != 0 ? (slider->value - slider->minValue) / span : 0;
      paint.toggle(r, t);
      ++stats_.toggles;
    } else if (auto* img = o.getComponent<eng::Image>(); img && img->enabled && !root) {
      if (r.width > 0 && r.height > 0 && img->color.a > 0) {
        if (img->sprite) {
          const eng::Color& t = img->sprite->tint;
          eng::Color c{img->color.r * t.r, img->color.g * t.g, img->color.b * t.b,
                       img->color.a * t.a};
          paint.sprite(img->sprite->name, r, c, angle);
        } else {
          paint.plain(r, img->color, angle);
        }
        ++stats_.images;
      }
    }
    if (auto* t = o.getComponent<eng::Text>(); t && t->enabled) {
      TextAlign a = t->align == eng::Text::Align::Left    ? TextAlign::Left
                    : t->align == eng::Text::Align::Right ? TextAlign::Right
                                                          : TextAlign::Center;
      if (paint.text(t->text, r, t->fontSize, t->color, a, angle)) ++stats_.texts;
    }
    for (const eng::Object* ch : o.children()) self(self, *ch, false);
  };
  for (const eng::Object* root : roots) visit(visit, *root, true);
  // The advert service's placeholder banner, over everything like a real advert view.
  if (auto* ads = world.services().ads; ads && ads->bannerShown()) {
    float h = deviceH_ / 10 * 0.8f, w = std::min(deviceW_ * 0.92f, h * 6.4f);
    paint.sprite("banner_ad", {(deviceW_ - w) / 2, deviceH_ / 20 - h / 2, w, h}, {1, 1, 1, 1}, 0);
  }
}

}  // namespace fe
