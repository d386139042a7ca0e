// The frame: background, floor tiles and their shadows, sticks and their shadows, particles,
// then every canvas of the interface on top.
#include "frontend/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "frontend/marks.h"
#include "frontend/mesh_builder.h"
#include "frontend/painter.h"
#include "frontend/particles.h"
#include "frontend/shader.h"

namespace fe {
namespace {

// One instance per drawn mesh: its model matrix (three axes and the position), the normal
// matrix, the two slot colours, the style and the colour number of its side material.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in float aSlot;
layout(location = 3) in vec3 iAxisX;
layout(location = 4) in vec3 iAxisY;
layout(location = 5) in vec3 iAxisZ;
layout(location = 6) in vec3 iPosition;
layout(location = 7) in vec3 iNormalX;
layout(location = 8) in vec3 iNormalY;
layout(location = 9) in vec3 iNormalZ;
layout(location = 10) in vec4 iColor0;
layout(location = 11) in vec4 iColor1;
layout(location = 12) in vec2 iStyle;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec3 vLocal;
out float vSlot;
flat out vec4 vColor0;
flat out vec4 vColor1;
flat out vec2 vStyle;
void main() {
  mat4 model = mat4(vec4(iAxisX, 0.0), vec4(iAxisY, 0.0), vec4(iAxisZ, 0.0), vec4(iPosition, 1.0));
  vNormal = mat3(iNormalX, iNormalY, iNormalZ) * aNormal;
  vLocal = aPos;
  vSlot = aSlot;
  vColor0 = iColor0;
  vColor1 = iColor1;
  vStyle = iStyle;
  gl_Position = uViewProj * model * vec4(aPos, 1.0);
}
)";

// Styles: 0 glossy (sticks, cubes), 1 matte tile, 2 charred burn, 3 glowing indicator.
// vStyle.y is the colour number of the instance's side material (-1 for none): a mark of the
// match's colour on its head (slot 2) reads it there. Every instance of a mesh has the mesh's
// style, so each style has a shader of its own: a software rasteriser would otherwise shade
// every pixel in all four.
constexpr int kStyleCount = 4;

const char* kMeshFragmentHead = R"(
in vec3 vNormal;
in vec3 vLocal;
in float vSlot;
flat in vec4 vColor0;
flat in vec4 vColor1;
flat in vec2 vStyle;
uniform float uTime;
uniform vec3 uLight;
out vec4 fragColor;
void main() {
  vec3 n = normalize(vNormal);
  vec4 base = vSlot < 0.5 ? vColor0 : (vSlot < 1.5 ? vColor1 : vec4(vColor0.rgb * 0.55, vColor0.a));
  float diffuse = max(dot(n, uLight), 0.0);
  vec3 c;
)";

const char* const kMeshStyleCode[kStyleCount] = {
    // glossy
    R"(vec3 h = normalize(uLight + vec3(0.0, 1.0, 0.0));
    float specular = pow(max(dot(n, h), 0.0), 40.0);
    c = base.rgb * (0.42 + 0.7 * diffuse) + vec3(0.55) * specular * (vSlot > 1.5 ? 0.5 : 1.0);)",
    // matte
    "c = base.rgb * (0.62 + 0.45 * diffuse);",
    // charred
    R"(float n = 0.5 + 0.5 * sin(vLocal.x * 9.0 + uTime * 4.0) * sin(vLocal.z * 7.0 - uTime * 3.0 + vLocal.x * 5.0);
    float pulse = 0.7 + 0.3 * sin(uTime * 11.0 + vLocal.x * 3.0);
    vec3 char = vec3(0.1, 0.085, 0.08) * (0.6 + 0.6 * diffuse);
    vec3 ember = vec3(1.0, 0.42, 0.08) * smoothstep(0.5, 1.0, n) * pulse;
    c = char + ember + vec3(0.18, 0.04, 0.0) * pulse;
    base.a = max(base.a, 1.0);)",
    // glowing
    "c = base.rgb * (0.9 + 0.4 * diffuse) + vec3(0.35) * pow(max(n.y, 0.0), 6.0);",
};

// The floors' depth alone, under a backdrop that already shows them.
const char* kDepthFragment = R"(
void main() {
}
)";

std::string meshFragmentFor(int style) {
  return std::string(kMeshFragmentHead) + "  {\n    " + kMeshStyleCode[style] +
         "\n  }\n  fragColor = vec4(c, base.a);\n}\n";
}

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

// Floats per mesh instance: axes x, y, z and position (12), normal matrix (9), two colours (8),
// style and colour number (2).
constexpr int kInstanceFloats = 31;
constexpr GLuint kFirstInstanceAttribute = 3;

// The colour number of a renderer's side material ("Side_3" is colour 3), -1 for none.
float colourNumberOf(const eng::Renderer& r) {
  if (r.materials.size() < 2 || !r.materials[1]) return -1;
  const std::string& name = r.materials[1]->name;
  if (name.rfind("Side_", 0) != 0 || name.size() == 5) return -1;
  int n = 0;
  for (std::size_t i = 5; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9' || n > 100000) return -1;
    n = n * 10 + (name[i] - '0');
  }
  return static_cast<float>(n);
}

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

bool SceneRenderer::Frame::operator==(const Frame& o) const {
  return drawableW == o.drawableW && drawableH == o.drawableH && viewport == o.viewport &&
         background == o.background && camera == o.camera &&
         std::equal(viewProj, viewProj + 16, o.viewProj) && time == o.time &&
         floorRuns == o.floorRuns && batchBeforeFloors == o.batchBeforeFloors &&
         batchBeforeSticks == o.batchBeforeSticks && textGeneration == o.textGeneration &&
         floorsHide == o.floorsHide && runs == o.runs && instances == o.instances;
}

std::unique_ptr<SceneRenderer> SceneRenderer::create(Gl& gl, const RendererOptions& options,
                                                     std::string& error) {
  std::unique_ptr<SceneRenderer> r(new SceneRenderer(gl));
  if (!r->init(options, error)) return nullptr;
  return r;
}

SceneRenderer::~SceneRenderer() {
  text_.reset();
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

bool SceneRenderer::init(const RendererOptions& options, std::string& error) {
  for (int style = 0; style < kStyleCount; ++style) {
    MeshProgram& p = programs_[static_cast<std::size_t>(style)];
    p.id = buildProgram(gl_, kMeshVertex, meshFragmentFor(style).c_str(), error);
    if (!p.id) return false;
    p.uViewProj = gl_.glGetUniformLocation(p.id, "uViewProj");
    p.uTime = gl_.glGetUniformLocation(p.id, "uTime");
    p.uLight = gl_.glGetUniformLocation(p.id, "uLight");
  }
  depthProgram_.id = buildProgram(gl_, kMeshVertex, kDepthFragment, error);
  if (!depthProgram_.id) return false;
  depthProgram_.uViewProj = gl_.glGetUniformLocation(depthProgram_.id, "uViewProj");
  gl_.glGenBuffers(1, &instanceVbo_);
  // Every mesh in each of its cuts, finest first.
  std::vector<std::pair<std::string, int>> cuts;
  for (const std::string& name : meshNames())
    for (int detail = 0; detail < meshDetails(name); ++detail) cuts.emplace_back(name, detail);
  for (const auto& [name, detail] : cuts) {
    MeshData data = buildMesh(name, detail);
    IndexedMesh indexed = indexMesh(data);
    if (indexed.indices.empty()) {
      error = "mesh " + name + " has more vertices than 16-bit indices can name";
      return false;
    }
    GpuMesh m;
    m.style = styleFor(name);
    m.details = detail == 0 ? meshDetails(name) : 0;
    m.boundsMin = data.boundsMin;
    m.boundsMax = data.boundsMax;
    m.lowestUpFace = lowestUpFace(data);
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
    if (name == "cube") cube_ = static_cast<int>(meshes_.size());
    meshNames_.push_back(detail == 0 ? name : "");
    meshes_.push_back(m);
  }
  gl_.glBindVertexArray(0);
  if (!batch_.init(gl_, error) || !lifted_.init(gl_, error, &batch_) ||
      !still_.init(gl_, error, &batch_))
    return false;
  gl_.glGenTextures(1, &backdrop_.texture);
  gl_.glGenFramebuffers(1, &backdrop_.framebuffer);
  std::string bold = findFontPath(options.fontPath, true);
  std::string regular = options.fontPath.empty() ? findFontPath("", false) : bold;
  text_ = std::make_unique<TextCache>(gl_, bold, regular);
  return true;
}

int SceneRenderer::meshIndex(const std::string& name) const {
  for (std::size_t i = 0; i < meshNames_.size(); ++i)
    if (meshes_[i].details > 0 && meshNames_[i] == name) return static_cast<int>(i);
  return cube_;
}

void SceneRenderer::draw(const eng::World& world, int drawableWidth, int drawableHeight) {
  prepare(world, drawableWidth, drawableHeight);
  submit();
}

bool SceneRenderer::prepare(const eng::World& world, int drawableWidth, int drawableHeight) {
  stats_ = {};
  std::swap(frame_, last_);
  Frame& f = frame_;
  f.instances.clear();
  f.runs.clear();
  f.floorRuns = f.batchBeforeFloors = f.batchBeforeSticks = 0;
  f.floorsHide = true;
  f.time = 0;
  const eng::IDevice& device = *world.services().device;
  deviceW_ = static_cast<float>(std::max(1, device.screenWidth()));
  deviceH_ = static_cast<float>(std::max(1, device.screenHeight()));
  viewport_ = fitAspect(drawableWidth, drawableHeight, static_cast<int>(deviceW_),
                        static_cast<int>(deviceH_));
  const eng::Camera* cam = world.mainCamera();
  f.drawableW = drawableWidth;
  f.drawableH = drawableHeight;
  f.viewport = viewport_;
  f.background = cam ? cam->background : eng::Color{0.12f, 0.13f, 0.17f, 1};
  f.camera = cam != nullptr;
  // The last frame has been drawn: the text it used may be released now.
  if (text_) {
    text_->fitAtlasTo(viewport_.height);
    text_->beginFrame();
  }
  float pixel = viewport_.height > 0 ? deviceH_ / static_cast<float>(viewport_.height) : 1;
  batch_.begin(deviceW_, deviceH_, pixel);
  lifted_.begin(deviceW_, deviceH_, pixel);
  still_.begin(deviceW_, deviceH_, pixel);
  // Of the lifted quads, those that kept still since the frame before go under the others.
  lifted_.keepGround({});
  lifted_.liftStillInto(&still_, kLiftedStillFrames);
  lifted_.setTextureVersion(text_ ? text_->generation() : 0);
  submitted_ = false;
  if (viewport_.width <= 0 || viewport_.height <= 0) {
    f.textGeneration = text_ ? text_->generation() : 0;
    return !(f == last_) || !batch_.sameAsLast() || !lifted_.sameArrivalsAsLast();
  }
  {
    // The backdrop as the first quad, covering the viewport exactly. (A framebuffer copy would
    // cost the software rasteriser less time but about 20 MB more memory.)
    Quad2D q;
    q.shape = Shape::Texture;
    q.texture = backdrop_.texture;
    q.center = {deviceW_ / 2, deviceH_ / 2};
    q.half = {deviceW_ / 2, deviceH_ / 2};
    q.v0 = 1;
    q.v1 = 0;  // the texture's rows run from the bottom, as the framebuffer's do
    batch_.add(q);
    batch_.flush();  // run 0, alone: it may show the floors' shadows too
  }

  // One walk over the world: mesh instances and shadows per pass, particles, canvases.
  std::vector<Quad2D> shadows[2];  // [1] the floor pass
  // Instances per mesh and opacity (key 2 * mesh + opaque) in each pass, and the keys in the
  // order the pass first meets them.
  std::vector<std::vector<float>> perMesh[2];
  std::vector<int> order[2];
  for (auto& v : perMesh) v.resize(meshes_.size() * 2);
  std::vector<const eng::Object*> particles, canvases;
  Projection pr;
  if (cam) pr = projectionOf(*cam, deviceW_, deviceH_);
  const float unit = pr.unit();
  const float screenUnit = unit * static_cast<float>(viewport_.height) / deviceH_;  // pixels
  bool timed = false;
  std::vector<Batch2D::Box> ground;  // what the meshes cover on screen
  // The floors' highest point and the lowest point of the sticks' pass that faces the camera.
  float floorTop = -INFINITY, sticksLow = INFINITY;
  for (auto& op : world.objects()) {
    const eng::Object& o = *op;
    if (!drawable(o)) continue;
    bool firstEffect = true;
    for (auto& comp : o.components()) {
      const eng::Component* c = comp.get();
      if (auto* canvas = dynamic_cast<const eng::Canvas*>(c)) {
        if (canvas->enabled && o.getComponent<eng::Canvas>() == canvas) canvases.push_back(&o);
        continue;
      }
      if (auto* e = dynamic_cast<const eng::ParticleEffect*>(c)) {
        // An object's first effect is the one it shows.
        if (firstEffect && e->enabled && cam) particles.push_back(&o);
        firstEffect = false;
        continue;
      }
      auto* r = dynamic_cast<const eng::Renderer*>(c);
      if (!r || !r->enabled || !cam) continue;
      const bool floor = isFloorMesh(r->mesh);
      int mi = meshIndex(r->mesh);
      const GpuMesh& m = meshes_[static_cast<std::size_t>(mi)];  // the finest cut
      eng::Vec3 s = eng::mul(o.lossyScale(), r->meshScale);
      eng::Mat3 rot = o.rotation();
      if (r->castShadows && r->mesh != "indicator" && r->mesh != "burn") {
        // A soft dark box under the mesh; the light comes from the upper left, shadows fall
        // to the lower right. Indicators and burn steps sit on a stick and cast none.
        eng::Vec3 centre = (m.boundsMin + m.boundsMax) * 0.5f;
        eng::Vec3 ext = (m.boundsMax - m.boundsMin) * 0.5f;
        eng::Vec3 u = rot * eng::Vec3{ext.x * s.x, 0, 0}, v = rot * eng::Vec3{0, 0, ext.z * s.z};
        float hu = std::hypot(u.x, u.z), hv = std::hypot(v.x, v.z);
        if (hu >= 1e-4f && hv >= 1e-4f) {
          eng::Vec3 world_c = o.position() + rot * eng::mul(centre, s);
          float drop = floor ? 0.16f : 0.2f;
          Quad2D q;
          q.shape = Shape::RoundRect;
          q.center = pr.toScreen(world_c + eng::Vec3{drop, 0, -drop * 1.3f});
          q.half = {hu * unit, hv * unit};
          q.angle = std::atan2(u.z, u.x) / eng::kDegToRad;
          q.radius = std::min(q.half.x, q.half.y) * 0.6f;
          q.soft = unit * (floor ? 0.35f : 0.16f);
          q.color = {0.0f, 0.0f, 0.02f, floor ? 0.45f : 0.42f};
          shadows[floor].push_back(q);
          ++stats_.shadows;
        }
      }
      if (std::fabs(s.x) < 1e-6f || std::fabs(s.y) < 1e-6f || std::fabs(s.z) < 1e-6f) continue;
      eng::Vec3 p = o.position();
      eng::Vec3 a = rot.c0 * s.x, b = rot.c1 * s.y, cz = rot.c2 * s.z;
      eng::Vec3 na = rot.c0 / s.x, nb = rot.c1 / s.y, nc = rot.c2 / s.z;
      // A mesh drawn small takes a coarser cut of the same shape.
      if (m.details > 1)
        mi += meshDetailFor(r->mesh, std::hypot(a.x, a.z) * screenUnit,
                            std::hypot(cz.x, cz.z) * screenUnit);
      eng::Color c0 = slotColor(*r, 0), c1 = slotColor(*r, 1);
      const int style = styleFor(r->mesh);
      timed = timed || style == 2;
      const float inst[kInstanceFloats] = {a.x,
                                           a.y,
                                           a.z,
                                           b.x,
                                           b.y,
                                           b.z,
                                           cz.x,
                                           cz.y,
                                           cz.z,
                                           p.x,
                                           p.y,
                                           p.z,
                                           na.x,
                                           na.y,
                                           na.z,
                                           nb.x,
                                           nb.y,
                                           nb.z,
                                           nc.x,
                                           nc.y,
                                           nc.z,
                                           c0.r,
                                           c0.g,
                                           c0.b,
                                           c0.a,
                                           c1.r,
                                           c1.g,
                                           c1.b,
                                           c1.a,
                                           static_cast<float>(style),
                                           colourNumberOf(*r)};
      // The burn style is always opaque; the head takes slot 0's alpha.
      const bool opaque = style == 2 || (c0.a >= 1 && c1.a >= 1);
      const int key = 2 * mi + (opaque ? 1 : 0);
      auto& list = perMesh[floor][static_cast<std::size_t>(key)];
      if (list.empty()) order[floor].push_back(key);
      list.insert(list.end(), inst, inst + kInstanceFloats);
      ++stats_.meshes;
      {
        // The ground it covers on screen, from its box in the world.
        eng::Vec3 lo = p, hi = p;
        const eng::Vec3 axes[3] = {a, b, cz};
        const float mins[3] = {m.boundsMin.x, m.boundsMin.y, m.boundsMin.z};
        const float maxs[3] = {m.boundsMax.x, m.boundsMax.y, m.boundsMax.z};
        for (int k = 0; k < 3; ++k) {
          const eng::Vec3 u = axes[k] * mins[k], v = axes[k] * maxs[k];
          lo = lo + eng::Vec3{std::min(u.x, v.x), 0, std::min(u.z, v.z)};
          hi = hi + eng::Vec3{std::max(u.x, v.x), 0, std::max(u.z, v.z)};
        }
        const eng::Vec2 s0 = pr.toScreen(lo), s1 = pr.toScreen(hi);
        const float margin = 2 * pixel;
        ground.push_back({s0.x - margin, s0.y - margin, s1.x + margin, s1.y + margin});
      }
      if (floor) {
        floorTop = std::max(floorTop, p.y + std::max(a.y * m.boundsMin.x, a.y * m.boundsMax.x) +
                                          std::max(b.y * m.boundsMin.y, b.y * m.boundsMax.y) +
                                          std::max(cz.y * m.boundsMin.z, cz.y * m.boundsMax.z));
      } else if (opaque && s.x > 0 && s.y > 0 && s.z > 0 && rot.c1.y > 0 &&
                 std::fabs(rot.c1.x) <= 1e-6f && std::fabs(rot.c1.z) <= 1e-6f) {
        // Culled and upright: only faces turned upwards in the mesh are drawn.
        sticksLow = std::min(
            sticksLow, p.y + s.y * rot.c1.y * meshes_[static_cast<std::size_t>(mi)].lowestUpFace);
      } else {
        sticksLow = -INFINITY;
      }
    }
  }
  f.floorsHide = sticksLow < floorTop;
  // The floor pass, then the sticks' pass: each mesh's instances in one run.
  for (int floor : {1, 0}) {
    for (int key : order[floor]) {
      const auto& list = perMesh[floor][static_cast<std::size_t>(key)];
      MeshRun run;
      run.mesh = key / 2;
      run.opaque = key % 2 == 1;
      run.cull = run.opaque && !floor;
      run.first = static_cast<int>(f.instances.size() / kInstanceFloats);
      run.count = static_cast<int>(list.size() / kInstanceFloats);
      f.instances.insert(f.instances.end(), list.begin(), list.end());
      f.runs.push_back(run);
    }
    if (floor) f.floorRuns = static_cast<int>(f.runs.size());
  }
  stats_.meshRuns = static_cast<int>(f.runs.size());
  if (timed) f.time = static_cast<float>(world.time());

  if (cam) {
    stats_.camera = true;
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
    std::copy(vp, vp + 16, f.viewProj);
    batch_.setBlend(Batch2D::Blend::Alpha);
    for (const Quad2D& q : shadows[1]) batch_.add(q);
    batch_.flush();
    f.batchBeforeFloors = batch_.runCount();
    // Interface quads that nothing drawn after the floors touches can be drawn with them.
    batch_.keepGround(std::move(ground));
    batch_.setBlend(Batch2D::Blend::Alpha);
    for (const Quad2D& q : shadows[0]) batch_.add(q);
    batch_.flush();
    f.batchBeforeSticks = batch_.runCount();
    // Drawn over the sticks: every match head's colour mark, then the particles.
    addHeadMarks(batch_, world, *cam);
    batch_.flush();
    for (const eng::Object* o : particles) {
      auto* e = o->getComponent<eng::ParticleEffect>();
      ParticleFrame pf;
      pf.kind = e->kind;
      pf.age = static_cast<float>(world.time() - e->startTime());
      pf.duration = e->duration;
      pf.color = e->color;
      pf.origin = pr.toScreen(o->position());
      pf.unit = unit * std::max(o->lossyScale().x, 0.0f);
      pf.screen = {deviceW_, deviceH_};
      pf.seed = static_cast<std::uint32_t>(e->playCount()) * 2654435761u;
      auto quads = particleQuads(pf);
      if (quads.empty()) continue;
      batch_.setBlend(particlesAdditive(pf.kind) ? Batch2D::Blend::Additive
                                                 : Batch2D::Blend::Alpha);
      for (auto& q : quads) batch_.add(q);
      stats_.particles += static_cast<int>(quads.size());
    }
    batch_.flush();
  }
  if (cam) batch_.liftInto(&lifted_);
  collectInterface(canvases);
  batch_.flush();
  lifted_.flush();
  still_.flush();
  f.textGeneration = text_ ? text_->generation() : 0;
  return !(f == last_) || !batch_.sameAsLast() || !lifted_.sameArrivalsAsLast();
}

std::vector<float> SceneRenderer::floorLayer() const {
  const Frame& f = frame_;
  std::vector<float> key;
  if (!f.camera || (f.floorRuns == 0 && f.batchBeforeFloors <= 1)) return key;
  key.assign(f.viewProj, f.viewProj + 16);
  for (int i = 0; i < f.floorRuns; ++i) {
    const MeshRun& r = f.runs[static_cast<std::size_t>(i)];
    key.insert(key.end(), {static_cast<float>(r.mesh), static_cast<float>(r.count),
                           r.opaque ? 1.0f : 0.0f, r.cull ? 1.0f : 0.0f});
    const auto first = f.instances.begin() + static_cast<std::ptrdiff_t>(r.first) * kInstanceFloats;
    key.insert(key.end(), first, first + static_cast<std::ptrdiff_t>(r.count) * kInstanceFloats);
  }
  batch_.describeRuns(1, f.batchBeforeFloors, key);
  return key;
}

std::vector<float> SceneRenderer::liftedLayer() const {
  std::vector<float> key;
  if (still_.runCount() == 0) return key;
  // A textured quad drawn under another version of the text atlas is no longer still, so
  // the layer's own quads tell whether what it shows changed.
  still_.describeRuns(0, still_.runCount(), key);
  return key;
}

std::vector<float> SceneRenderer::shadowLayer() const {
  std::vector<float> key;
  if (frame_.batchBeforeSticks <= frame_.batchBeforeFloors) return key;
  batch_.describeRuns(frame_.batchBeforeFloors, frame_.batchBeforeSticks, key);
  return key;
}

void SceneRenderer::drawBackdrop(bool withFloors, bool withLifted, bool withShadows) {
  const Frame& f = frame_;
  Backdrop& b = backdrop_;
  const int w = f.viewport.width, h = f.viewport.height;
  if (b.width == w && b.height == h && b.colour == f.background && b.deviceW == deviceW_ &&
      b.deviceH == deviceH_ && b.floors.holds(withFloors, floorKeys_.now) &&
      b.lifted.holds(withLifted, liftedKeys_.now) && b.shadows.holds(withShadows, shadowKeys_.now))
    return;
  // The background colour and its glow, drawn once for this size and colour; with the floors'
  // shadows and the floors on it while they keep still.
  gl_.glBindTexture(GL_TEXTURE_2D, b.texture);
  if (b.width != w || b.height != h)
    // Without alpha, as the window is: blending into it rounds exactly as into the window.
    gl_.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
  gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl_.glBindFramebuffer(GL_FRAMEBUFFER, b.framebuffer);
  gl_.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, b.texture, 0);
  gl_.glDisable(GL_SCISSOR_TEST);
  gl_.glViewport(0, 0, w, h);
  drawBackground();
  if (withFloors) {
    // No depth buffer here: the floor pass's tiles lie side by side and its markers above
    // them in the order they are drawn, so no fragment of it hides another.
    batch_.draw(1, f.batchBeforeFloors);
    drawMeshRuns(0, f.floorRuns, false);
    gl_.glDisable(GL_DEPTH_TEST);
    b.floors.key = floorKeys_.now;
  }
  if (withLifted) {
    still_.draw(0, still_.runCount());
    b.lifted.key = liftedKeys_.now;
  }
  if (withShadows) {
    batch_.draw(f.batchBeforeFloors, f.batchBeforeSticks);
    b.shadows.key = shadowKeys_.now;
  }
  gl_.glBindFramebuffer(GL_FRAMEBUFFER, 0);
  b.width = w;
  b.height = h;
  b.colour = f.background;
  b.deviceW = deviceW_;
  b.deviceH = deviceH_;
  b.floors.on = withFloors;
  b.lifted.on = withLifted;
  b.shadows.on = withShadows;
}

void SceneRenderer::drawBackground() {
  const eng::Color bg = frame_.background;
  gl_.glDisable(GL_DEPTH_TEST);
  gl_.glClearColor(bg.r, bg.g, bg.b, 1);
  gl_.glClear(GL_COLOR_BUFFER_BIT);
  batch_.drawNow({backdropGlow(deviceW_, deviceH_)}, deviceW_, deviceH_,
                 deviceH_ / static_cast<float>(frame_.viewport.height));
  ++stats_.drawCalls;
}

void SceneRenderer::drawMeshRuns(int from, int to, bool depthOnly) {
  if (from >= to) return;
  const Frame& f = frame_;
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
    style = kStyleCount;  // no style's shader is wanted
  }
  gl_.glCullFace(GL_BACK);
  gl_.glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  const GLsizei stride = kInstanceFloats * sizeof(float);
  // Attribute sizes in instance order: axes and position, normal matrix, colours, style.
  const GLint sizes[10] = {3, 3, 3, 3, 3, 3, 3, 4, 4, 2};
  for (int i = from; i < to; ++i) {
    const MeshRun& run = f.runs[static_cast<std::size_t>(i)];
    const GpuMesh& m = meshes_[static_cast<std::size_t>(run.mesh)];
    if (!depthOnly && m.style != style) {
      style = m.style;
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
    ++stats_.drawCalls;
  }
  gl_.glBindVertexArray(0);
  gl_.glDisable(GL_CULL_FACE);
  gl_.glEnable(GL_BLEND);
  if (depthOnly) gl_.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void SceneRenderer::submit() {
  if (submitted_) return;
  submitted_ = true;
  const Frame& f = frame_;
  stats_.drawCalls = 0;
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
  // Floors that looked the same in the frame before are likely to keep still: the backdrop
  // takes them, and they are drawn again only into the depth buffer, which the sticks are
  // tested against. Floors that change every frame are drawn every frame as they are.
  floorKeys_.next(floorLayer());
  liftedKeys_.next(liftedLayer());
  // The first frame drawn at a size has its background drawn into it: the backdrop's texture
  // is made only from the second on. A window that shows one still picture (an idle board is
  // drawn once) then never holds the texture, nor the shaders that fill and show it.
  const bool direct = (backdrop_.width != vp.width || backdrop_.height != vp.height) &&
                      (directW_ != vp.width || directH_ != vp.height);
  directW_ = vp.width;
  directH_ = vp.height;
  const bool layered = !direct && floorKeys_.still();
  const bool liftedLayered = layered && liftedKeys_.still();
  // The sticks' shadows are drawn after the lifted quads, which overlap no shadow, and before
  // the sticks: once they have kept still for a while they lie on the backdrop over the
  // floors. Not at once: during a chain some sticks move in most frames, and making the
  // backdrop again each time they pause would cost more than drawing the shadows.
  shadowKeys_.next(shadowLayer());
  shadowStillFrames_ = shadowKeys_.same() ? shadowStillFrames_ + 1 : 0;
  const bool shadowsLayered =
      layered && !shadowKeys_.now.empty() && shadowStillFrames_ >= kShadowStillFrames;
  if (!direct) drawBackdrop(layered, liftedLayered, shadowsLayered);
  gl_.glEnable(GL_SCISSOR_TEST);
  gl_.glScissor(vp.x, vp.y, vp.width, vp.height);
  gl_.glViewport(vp.x, vp.y, vp.width, vp.height);
  if (direct) drawBackground();
  stats_.backgroundDrawn = direct;
  const int runs = static_cast<int>(f.runs.size());
  // Each part of the frame is handed to the driver as soon as it is recorded. A software
  // rasteriser that bins everything it is given until a flush (Mesa's llvmpipe) then never
  // holds the binned floor and the binned sticks, by far the most triangles, at once: about
  // 2 MiB less at the window's peak there, and its threads start drawing earlier. Each
  // hand-over wakes every one of those threads, though, at a cost of its own: over the
  // backdrop's floors what comes before the sticks is a few quads (and maybe the floors'
  // depth), so there only a mesh pass is handed over. Elsewhere a flush is a cheap hand-over
  // of queued work.
  const bool floorPass = !layered || f.floorsHide;
  gl_.glDisable(GL_DEPTH_TEST);
  batch_.draw(direct ? 1 : 0, layered ? 1 : f.batchBeforeFloors);
  if (!layered) gl_.glFlush();
  // Under the backdrop's floors, their depth is wanted only if it can hide something.
  if (floorPass) {
    drawMeshRuns(0, f.floorRuns, layered);
    gl_.glFlush();
  }
  gl_.glDisable(GL_DEPTH_TEST);
  if (!liftedLayered) still_.draw(0, still_.runCount());
  lifted_.draw(0, lifted_.runCount());
  stats_.floorsBaked = layered;
  stats_.floorDepth = layered && f.floorsHide && f.floorRuns > 0;
  stats_.shadowsBaked = shadowsLayered;
  gl_.glDisable(GL_DEPTH_TEST);
  if (!shadowsLayered) batch_.draw(f.batchBeforeFloors, f.batchBeforeSticks);
  if (!layered) gl_.glFlush();
  drawMeshRuns(f.floorRuns, runs, false);
  gl_.glFlush();
  gl_.glDisable(GL_DEPTH_TEST);
  batch_.draw(f.batchBeforeSticks, batch_.runCount());
  gl_.glDisable(GL_SCISSOR_TEST);
  stats_.drawCalls += batch_.drawCalls() + lifted_.drawCalls() + still_.drawCalls();
}

void SceneRenderer::collectInterface(const std::vector<const eng::Object*>& canvases) {
  std::vector<const eng::Object*> roots = canvases;
  std::stable_sort(roots.begin(), roots.end(), [](const eng::Object* a, const eng::Object* b) {
    return a->getComponent<eng::Canvas>()->sortOrder < b->getComponent<eng::Canvas>()->sortOrder;
  });
  batch_.setBlend(Batch2D::Blend::Alpha);
  Painter paint(batch_, text_.get(), static_cast<float>(viewport_.height) / deviceH_);
  // Children after their parent, later siblings on top; a nested canvas is its own root.
  auto visit = [&](auto& self, const eng::Object& o, bool root) -> void {
    if (o.destroyed() || !o.activeSelf()) return;
    if (!root && o.getComponent<eng::Canvas>()) return;
    const eng::ScreenBox box = eng::screenBoxOf(o);
    const eng::Rect& r = box.rect;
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
      // A font size is in the element's own units, as its size is; a line wider than its
      // rectangle is drawn smaller, so a label never runs into its neighbours.
      if (paint.text(t->text, r, t->fontSize * box.unit.y, t->color, a, angle, true))
        ++stats_.texts;
    }
    for (const eng::Object* ch : o.children()) self(self, *ch, false);
  };
  for (const eng::Object* root : roots) visit(visit, *root, true);
}

}  // namespace fe
