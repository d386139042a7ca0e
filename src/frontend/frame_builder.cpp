// The frame builder: one walk over the world, then the runs, the board's shapes and the
// interface.
#include "frontend/frame_builder.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "frontend/marks.h"
#include "frontend/mesh_builder.h"
#include "frontend/painter.h"
#include "frontend/particles.h"

namespace fe {
namespace {

bool drawable(const eng::Object& o) {
  return !o.destroyed() && o.activeInHierarchy();
}

// A slot that is missing or null falls back to slot 0, and without that to a light grey, so a mesh
// with no materials still gets a colour.
eng::Color slotColor(const eng::Renderer& r, size_t slot) {
  if (slot < r.materials.size() && r.materials[slot]) return r.materials[slot]->color;
  if (!r.materials.empty() && r.materials[0]) return r.materials[0]->color;
  return {0.7f, 0.7f, 0.72f, 1};
}

// The colour number of a renderer's side material (slot 1), -1 for none.
float colourNumberOf(const eng::Renderer& r) {
  if (r.materials.size() < 2 || !r.materials[1]) return -1;
  return static_cast<float>(r.materials[1]->colour);
}

}  // namespace

bool FrameData::operator==(const FrameData& o) const {
  return drawableW == o.drawableW && drawableH == o.drawableH && viewport == o.viewport &&
         deviceW == o.deviceW && deviceH == o.deviceH && background == o.background &&
         camera == o.camera && std::equal(viewProj, viewProj + 16, o.viewProj) && time == o.time &&
         floorRuns == o.floorRuns && batchBeforeFloors == o.batchBeforeFloors &&
         batchBeforeSticks == o.batchBeforeSticks && textGeneration == o.textGeneration &&
         floorsHide == o.floorsHide && runs == o.runs && instances == o.instances;
}

void FrameBuilder::addCut(const MeshCut& cut) {
  // Only a cut with details above 0 becomes its mesh's entry in finest_. addMesh adds a detail
  // step to that index, so the coarser cuts must be added directly after it, from fine to coarse.
  if (cut.details > 0) finest_[static_cast<std::size_t>(cut.mesh)] = static_cast<int>(cuts_.size());
  cuts_.push_back(cut);
}

bool FrameBuilder::changed() const {
  return !(frame_ == last_) || !batch_.sameAsLast() || !lifted_.sameArrivalsAsLast();
}

bool FrameBuilder::build(const eng::World& world, int drawableWidth, int drawableHeight,
                         RenderStats& stats) {
  stats = {};
  Walk walk;
  // Without a viewport area nothing is gathered or drawn, but the emptied frame is still compared
  // with the one before, so the change to it is reported once.
  if (!begin(world, drawableWidth, drawableHeight, walk)) {
    frame_.textGeneration = text_ ? text_->generation() : 0;
    return changed();
  }
  gather(world, walk, stats);
  // Floor depth matters only if some stick face lies below the highest floor: with floors up to
  // 0.1 and the lowest face at 0.15 it is false. Without floors or without sticks the starting
  // infinities make it false too.
  frame_.floorsHide = walk.sticksLow < walk.floorTop;
  closeRuns(stats);
  // Time enters the frame only when a charred mesh needs it. Otherwise it stays 0, as a running
  // clock would make every frame differ from the last and changed() could never be false.
  if (walk.timed) frame_.time = static_cast<float>(world.time());
  if (walk.cam) addBoardShapes(world, walk, stats);
  if (walk.cam) batch_.liftInto(&lifted_);
  addInterface(stats);
  batch_.flush();
  lifted_.flush();
  still_.flush();
  // Read after addInterface, so that the number belongs to the text as this frame's labels left
  // it, not as begin() found it.
  frame_.textGeneration = text_ ? text_->generation() : 0;
  return changed();
}

bool FrameBuilder::begin(const eng::World& world, int drawableWidth, int drawableHeight,
                         Walk& walk) {
  // frame_ now holds what was built two calls ago, so the lists, counts, time and floorsHide must
  // be reset below. Clearing the vectors keeps their memory for reuse.
  std::swap(frame_, last_);
  FrameData& f = frame_;
  f.instances.clear();
  f.runs.clear();
  f.floorRuns = f.batchBeforeFloors = f.batchBeforeSticks = 0;
  f.floorsHide = true;
  f.time = 0;
  const eng::IDevice& device = *world.services().device;
  // At least 1, because the sizes are divisors further down, in the projection and in the pixel
  // scale.
  f.deviceW = static_cast<float>(std::max(1, device.screenWidth()));
  f.deviceH = static_cast<float>(std::max(1, device.screenHeight()));
  f.viewport = fitAspect(drawableWidth, drawableHeight, static_cast<int>(f.deviceW),
                         static_cast<int>(f.deviceH));
  walk.cam = world.mainCamera();
  f.drawableW = drawableWidth;
  f.drawableH = drawableHeight;
  f.background = walk.cam ? walk.cam->background : eng::Color{0.12f, 0.13f, 0.17f, 1};
  f.camera = walk.cam != nullptr;
  // The last frame has been drawn: the text it used may be released now.
  if (text_) text_->beginText(f.viewport.height);
  // The size of one viewport pixel in device pixels: a 2532 high device shown 844 high gives 3.
  const float pixel = f.viewport.height > 0 ? f.deviceH / static_cast<float>(f.viewport.height) : 1;
  walk.pixel = pixel;
  batch_.begin(f.deviceW, f.deviceH, pixel);
  lifted_.begin(f.deviceW, f.deviceH, pixel);
  still_.begin(f.deviceW, f.deviceH, pixel);
  // Of the lifted quads, those that kept still since the frame before go under the others.
  lifted_.keepGround({});
  lifted_.liftStillInto(&still_, kLiftedStillFrames);
  lifted_.setTextureVersion(text_ ? text_->generation() : 0);
  if (f.viewport.width <= 0 || f.viewport.height <= 0) return false;
  {
    // The backdrop as the first quad, covering the viewport exactly. (A framebuffer copy would
    // cost the software rasteriser less time but about 20 MB more memory.)
    Quad2D q;
    q.shape = Shape::Texture;
    q.texture = backdropTexture_;
    q.center = {f.deviceW / 2, f.deviceH / 2};
    q.half = {f.deviceW / 2, f.deviceH / 2};
    q.v0 = 1;
    q.v1 = 0;  // the texture's rows run from the bottom, as the framebuffer's do
    batch_.add(q);
    batch_.flush();  // run 0, alone: it may show the floors' shadows too
  }
  if (walk.cam) {
    Projection& p = walk.pr;
    p.cam = walk.cam->object().position();
    // Half the height of the view in world units; a size of zero or less becomes 1, since the
    // matrix divides by it. The width follows the device's shape: a half height of 10 on a 1000 x
    // 2000 device gives a half width of 5.
    p.halfH = walk.cam->orthographicSize > 0 ? walk.cam->orthographicSize : 1;
    p.halfW = p.halfH * f.deviceW / f.deviceH;
    p.deviceW = f.deviceW;
    p.deviceH = f.deviceH;
  }
  walk.unit = walk.pr.unit();
  // The same scale in real viewport pixels, for choosing mesh detail: 100 device pixels per unit
  // on a viewport half as high as the device gives 50.
  walk.screenUnit = walk.unit * static_cast<float>(f.viewport.height) / f.deviceH;  // pixels
  walk.floorTop = -INFINITY;
  walk.sticksLow = INFINITY;
  return true;
}

void FrameBuilder::gather(const eng::World& world, Walk& walk, RenderStats& stats) {
  for (int pass = 0; pass < 2; ++pass) {
    shadows_[pass].clear();
    order_[pass].clear();
    // One list for each cut, shading and opacity. Resizing leaves existing lists in place, and
    // they are already empty because closeRuns() clears each one it used.
    perMesh_[pass].resize(cuts_.size() * eng::kShadingCount * 2);
  }
  ground_.clear();
  particles_.clear();
  canvases_.clear();
  sticks_.clear();
  for (auto& op : world.objects()) {
    const eng::Object& o = *op;
    if (!drawable(o)) continue;
    bool firstEffect = true, firstRenderer = true;
    for (auto& comp : o.components()) {
      const eng::Component* c = comp.get();
      if (auto* canvas = dynamic_cast<const eng::Canvas*>(c)) {
        // Only the canvas that getComponent returns counts, so an object is listed once and
        // addInterface later sorts it by this same canvas.
        if (canvas->enabled && o.getComponent<eng::Canvas>() == canvas) canvases_.push_back(&o);
        continue;
      }
      if (auto* e = dynamic_cast<const eng::ParticleEffect*>(c)) {
        // An object's first effect is the one it shows.
        if (firstEffect && e->enabled && walk.cam) particles_.push_back(&o);
        // Cleared even when the effect is disabled: a second effect never stands in for a first
        // one that is off.
        firstEffect = false;
        continue;
      }
      auto* r = dynamic_cast<const eng::Renderer*>(c);
      if (!r) continue;
      // An object's first renderer carries its head mark, if it is a match stick.
      const bool first = firstRenderer;
      firstRenderer = false;
      // The first-renderer flag is already used up here, so a disabled first renderer leaves the
      // object without a head mark, even if a later one draws a stick.
      if (!r->enabled || !walk.cam) continue;
      if (first && r->mesh == eng::Mesh::Stick) sticks_.push_back({&o, r});
      addMesh(o, *r, walk, stats);
    }
  }
}

// Adds one renderer to the frame: its shadow, then its instance in the list for its cut, shading
// and opacity, then the screen area and height it takes up. The floor flag doubles as an index: 1
// is the floor pass, 0 the sticks' pass.
void FrameBuilder::addMesh(const eng::Object& o, const eng::Renderer& r, Walk& walk,
                           RenderStats& stats) {
  const Projection& pr = walk.pr;
  const float unit = walk.unit;
  const bool floor = r.pass == eng::DrawPass::Floor;
  int mi = finest_[static_cast<std::size_t>(r.mesh)];
  const MeshCut& m = cuts_[static_cast<std::size_t>(mi)];  // the finest cut
  eng::Vec3 s = eng::mul(o.lossyScale(), r.meshScale);
  eng::Mat3 rot = o.rotation();
  if (r.castShadows) {
    // A soft dark box under the mesh; the light comes from the upper left, shadows fall
    // to the lower right.
    eng::Vec3 centre = (m.boundsMin + m.boundsMax) * 0.5f;
    eng::Vec3 ext = (m.boundsMax - m.boundsMin) * 0.5f;
    // The box's half axes along mesh x and z, seen from above. Only their ground lengths count, so
    // a mesh with one of these axes upright has no width there and gets no shadow.
    eng::Vec3 u = rot * eng::Vec3{ext.x * s.x, 0, 0}, v = rot * eng::Vec3{0, 0, ext.z * s.z};
    float hu = std::hypot(u.x, u.z), hv = std::hypot(v.x, v.z);
    if (hu >= 1e-4f && hv >= 1e-4f) {
      eng::Vec3 world_c = o.position() + rot * eng::mul(centre, s);
      float drop = floor ? 0.16f : 0.2f;
      Quad2D q;
      q.shape = Shape::RoundRect;
      // World x is right and z is up on screen, so a stick's shadow moves 0.2 right and 0.26 down,
      // in world units.
      q.center = pr.toScreen(world_c + eng::Vec3{drop, 0, -drop * 1.3f});
      q.half = {hu * unit, hv * unit};
      q.angle = std::atan2(u.z, u.x) / eng::kDegToRad;
      q.radius = std::min(q.half.x, q.half.y) * 0.6f;
      q.soft = unit * (floor ? 0.35f : 0.16f);
      q.color = {0.0f, 0.0f, 0.02f, floor ? 0.45f : 0.42f};
      shadows_[floor].push_back(q);
      ++stats.shadows;
    }
  }
  // The normals below divide by the scale, so a flattened mesh is dropped. Its shadow may already
  // be added: one flat only in y still has extent in x and z.
  if (std::fabs(s.x) < 1e-6f || std::fabs(s.y) < 1e-6f || std::fabs(s.z) < 1e-6f) return;
  eng::Vec3 p = o.position();
  eng::Vec3 a = rot.c0 * s.x, b = rot.c1 * s.y, cz = rot.c2 * s.z;
  // Normals take the rotation divided by the scale, not multiplied, to stay at right angles to a
  // stretched surface. With a y scale of 4, a normal's y part shrinks to a quarter.
  eng::Vec3 na = rot.c0 / s.x, nb = rot.c1 / s.y, nc = rot.c2 / s.z;
  // A mesh drawn small takes a coarser cut of the same shape.
  if (m.details > 1)
    mi += meshDetailFor(r.mesh, std::hypot(a.x, a.z) * walk.screenUnit,
                        std::hypot(cz.x, cz.z) * walk.screenUnit);
  eng::Color c0 = slotColor(r, 0), c1 = slotColor(r, 1);
  const int style = static_cast<int>(r.shading);
  const bool charred = r.shading == eng::Shading::Charred;
  walk.timed = walk.timed || charred;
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
                                       colourNumberOf(r)};
  // The charred shading is always opaque; the head takes slot 0's alpha.
  const bool opaque = charred || (c0.a >= 1 && c1.a >= 1);
  // closeRuns() takes this number apart again, so both must change together. If kShadingCount were
  // 4, cut 3 with style 2 and opaque would give (3 * 4 + 2) * 2 + 1 = 29, and back: 29 / 2 / 4 =
  // 3, 14 % 4 = 2, 29 % 2 = 1.
  const int key = (mi * eng::kShadingCount + style) * 2 + (opaque ? 1 : 0);
  auto& list = perMesh_[floor][static_cast<std::size_t>(key)];
  // The key is noted at its first instance only, so closeRuns() visits just the lists in use, in
  // the order the world walk met them. An unchanged world therefore gives the same runs, which the
  // frame comparison needs.
  if (list.empty()) order_[floor].push_back(key);
  list.insert(list.end(), inst, inst + kInstanceFloats);
  ++stats.meshes;
  {
    // The ground it covers on screen, from its box in the world.
    eng::Vec3 lo = p, hi = p;
    const eng::Vec3 axes[3] = {a, b, cz};
    const float mins[3] = {m.boundsMin.x, m.boundsMin.y, m.boundsMin.z};
    const float maxs[3] = {m.boundsMax.x, m.boundsMax.y, m.boundsMax.z};
    // Each axis adds its own lowest and highest reach, which gives the box around the turned mesh.
    // For an axis with x = 2 and bounds -0.5 to 0.5 that is 1 to either side; min and max keep
    // this right when the axis points the other way. The bounds are those of the finest cut.
    for (int k = 0; k < 3; ++k) {
      const eng::Vec3 u = axes[k] * mins[k], v = axes[k] * maxs[k];
      lo = lo + eng::Vec3{std::min(u.x, v.x), 0, std::min(u.z, v.z)};
      hi = hi + eng::Vec3{std::max(u.x, v.x), 0, std::max(u.z, v.z)};
    }
    const eng::Vec2 s0 = pr.toScreen(lo), s1 = pr.toScreen(hi);
    const float margin = 2 * walk.pixel;
    ground_.push_back({s0.x - margin, s0.y - margin, s1.x + margin, s1.y + margin});
  }
  if (floor) {
    // The top of the mesh's box: for each axis the end that reaches higher, added to the position.
    walk.floorTop =
        std::max(walk.floorTop, p.y + std::max(a.y * m.boundsMin.x, a.y * m.boundsMax.x) +
                                    std::max(b.y * m.boundsMin.y, b.y * m.boundsMax.y) +
                                    std::max(cz.y * m.boundsMin.z, cz.y * m.boundsMax.z));
  } else if (opaque && s.x > 0 && s.y > 0 && s.z > 0 && rot.c1.y > 0 &&
             std::fabs(rot.c1.x) <= 1e-6f && std::fabs(rot.c1.z) <= 1e-6f) {
    // Culled and upright: only faces turned upwards in the mesh are drawn.
    walk.sticksLow = std::min(
        walk.sticksLow, p.y + s.y * rot.c1.y * cuts_[static_cast<std::size_t>(mi)].lowestUpFace);
  } else {
    // Tilted, mirrored or see-through meshes may show faces at heights not worked out here. One of
    // them is enough to hold sticksLow at minus infinity, so with a floor present floorsHide
    // becomes true.
    walk.sticksLow = -INFINITY;
  }
}

void FrameBuilder::closeRuns(RenderStats& stats) {
  FrameData& f = frame_;
  // The floor pass, then the sticks' pass: each cut's instances of a shading in one run.
  for (int floor : {1, 0}) {
    for (int key : order_[floor]) {
      auto& list = perMesh_[floor][static_cast<std::size_t>(key)];
      MeshRun run;
      run.mesh = key / 2 / eng::kShadingCount;
      run.style = key / 2 % eng::kShadingCount;
      run.opaque = key % 2 == 1;
      // Back faces are dropped for opaque meshes of the sticks' pass only. The lowestUpFace bound
      // in addMesh() depends on exactly this rule.
      run.cull = run.opaque && !floor;
      // Counted in instances, not floats; a reader multiplies by kInstanceFloats to find the data.
      run.first = static_cast<int>(f.instances.size() / kInstanceFloats);
      run.count = static_cast<int>(list.size() / kInstanceFloats);
      f.instances.insert(f.instances.end(), list.begin(), list.end());
      f.runs.push_back(run);
      list.clear();
    }
    // Set after the first of the two rounds, so the floor's runs are those from 0 up to floorRuns.
    // The compositor reads them that way for its floor key.
    if (floor) f.floorRuns = static_cast<int>(f.runs.size());
  }
  stats.meshRuns = static_cast<int>(f.runs.size());
}

void FrameBuilder::addBoardShapes(const eng::World& world, const Walk& walk, RenderStats& stats) {
  FrameData& f = frame_;
  const Projection& pr = walk.pr;
  stats.camera = true;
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
  // World x goes to clip x and world z to clip y. Depth comes from height: 100 above the camera
  // gives -1 and 400 below it gives 1, so meshes outside that range are clipped.
  std::copy(vp, vp + 16, f.viewProj);
  batch_.setBlend(Batch2D::Blend::Alpha);
  for (const Quad2D& q : shadows_[1]) batch_.add(q);
  batch_.flush();
  // Run 0 is the backdrop quad, so the floors' shadows are the runs from 1 up to this count. The
  // flush before it closes the open run; without it these shadows could share a run with later
  // quads.
  f.batchBeforeFloors = batch_.runCount();
  // Interface quads that nothing drawn after the floors touches can be drawn with them.
  batch_.keepGround(ground_);
  batch_.setBlend(Batch2D::Blend::Alpha);
  for (const Quad2D& q : shadows_[0]) batch_.add(q);
  batch_.flush();
  // The runs from batchBeforeFloors up to here hold the sticks' shadows alone, which the
  // compositor compares to see whether they kept still.
  f.batchBeforeSticks = batch_.runCount();
  // Drawn over the sticks: every match head's colour mark, then the particles.
  for (const Stick& s : sticks_) addHeadMark(batch_, *s.object, *s.renderer, *walk.cam);
  batch_.flush();
  for (const eng::Object* o : particles_) {
    auto* e = o->getComponent<eng::ParticleEffect>();
    ParticleFrame pf;
    pf.kind = e->kind;
    pf.age = static_cast<float>(world.time() - e->startTime());
    pf.duration = e->duration;
    pf.color = e->color;
    pf.origin = pr.toScreen(o->position());
    pf.unit = walk.unit * std::max(o->lossyScale().x, 0.0f);
    pf.screen = {f.deviceW, f.deviceH};
    // The seed depends only on the play count, so one play keeps its seed from frame to frame and
    // the next play gets another. The product wraps in 32 bits, and as the factor is odd,
    // different counts give different seeds.
    pf.seed = static_cast<std::uint32_t>(e->playCount()) * 2654435761u;
    auto quads = particleQuads(pf);
    if (quads.empty()) continue;
    // Set for each effect, as neighbours may differ; addInterface() goes back to alpha before it
    // paints.
    batch_.setBlend(particlesAdditive(pf.kind) ? Batch2D::Blend::Additive : Batch2D::Blend::Alpha);
    for (auto& q : quads) batch_.add(q);
    stats.particles += static_cast<int>(quads.size());
  }
  batch_.flush();
}

void FrameBuilder::addInterface(RenderStats& stats) {
  std::vector<const eng::Object*>& roots = canvases_;
  // Stable, so canvases with equal sortOrder keep the world's order and do not trade places. Each
  // root is sure to have a canvas, because gather() lists no others.
  std::stable_sort(roots.begin(), roots.end(), [](const eng::Object* a, const eng::Object* b) {
    return a->getComponent<eng::Canvas>()->sortOrder < b->getComponent<eng::Canvas>()->sortOrder;
  });
  batch_.setBlend(Batch2D::Blend::Alpha);
  Painter paint(batch_, text_, static_cast<float>(frame_.viewport.height) / frame_.deviceH);
  // Children after their parent, later siblings on top; a nested canvas is its own root.
  auto visit = [&](auto& self, const eng::Object& o, bool root) -> void {
    // Returning here also skips the children, so an inactive object hides its whole subtree.
    if (o.destroyed() || !o.activeSelf()) return;
    // gather() lists a nested canvas by itself if it is enabled. If it is disabled, neither path
    // reaches it, and its subtree is not painted.
    if (!root && o.getComponent<eng::Canvas>()) return;
    const eng::ScreenBox box = eng::screenBoxOf(o);
    const eng::Rect& r = box.rect;
    float angle = o.localEuler.get().z;
    auto* slider = o.getComponent<eng::Slider>();
    // An enabled slider is painted as a toggle in place of the object's own image. A canvas root's
    // image is not painted either, though its text is.
    if (slider && slider->enabled) {
      float span = slider->maxValue - slider->minValue;
      // The value's place in its range: 3 between 2 and 6 gives 0.25. An empty range gives 0
      // instead of a division by zero; a value outside the range is not clamped here.
      float t = span != 0 ? (slider->value - slider->minValue) / span : 0;
      paint.toggle(r, t);
      ++stats.toggles;
    } else if (auto* img = o.getComponent<eng::Image>(); img && img->enabled && !root) {
      if (r.width > 0 && r.height > 0 && img->color.a > 0) {
        if (img->sprite) {
          const eng::Color& t = img->sprite->tint;
          // Image colour and sprite tint multiply channel by channel, alpha included: 0.5 and 0.5
          // give 0.25.
          eng::Color c{img->color.r * t.r, img->color.g * t.g, img->color.b * t.b,
                       img->color.a * t.a};
          paint.sprite(img->sprite->name, r, c, angle);
        } else {
          paint.plain(r, img->color, angle);
        }
        ++stats.images;
      }
    }
    if (auto* t = o.getComponent<eng::Text>(); t && t->enabled) {
      TextAlign a = t->align == eng::Text::Align::Left    ? TextAlign::Left
                    : t->align == eng::Text::Align::Right ? TextAlign::Right
                                                          : TextAlign::Center;
      // A font size is in the element's own units, as its size is; a line wider than its
      // rectangle is drawn smaller, so a label never runs into its neighbours.
      if (paint.text(t->text, r, t->fontSize * box.unit.y, t->color, a, angle, true)) ++stats.texts;
    }
    for (const eng::Object* ch : o.children()) self(self, *ch, false);
  };
  for (const eng::Object* root : roots) visit(visit, *root, true);
}

}  // namespace fe
