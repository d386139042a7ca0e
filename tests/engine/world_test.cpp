// The engine's frame loop, references, schedules, routines, tweens, rays and scenes.
#include "engine/world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/services/device.h"

namespace {

using eng::Vec3;

// Steps a World one frame at a time over a simulated device and checks what each step leaves
// behind: logged callbacks, times, positions, ray hits and references. The fixture gives each test
// its own world, and Recorder appends tagged callback names to a vector the test owns. That
// pointer has to be set before awakeNew(), because awake() already writes through it. Tests that
// use components call awakeNew() after adding them and then advance time with frame().
struct Recorder : eng::Component {
  std::vector<std::string>* out = nullptr;
  std::string tag;
  void awake() override { out->push_back(tag + ".awake"); }
  void start() override { out->push_back(tag + ".start"); }
  void update() override { out->push_back(tag + ".update"); }
  void lateUpdate() override { out->push_back(tag + ".late"); }
};

struct WorldTest : ::testing::Test {
  eng::SimDevice device;
  // Only the device service is supplied; the other six are null. The world keeps a pointer to the
  // device, so device is declared first and is destroyed last.
  eng::World world{eng::Services{nullptr, nullptr, nullptr, nullptr, nullptr, &device, nullptr}};
  // The fixed step turns frame counts into time: 30 frames are half a second, 12 frames are 0.2
  // seconds.
  void frame() { world.step(1.0 / 60.0); }
};

TEST_F(WorldTest, FrameOrderAndStartBeforeFirstFrame) {
  std::vector<std::string> log;
  auto* r = world.createObject("a")->addComponent<Recorder>();
  r->out = &log;
  r->tag = "a";
  world.awakeNew();
  // A zero delay set before the first frame fires within that frame, between update and
  // lateUpdate. The second frame shows that neither start nor the scheduled call repeats.
  r->invoke("call", 0, [&] { log.push_back("scheduled"); });
  frame();
  frame();
  std::vector<std::string> expect = {"a.awake", "a.start",  "a.update", "scheduled",
                                     "a.late",  "a.update", "a.late"};
  EXPECT_EQ(log, expect);
}

TEST_F(WorldTest, HiddenObjectsDoNoWorkAndStartWhenShown) {
  std::vector<std::string> log;
  eng::Object* o = world.createObject("a");
  auto* r = o->addComponent<Recorder>();
  r->out = &log;
  r->tag = "a";
  world.awakeNew();
  // awake has already run by now; hiding the object holds back start as well as update until it is
  // shown.
  o->setActive(false);
  frame();
  EXPECT_EQ(log, std::vector<std::string>{"a.awake"});
  o->setActive(true);
  frame();
  EXPECT_EQ(log, (std::vector<std::string>{"a.awake", "a.start", "a.update", "a.late"}));
}

TEST_F(WorldTest, RefsReadNoneAfterDestroyAndScheduleStopsWithOwner) {
  eng::Object* o = world.createObject("a");
  auto* c = o->addComponent<Recorder>();
  std::vector<std::string> log;
  c->out = &log;
  world.awakeNew();
  eng::Ref<eng::Object> ro(o);
  eng::Ref<Recorder> rc(c);
  int calls = 0;
  // 0.05 seconds is three frames, so the ten frames below go well past it and a count of zero must
  // come from the destroy.
  c->invoke("x", 0.05f, [&] { ++calls; });
  world.destroy(o);
  // Both references read as none straight after destroy, before any frame has run.
  EXPECT_FALSE(ro);
  EXPECT_FALSE(rc);
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(world.find("a"), nullptr);
}

TEST_F(WorldTest, NamedScheduleCancelAndNeverInTheSameFrame) {
  auto* c = world.createObject("a")->addComponent<Recorder>();
  std::vector<std::string> log;
  c->out = &log;
  world.awakeNew();
  frame();
  int a = 0, b = 0;
  // The delay is far shorter than a frame, yet the call waits for the next step and does not run
  // inside invoke.
  c->invoke("A", 0.0001f, [&] { ++a; });
  c->invoke("B", 0.1f, [&] { ++b; });
  EXPECT_TRUE(c->isInvoking("B"));
  c->cancelInvoke("B");
  EXPECT_FALSE(c->isInvoking("B"));
  EXPECT_EQ(a, 0);
  frame();
  EXPECT_EQ(a, 1);
  // Twenty frames are about 0.33 seconds, beyond B's 0.1, so B would have fired had it not been
  // cancelled.
  for (int i = 0; i < 20; ++i) frame();
  EXPECT_EQ(b, 0);
}

// Notes the world time at its start, after one frame and after a further half second. The
// coroutine keeps only the pointers, so the vector and the world must outlive every resume.
eng::Routine waits(std::vector<double>* at, eng::World* w) {
  at->push_back(w->time());
  co_await eng::NextFrame{};
  at->push_back(w->time());
  co_await eng::WaitSeconds{0.5};
  at->push_back(w->time());
}

TEST_F(WorldTest, RoutinesRunAtOnceThenResumeInLaterFrames) {
  auto* c = world.createObject("a")->addComponent<Recorder>();
  std::vector<std::string> log;
  c->out = &log;
  world.awakeNew();
  frame();
  std::vector<double> at;
  // The body runs up to its first co_await inside this call, which is why one time is present
  // before any frame.
  c->startRoutine(waits(&at, &world));
  ASSERT_EQ(at.size(), 1u);
  frame();
  ASSERT_EQ(at.size(), 2u);
  EXPECT_NEAR(at[1] - at[0], 1.0 / 60, 1e-9);
  for (int i = 0; i < 40; ++i) frame();
  ASSERT_EQ(at.size(), 3u);
  // A wait can only end on a frame, so it may overshoot by up to one step.
  EXPECT_NEAR(at[2] - at[1], 0.5, 1.0 / 60 + 1e-9);
}

TEST_F(WorldTest, RoutineEndsWithItsOwner) {
  eng::Object* o = world.createObject("a");
  auto* c = o->addComponent<Recorder>();
  std::vector<std::string> log;
  c->out = &log;
  world.awakeNew();
  std::vector<double> at;
  c->startRoutine(waits(&at, &world));
  // The routine is suspended at NextFrame here; sixty frames would cover both of its waits, but no
  // second time is added.
  world.destroy(o);
  for (int i = 0; i < 60; ++i) frame();
  EXPECT_EQ(at.size(), 1u);
}

TEST_F(WorldTest, QuarterTurnsLandExactlyOnMultiplesOf90) {
  eng::Object* o = world.createObject("m");
  // Starting at 270, a quarter turn reaches 360, which must read back as exactly 0.
  o->localEuler = {0, 270, 0};
  bool done = false;
  world.tweenRotateBy(o, {0, 90, 0}, 0.2f).setEase(eng::Ease::Linear).onComplete([&] {
    done = true;
  });
  int frames = 0;
  // The cap of 100 frames keeps a tween that never completes from hanging the test.
  while (!done && frames < 100) {
    frame();
    ++frames;
  }
  EXPECT_TRUE(done);
  EXPECT_EQ(frames, 12);
  EXPECT_EQ(o->eulerAngles().y, 0.0f);
  for (int k = 0; k < 3; ++k) {
    world.tweenRotateBy(o, {0, 90, 0}, 0.2f).setEase(eng::Ease::Linear);
    // Twelve frames finish the turn and one is spare. Exact comparison at 90, 180 and 270 catches
    // rounding error that would build up from turn to turn.
    for (int i = 0; i < 13; ++i) frame();
    EXPECT_EQ(o->eulerAngles().y, 90.0f * static_cast<float>(k + 1));
  }
}

TEST_F(WorldTest, TweenDelayEaseLoopAndDiesWithTarget) {
  eng::Object* o = world.createObject("m");
  world.tweenMove(o, {10, 0, 0}, 0.5f).setDelay(0.5f);
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_EQ(o->position().x, 0.0f);
  // Fifteen frames are half of the 0.5 second move. Out-quad gives 1 - 0.5 * 0.5 = 0.75, so x is
  // near 7.5 where a linear move would be near 5.
  for (int i = 0; i < 15; ++i) frame();
  EXPECT_GT(o->position().x, 5.0f);  // out-quad is past half way at half time
  for (int i = 0; i < 20; ++i) frame();
  EXPECT_EQ(o->position(), Vec3(10, 0, 0));

  eng::Object* s = world.createObject("shine");
  auto loop = world.tweenRotate(s, {0, 0, 360}, 1).setEase(eng::Ease::Linear).setLoops(-1);
  // 150 frames are 2.5 seconds, two and a half turns, which leaves z near 180. One frame turns 6
  // degrees, so the tolerance of 1 is less than a single step.
  for (int i = 0; i < 150; ++i) frame();
  EXPECT_TRUE(loop.active());
  EXPECT_NEAR(s->localEuler.get().z, 180, 1);
  bool called = false;
  world.tweenScale(s, {0, 0, 0}, 1).onComplete([&] { called = true; });
  // Destroying the target ends both tweens; the scale tween's completion callback must not run
  // even after its one second has passed.
  world.destroy(s);
  for (int i = 0; i < 90; ++i) frame();
  EXPECT_FALSE(loop.active());
  EXPECT_FALSE(called);
}

TEST_F(WorldTest, RaysMeetTheNearestColliderOnTheMask) {
  // Spheres of radius 0.25 on the x axis are met 0.25 before their centre: near at 1.25, far at
  // 1.65 and other at 0.75.
  auto sphere = [&](Vec3 p, int layer) {
    eng::Object* o = world.createObject("s");
    o->localPosition = p;
    o->layer = layer;
    o->addComponent<eng::SphereCollider>()->radius = 0.25f;
    return o;
  };
  eng::Object* self = sphere({0, 0, 0}, 1);
  eng::Object* near = sphere({1.5f, 0, 0}, 1);
  eng::Object* far = sphere({1.9f, 0, 0}, 1);
  eng::Object* other = sphere({1.0f, 0, 0}, 2);
  world.awakeNew();
  auto hit = world.raycast({0, 0, 0}, {1, 0, 0}, 2, eng::layerBit(1));
  ASSERT_TRUE(hit);  // never the collider the ray starts in
  EXPECT_EQ(hit->object, near);
  EXPECT_NEAR(hit->distance, 1.25f, 1e-5);
  // A length of 1.2 stops just short of near's surface at 1.25.
  EXPECT_FALSE(world.raycast({0, 0, 0}, {1, 0, 0}, 1.2f, eng::layerBit(1)));
  near->setActive(false);
  EXPECT_EQ(world.raycast({0, 0, 0}, {1, 0, 0}, 2, eng::layerBit(1))->object, far);
  // With all layers allowed, the sphere on layer 2 is the closest.
  EXPECT_EQ(world.raycast({0, 0, 0}, {1, 0, 0}, 2, eng::kAllLayers)->object, other);
  near->setActive(true);  // shown again: met again
  EXPECT_EQ(world.raycast({0, 0, 0}, {1, 0, 0}, 2, eng::layerBit(1))->object, near);
  eng::Object* parent = world.createObject("parent");
  near->setParent(parent, true);
  parent->setActive(false);  // hidden through its parent
  EXPECT_EQ(world.raycast({0, 0, 0}, {1, 0, 0}, 2, eng::layerBit(1))->object, far);
  world.destroy(far);  // destroyed: never met, even before it is freed
  EXPECT_FALSE(world.raycast({0, 0, 0}, {1, 0, 0}, 2, eng::layerBit(1)));
  (void)self;
}

TEST_F(WorldTest, BoxFollowsItsObjectsTurnAndCameraMapsBothWays) {
  eng::Object* b = world.createObject("box");
  b->localPosition = {3, 0, 0};
  b->localEuler = {0, 90, 0};
  auto* box = b->addComponent<eng::BoxCollider>();
  box->size = {4, 1, 0.5f};  // long along local x: after the turn it is long along world z
  world.awakeNew();
  // The turned box spans x 2.75 to 3.25 and z -2 to 2, so a ray at z 1.5 hits it. Unturned it
  // would span x 1 to 5, and the ray at x 4.5 below would hit instead of missing.
  EXPECT_TRUE(world.raycast({3, 5, 1.5f}, {0, -1, 0}, 10, eng::kAllLayers));
  EXPECT_FALSE(world.raycast({4.5f, 5, 0}, {0, -1, 0}, 10, eng::kAllLayers));

  eng::Object* cam = world.createObject("cam");
  cam->tag = "MainCamera";
  cam->localPosition = {0, 100, 0};
  cam->addComponent<eng::Camera>()->orthographicSize = 18.17f;
  // The camera was added after the first awakeNew(), so a second call wakes it.
  world.awakeNew();
  Vec3 p{-8.4f, 0, 8.4f};
  Vec3 s = world.mainCamera()->worldToScreenPoint(p);
  // The view is straight down and orthographic, so going to the screen and back must return the
  // same x and z; height is lost on the way and is not compared.
  eng::Ray r = world.mainCamera()->screenPointToRay({s.x, s.y});
  EXPECT_NEAR(r.origin.x, p.x, 1e-4);
  EXPECT_NEAR(r.origin.z, p.z, 1e-4);
  EXPECT_EQ(r.direction, Vec3(0, -1, 0));
}

TEST_F(WorldTest, SceneLoadKeepsObjectsMarkedToSurvive) {
  std::vector<int> built;
  world.setSceneBuilder(
      [&](eng::World& w, int index) {
        built.push_back(index);
        w.createObject("scene" + std::to_string(index));
      },
      3);
  world.loadScene(1);
  frame();
  eng::Object* keep = world.createObject("keep");
  keep->dontDestroyOnLoad = true;
  eng::Ref<eng::Object> s1(world.find("scene1"));
  world.loadScene(2);
  EXPECT_TRUE(s1);  // the load happens at the start of the next frame
  frame();
  EXPECT_FALSE(s1);
  EXPECT_NE(world.find("keep"), nullptr);
  EXPECT_NE(world.find("scene2"), nullptr);
  EXPECT_EQ(world.sceneIndex(), 2);
  // Each load ran the builder once, in the order requested.
  EXPECT_EQ(built, (std::vector<int>{1, 2}));
}

}  // namespace

// A long session keeps only the recent debug lines; the echo still sees every one of them.
TEST_F(WorldTest, DebugLogKeepsTheRecentLinesAndEchoesEveryLine) {
  std::vector<std::string> echoed;
  world.setLogEcho([&](const std::string& line) { echoed.push_back(line); });
  // Writes several times the kept amount and ends 7 past a multiple of it, so the checks do not
  // depend on stopping at a round count.
  const std::size_t written = 5 * eng::World::kLogKept + 7;
  for (std::size_t i = 0; i < written; ++i) {
    world.log("line " + std::to_string(i));
    // The kept lines may grow past kLogKept but must stay below twice that number, which leaves
    // room to drop old lines in batches.
    ASSERT_LT(world.logLines().size(), 2 * eng::World::kLogKept);
  }
  // The count covers every line written, including those no longer kept.
  EXPECT_EQ(world.logCount(), written);
  ASSERT_EQ(echoed.size(), written);
  EXPECT_EQ(echoed.front(), "line 0");
  const auto& kept = world.logLines();
  ASSERT_GE(kept.size(), eng::World::kLogKept);
  // The kept lines are the last ones written, in order.
  for (std::size_t k = 0; k < kept.size(); ++k)
    EXPECT_EQ(kept[k], "line " + std::to_string(written - kept.size() + k));
}
