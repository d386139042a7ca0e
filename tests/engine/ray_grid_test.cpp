// The ray grid against a plain walk over every collider, remembered rays, and the per-frame
// list's order when objects are shown or hidden during a frame.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/services/device.h"
#include "engine/world.h"

namespace {

using eng::Vec3;

// Builds scenes in a real world and keeps its own list of the colliders made by sphere() and
// box(), so that walk() can work out by brute force what world.raycast() should answer. Tests that
// need no colliders use the world alone. The device is declared before the world, which holds its
// address, so it is built first and destroyed last.
struct GridTest : ::testing::Test {
  eng::SimDevice device;
  eng::World world{eng::Services{nullptr, nullptr, nullptr, nullptr, nullptr, &device, nullptr}};
  std::vector<eng::Ref<eng::Collider>> all;  // in registration order

  eng::Object* sphere(Vec3 p, int layer, float r, eng::Object* parent = nullptr) {
    eng::Object* o = world.createObject("s", parent);
    o->layer = layer;
    o->localPosition = p;
    auto* c = o->addComponent<eng::SphereCollider>();
    c->radius = r;
    // Waking each object at once, before the next is made, keeps the list in the order of
    // registration, which settles ties in walk().
    world.awakeNew();
    all.emplace_back(c);
    return o;
  }
  eng::Object* box(Vec3 p, int layer, Vec3 size, float yaw, eng::Object* parent = nullptr) {
    eng::Object* o = world.createObject("b", parent);
    o->layer = layer;
    o->localPosition = p;
    o->localEuler = {0, yaw, 0};
    auto* c = o->addComponent<eng::BoxCollider>();
    c->size = size;
    world.awakeNew();
    all.emplace_back(c);
    return o;
  }

  // The answer of a walk over every shown collider, layer by layer in registration order.
  std::optional<eng::RayHit> walk(Vec3 origin, Vec3 dir, float maxDistance, eng::LayerMask mask) {
    // With a unit direction, distances are in world units whatever length the caller's vector has,
    // and origin + dir * distance is the point hit.
    dir = dir.normalized();
    std::optional<eng::RayHit> best;
    // Layers form the outer loop, so of two equally distant colliders the one on the lower layer
    // wins, even if it was registered later.
    for (int layer = 0; layer < 32; ++layer) {
      if (!(mask & eng::layerBit(layer))) continue;
      for (auto& ref : all) {
        eng::Collider* c = ref.get();
        if (!c || c->object().layer != layer || !c->enabled || !c->object().activeInHierarchy())
          continue;
        // The best distance so far becomes the limit for the next collider. A collider that
        // contains the origin is passed over, so a ray can start inside an object without hitting
        // it.
        auto d = c->intersect(origin, dir, best ? best->distance : maxDistance);
        if (!d || c->contains(origin)) continue;
        // Strictly less: on a tie the collider met first stays.
        if (!best || *d < best->distance)
          best = eng::RayHit{c, &c->object(), *d, origin + dir * *d};
      }
    }
    return best;
  }
};

TEST_F(GridTest, AgreesWithAWalkOverEveryColliderThroughMovesHidesAndRemovals) {
  // A fixed seed, so a failure comes back on the next run.
  std::mt19937 rng(7);
  auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  // Positions on a half-unit lattice, so equal distances (ties) are common.
  auto lattice = [&] { return Vec3{0.5f * pick(24) - 6, 0.25f * pick(3), 0.5f * pick(24) - 6}; };
  std::vector<eng::Object*> parents;
  for (int i = 0; i < 6; ++i) {
    eng::Object* p = world.createObject("parent");
    p->localPosition = {uni(-3, 3), 0, uni(-3, 3)};
    p->localEuler = {0, 90.0f * pick(4), 0};
    parents.push_back(p);
  }
  std::vector<eng::Object*> objs;
  for (int i = 0; i < 240; ++i) {
    // About a third hang under a parent, so they can later be moved or hidden without being
    // touched themselves.
    eng::Object* parent = pick(3) == 0 ? parents[static_cast<std::size_t>(pick(6))] : nullptr;
    objs.push_back(pick(3) == 0 ? box(lattice(), pick(3), {uni(0.2f, 2), 0.5f, uni(0.2f, 2)},
                                      90.0f * pick(4), parent)
                                : sphere(lattice(), pick(3), 0.25f * (1 + pick(3)), parent));
  }
  // One very large box and one far away: both outside the cells, still met.
  objs.push_back(box({0, -1, 0}, 1, {400, 0.2f, 400}, 0));
  objs.push_back(sphere({5e7f, 0, 0}, 2, 1));

  int hits = 0;
  auto compare = [&](const char* when) {
    for (int r = 0; r < 400; ++r) {
      Vec3 o = lattice();
      Vec3 d;
      float len;
      switch (pick(4)) {
        case 0:
          d = {0, -1, 0}, o.y = 50, len = 1500;
          break;  // a press from above
        case 1:
          d = {1.0f * (pick(3) - 1), 0, 1.0f * (pick(3) - 1)}, len = 1;
          break;
        case 2:
          d = {uni(-1, 1), uni(-0.2f, 0.2f), uni(-1, 1)}, len = uni(0.5f, 4);
          break;
        default:
          d = {uni(-1, 1), 0, uni(-1, 1)}, len = 1e6f;
          break;  // crosses everything
      }
      // The short-ray case draws a zero vector one time in nine, and that has no direction to
      // normalise.
      if (d == Vec3{}) d = {1, 0, 0};
      eng::LayerMask mask = pick(4) == 0 ? eng::kAllLayers : eng::layerBit(pick(3));
      auto want = walk(o, d, len, mask);
      auto got = world.raycast(o, d, len, mask);
      ASSERT_EQ(bool(want), bool(got)) << when << " ray " << r;
      if (!want) continue;
      ++hits;
      EXPECT_EQ(got->collider, want->collider) << when << " ray " << r;
      // Exact equality, not a tolerance: the grid may only choose which colliders to test, not
      // change the arithmetic.
      EXPECT_EQ(got->distance, want->distance) << when << " ray " << r;
    }
  };
  compare("as built");
  for (int i = 0; i < 60; ++i) {
    // Picks from the first 240 only, so the huge box and the far sphere stay as they were built.
    eng::Object* o = objs[static_cast<std::size_t>(pick(240))];
    switch (pick(5)) {
      case 0:
        o->localPosition = lattice();
        break;
      case 1:
        o->setActive(!o->activeSelf());
        break;
      case 2:
        o->setParent(parents[static_cast<std::size_t>(pick(6))], pick(2) == 0);
        break;
      case 3:
        // The same object may be picked again in a later round; its pointer stays usable because
        // it is not freed until the world steps.
        world.destroy(o);
        break;
      default:
        o->localScale = {1.5f, 1, 1.5f};
        break;
    }
  }
  // Only the parents change here, so the grid has to notice that their children moved or vanished.
  // The comparison comes before any step: changes must count at once, not from the next frame.
  for (eng::Object* p : parents) p->localEuler = {0, p->localEuler.get().y + 90, 0};
  parents[0]->setActive(false);
  compare("after moves, hides and removals");
  world.step(1.0 / 60);  // the destroyed ones are freed
  compare("after the frame");
  // Two empty answers also agree, so this makes sure that enough of the 1200 rays really hit
  // something.
  EXPECT_GT(hits, 300);
}

// memo.casts counts the real casts, so each stage checks both the answer and whether it came from
// memory.
TEST_F(GridTest, RememberedRayIsCastAgainOnlyWhenSomethingNearChanged) {
  eng::Object* from = sphere({0, 0, 0}, 1, 0.25f);
  eng::Object* near = sphere({0.9f, 0, 0}, 1, 0.25f);
  eng::Object* far = sphere({8, 0, 0}, 1, 0.25f);
  eng::Object* other = world.createObject("painted");
  auto mat = eng::makeMaterial("m", {1, 1, 1, 1});
  // The tween lasts 0.1 s and the ten frames below 0.17 s, so it runs to its end without costing a
  // new cast.
  world.tweenColor(other, mat, {0, 0, 0, 1}, 0.1f);
  eng::RayMemo memo;
  auto cast = [&] { return world.raycastFrom(*from, 1, eng::layerBit(1), memo); };
  from->localEuler = {0, 90, 0};  // forward is +x

  ASSERT_TRUE(cast());
  EXPECT_EQ(memo.casts, 1u);
  for (int i = 0; i < 10; ++i) world.step(1.0 / 60);  // a colour tween runs meanwhile
  far->localPosition = {9, 0, 0};                     // out of the ray's cells
  EXPECT_EQ(cast()->object, near);
  EXPECT_EQ(memo.casts, 1u);

  near->localPosition = {0.95f, 0, 0};  // moved in the ray's cells: cast again
  // The ray meets the near side of the sphere: 0.95 - 0.25 = 0.7.
  EXPECT_NEAR(cast()->distance, 0.7f, 1e-5);
  EXPECT_EQ(memo.casts, 2u);
  // Hiding, showing and then turning each force one cast, which takes the count from 2 to 5.
  near->setActive(false);
  EXPECT_FALSE(cast());
  near->setActive(true);
  EXPECT_TRUE(cast());
  from->localEuler = {0, 270, 0};  // the ray's own object turned
  EXPECT_FALSE(cast());
  EXPECT_EQ(memo.casts, 5u);
  far->localPosition = {-0.8f, 0, 0};  // moved into the cells the ray looks in now
  EXPECT_EQ(cast()->object, far);
  // Destroying takes effect for rays at once, with no step between. The move before it and this
  // removal bring the count to 7.
  world.destroy(far);
  EXPECT_FALSE(cast());
  EXPECT_EQ(memo.casts, 7u);
}

// Writes its tag before running the callback, so the log shows whose turn came even when the
// callback changes the list. out must be set before the first frame, as update() does not check
// it.
struct Tracer : eng::Component {
  std::vector<std::string>* out = nullptr;
  std::string tag;
  std::function<void()> onUpdate;
  void update() override {
    out->push_back(tag);
    if (onUpdate) onUpdate();
  }
};

TEST_F(GridTest, ObjectsShownOrHiddenDuringAFrameRunWhenTheirTurnComesLater) {
  std::vector<std::string> log;
  std::vector<eng::Object*> o;
  std::vector<Tracer*> t;
  for (int i = 0; i < 4; ++i) {
    o.push_back(world.createObject("o" + std::to_string(i)));
    t.push_back(o.back()->addComponent<Tracer>());
    t.back()->out = &log;
    t.back()->tag = std::to_string(i);
  }
  world.awakeNew();
  world.step(1.0 / 60);
  // The baseline: updates run in order of creation.
  EXPECT_EQ(log, (std::vector<std::string>{"0", "1", "2", "3"}));
  o[0]->setActive(false);
  o[3]->setActive(false);
  // 1 shows 0 (already passed: next frame) and 3 (still to come: this frame), and hides 2.
  t[1]->onUpdate = [&] {
    o[0]->setActive(true);
    o[3]->setActive(true);
    o[2]->setActive(false);
  };
  log.clear();
  world.step(1.0 / 60);
  // 2 is missing because it was hidden before its turn came.
  EXPECT_EQ(log, (std::vector<std::string>{"1", "3"}));
  // 3 is destroyed before its turn and must not run, 2 is still hidden, and 0, shown during the
  // last frame, now runs first.
  t[1]->onUpdate = [&] { world.destroy(o[3]); };
  log.clear();
  world.step(1.0 / 60);
  EXPECT_EQ(log, (std::vector<std::string>{"0", "1"}));
}

}  // namespace
