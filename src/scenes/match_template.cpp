// Builds the match template object tree: body, picking box, contact points, indicators and
// the burn steps for every direction number that a burn can ask for.
#include "scenes/match_template.h"

#include <array>
#include <string>

#include "pieces/match.h"

namespace mf {

using eng::Object;
using eng::Vec3;

namespace {

struct TemplateMaterials {
  eng::MaterialPtr front = eng::makeMaterial("MatchFront", {0.9f, 0.3f, 0.2f, 1});
  eng::MaterialPtr side = eng::makeMaterial("MatchSide", {0.95f, 0.85f, 0.65f, 1});
  eng::MaterialPtr burn = eng::makeMaterial("Burn", {0.15f, 0.1f, 0.08f, 1});
  eng::MaterialPtr burnt = eng::makeMaterial("Burnt", {0.08f, 0.07f, 0.07f, 1});
};

Object* segment(eng::World& w, const std::string& name, Object* parent, Vec3 at, Vec3 size,
                const eng::MaterialPtr& mat) {
  Object* o = w.createObject(name, parent);
  o->localPosition = at;
  auto* r = o->addComponent<eng::Renderer>();
  r->mesh = eng::Mesh::Burn;
  r->shading = eng::Shading::Charred;
  r->meshScale = size;
  r->castShadows = false;
  r->materials = {mat};
  o->setActive(false);
  return o;
}

MatchPoint* contactPoint(eng::World& w, Object* root, Match* match, int number, Vec3 at, float yaw,
                         int layer) {
  Object* o = w.createObject("Point" + std::to_string(number), root);
  o->layer = layer;
  o->localPosition = at;
  o->localEuler = {0, yaw, 0};  // forward (local +z) points away from the stick
  auto* sphere = o->addComponent<eng::SphereCollider>();
  sphere->radius = kMatchPointRadius;
  auto* p = o->addComponent<MatchPoint>();
  p->mainMatch = match;
  p->pointNumber = number;
  return p;
}

Object* build(eng::World& w, const TemplateMaterials& mats, int pointLayer, int matchLayer) {
  Object* root = w.createObject("Match");
  root->layer = matchLayer;
  auto* match = root->addComponent<Match>();
  // A match's per-frame work is its indicators' upkeep, which an unseen world leaves alone.
  if (w.unseen()) match->dropFrameHooks();
  // The picking box covers most of the cell; its top (y 0.4) lies above the contact spheres
  // (top y 0.25), so a press meets the box before any contact point.
  auto* box = root->addComponent<eng::BoxCollider>();
  box->size = {2.2f, 0.8f, 2.2f};

  Object* body = w.createObject("MatchObject", root);
  auto* stick = body->addComponent<eng::Renderer>();
  stick->mesh = eng::Mesh::Stick;
  stick->meshScale = {kMatchStickLength, kMatchStickThickness, kMatchStickThickness};
  stick->materials = {mats.front, mats.side};
  match->matchObject = body;
  match->rend = stick;

  // Contact points in list order: the two ends, then the two sides of the middle.
  match->matchPointList.push_back(
      contactPoint(w, root, match, 0, {kMatchEndOffset, 0, 0}, 90, pointLayer));
  match->matchPointList.push_back(
      contactPoint(w, root, match, 1, {-kMatchEndOffset, 0, 0}, 270, pointLayer));
  match->matchPointList.push_back(
      contactPoint(w, root, match, 2, {0, 0, kMatchCentreOffset}, 0, pointLayer));
  match->matchPointList.push_back(
      contactPoint(w, root, match, 3, {0, 0, -kMatchCentreOffset}, 180, pointLayer));

  // Indicators beside the centre points; the end points have none. An unseen world (a bot's
  // game) builds only what rules and timing read: no indicators and no burn segments; the
  // burn keeps its steps, empty, so it takes as long.
  const bool drawn = !w.unseen();
  match->centerRendList = {eng::Ref<eng::Renderer>(), eng::Ref<eng::Renderer>()};
  for (int i = 2; i <= 3; ++i) {
    if (!drawn) {
      match->centerRendList.emplace_back();
      continue;
    }
    Object* ind = w.createObject("Indicator" + std::to_string(i), root);
    ind->localPosition = {0, 0.05f, i == 2 ? 0.55f : -0.55f};
    auto* r = ind->addComponent<eng::Renderer>();
    r->mesh = eng::Mesh::Indicator;
    r->shading = eng::Shading::Glowing;
    r->meshScale = {0.35f, 0.1f, 0.35f};
    r->castShadows = false;
    r->materials = {mats.side, mats.side};
    r->enabled = false;
    ind->setActive(false);
    match->centerRendList.push_back(r);
  }

  // The removal timer's object: hidden, its scale tween times the removal.
  Object* burnObj = w.createObject("BurnObject", root);
  auto* br = burnObj->addComponent<eng::Renderer>();
  br->mesh = eng::Mesh::Burn;
  br->shading = eng::Shading::Charred;
  br->castShadows = false;  // it lies on the stick
  br->meshScale = {kMatchStickLength, kMatchStickThickness + 0.02f, kMatchStickThickness + 0.02f};
  br->materials = {mats.burnt};
  burnObj->setActive(false);
  match->burnObject = burnObj;

  // Burn segments along the stick and the two side connectors under parents "2" and "3".
  std::array<Object*, kMatchSegments> s{};
  Object* c2 = nullptr;
  Object* c3 = nullptr;
  if (drawn) {
    Object* segs = w.createObject("BurnSegments", root);
    float step = kMatchStickLength / kMatchSegments;
    for (int k = 0; k < kMatchSegments; ++k) {
      float x = -kMatchStickLength / 2 + step * (static_cast<float>(k) + 0.5f);
      s[static_cast<std::size_t>(k)] =
          segment(w, "Segment" + std::to_string(k), segs, {x, 0.02f, 0},
                  {step, kMatchStickThickness + 0.04f, kMatchStickThickness + 0.04f}, mats.burn);
    }
    Object* side2 = w.createObject("2", root);
    c2 = segment(w, "Connector", side2, {0, 0.02f, 0.3f}, {0.3f, 0.34f, 0.3f}, mats.burn);
    Object* side3 = w.createObject("3", root);
    c3 = segment(w, "Connector", side3, {0, 0.02f, -0.3f}, {0.3f, 0.34f, 0.3f}, mats.burn);
  }

  // The steps are built in place. Unbuilt parts (an unseen world's) leave no entry: the burn
  // passes over a missing object either way.
  auto stepOf = [](std::initializer_list<Object*> objs) {
    MaskedObject m;
    for (Object* o : objs)
      if (o) m.childMaskList.emplace_back(o);
    return m;
  };
  auto direction = [&](std::initializer_list<std::initializer_list<Object*>> steps) {
    Mask d;
    d.mainMaskList.reserve(steps.size());
    for (auto step : steps) d.mainMaskList.push_back(stepOf(step));
    return d;
  };
  match->maskList.reserve(4);
  // 0: from the +x end towards -x; the middle step lights the side connectors.
  match->maskList.push_back(direction({{s[4]}, {s[3]}, {s[2], c2, c3}, {s[1]}, {s[0]}}));
  // 1: from the -x end towards +x.
  match->maskList.push_back(direction({{s[0]}, {s[1]}, {s[2], c2, c3}, {s[3]}, {s[4]}}));
  // 2 and 3: from one side of the middle out to both ends.
  match->maskList.push_back(direction({{c2}, {s[2], c3}, {s[1], s[3]}, {s[0], s[4]}}));
  match->maskList.push_back(direction({{c3}, {s[2], c2}, {s[1], s[3]}, {s[0], s[4]}}));
  return root;
}

}  // namespace

eng::Prefab makeMatchTemplate(int pointLayer, int matchLayer) {
  auto mats = std::make_shared<TemplateMaterials>();
  return {"Match", {}, [mats, pointLayer, matchLayer](eng::World& w) {
            return build(w, *mats, pointLayer, matchLayer);
          }};
}

}  // namespace mf
