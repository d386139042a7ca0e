// The world: scene objects, the fixed-order frame loop, scheduling, routines, tweens, rays,
// scenes by build number, resources, the debug log and the services.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/input.h"
#include "engine/object.h"
#include "engine/physics.h"
#include "engine/ray_grid.h"
#include "engine/render.h"
#include "engine/routine.h"
#include "engine/services/services.h"
#include "engine/ui.h"

namespace eng {

enum class Ease { Linear, OutQuad };

// A handle to a running tween; harmless to use after the tween has ended.
class Tween {
 public:
  Tween() = default;
  Tween& setEase(Ease e);
  Tween& setDelay(float seconds);
  Tween& setLoops(int loops);  // -1: endless; each loop restarts from the start value
  // The tween also moves while the world is paused (an interface control shown over a pause),
  // paced by the paused steps' durations.
  Tween& setWhilePaused(bool on = true);
  Tween& onComplete(std::function<void()> fn);
  void kill();
  bool active() const;

 private:
  friend class World;
  struct State;
  explicit Tween(std::shared_ptr<State> s) : state_(std::move(s)) {}
  std::weak_ptr<State> state_;
};

// Resources by name: materials and sprites the scenes load at run time.
struct Resources {
  std::map<std::string, MaterialPtr> materials;
  std::map<std::string, SpritePtr> sprites;
  MaterialPtr material(const std::string& name) const {
    auto it = materials.find(name);
    return it == materials.end() ? nullptr : it->second;
  }
  SpritePtr sprite(const std::string& name) const {
    auto it = sprites.find(name);
    return it == sprites.end() ? nullptr : it->second;
  }
};

// A template object: building it yields a fresh object tree; `euler` is its own rotation.
struct Prefab {
  std::string name;
  Vec3 euler{};
  std::function<Object*(World&)> build;
};

// One frame, in this fixed order:
//  1. a pending scene load runs (objects not kept across loads are removed, the builder makes
//     the new scene, then awake runs on every new component);
//  2. services advance (the advert service's start-up and banner);
//  3. start runs for every shown component that has not started yet;
//  4. a press of the pointer this frame reaches onPressed of the nearest collider's object;
//  5. update runs for every shown, enabled component;
//  6. scheduled calls that are due run, then routines whose wait is over resume, then tweens
//     advance and completed tweens call back;
//  7. lateUpdate runs for every shown, enabled component;
//  8. destroyed objects are freed.
// Anything scheduled, started or created during a frame first runs in a later frame.
class World {
 public:
  explicit World(Services services);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // --- frame loop
  void step(double dt);
  double time() const { return time_; }
  float deltaTime() const { return static_cast<float>(dt_); }
  std::int64_t frame() const { return frame_; }
  FrameInput& input() { return input_; }
  const FrameInput& input() const { return input_; }
  // While paused a step runs only pausedUpdate (and the tweens set to move while paused): no
  // time passes, no frame is counted, nothing scheduled, routed or otherwise tweened moves. A
  // scene load clears it.
  void setPaused(bool on) { paused_ = on; }
  bool paused() const { return paused_; }
  // The game asks its host to end (a quit button); the window closes, saving as on any quit.
  void requestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  // Nobody looks at this world's picture (a bot's game): components may skip upkeep whose
  // only reader is the picture. Rules, timing and random draws must not depend on it.
  void setUnseen(bool on) { unseen_ = on; }
  bool unseen() const { return unseen_; }
  // The host took the request without ending (a page, which has no process to end).
  void clearQuitRequest() { quitRequested_ = false; }

  // --- scenes
  using SceneBuilder = std::function<void(World&, int sceneIndex)>;
  void setSceneBuilder(SceneBuilder builder, int sceneCount);
  void loadScene(int index);  // takes effect at the start of the next frame
  int sceneIndex() const { return sceneIndex_; }
  int sceneCount() const { return sceneCount_; }
  bool sceneLoadPending() const { return pendingScene_.has_value(); }

  // --- objects
  Object* createObject(const std::string& name, Object* parent = nullptr);
  Object* instantiate(const Prefab& prefab, Vec3 position, Vec3 euler, Object* parent = nullptr);
  Object* instantiate(const Prefab& prefab, Vec3 position) {
    return instantiate(prefab, position, prefab.euler);
  }
  void destroy(Object* o, float delay = 0);
  const std::vector<std::unique_ptr<Object>>& objects() const { return objects_; }
  Object* find(const std::string& name) const;
  std::vector<Object*> findWithTag(const std::string& tag) const;
  template <class T>
  T* findComponent() const {
    for (auto& o : objects_)
      if (!o->destroyed())
        if (auto* c = o->getComponent<T>()) return c;
    return nullptr;
  }
  // Runs awake on components added since the last call (the scene builder and instantiate do
  // this themselves; call it after adding components to an object by hand at run time).
  void awakeNew();

  // --- physics
  // The nearest collider on the mask within maxDistance, leaving out the colliders the ray
  // starts in and those of hidden objects.
  std::optional<RayHit> raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                LayerMask mask) const;
  std::optional<RayHit> raycast(const Ray& r, float maxDistance, LayerMask mask) const {
    return raycast(r.origin, r.direction, maxDistance, mask);
  }
  // The same ray from an object's position along its forward direction, remembered in memo:
  // while nothing was shown, hidden, moved, turned, made or removed in the cells the ray looks
  // in, and the object itself stayed put, the answer comes from the memo without a ray.
  std::optional<RayHit> raycastFrom(const Object& from, float maxDistance, LayerMask mask,
                                    RayMemo& memo) const;
  std::int64_t raycastCount() const { return raycasts_; }
  // Layers whose colliders receive the player's presses (onPressed); all unless a scene says
  // otherwise.
  LayerMask pressMask = kAllLayers;

  // --- camera
  Camera* mainCamera() const;  // the first shown camera on an object tagged "MainCamera"

  // --- tweens
  Tween tweenMove(Object* o, Vec3 to, float duration);         // world position
  Tween tweenLocalMove(Object* o, Vec3 to, float duration);    // local position
  Tween tweenRotate(Object* o, Vec3 eulerTo, float duration);  // Euler angles, taken as written
  Tween tweenRotateBy(Object* o, Vec3 eulerDelta, float duration);  // adds to the angles
  Tween tweenScale(Object* o, Vec3 to, float duration);
  Tween tweenColor(Object* owner, MaterialPtr material, Color to, float duration);
  Tween tweenFloat(Object* owner, std::function<float()> get, std::function<void(float)> set,
                   float to, float duration);
  void killTweens(Object* o);
  bool isTweening(const Object* o) const;  // a live tween targets the object
  int activeTweenCount() const;

  // --- scheduling (used by Component)
  void schedule(Component* owner, const std::string& name, float delay, float repeat,
                std::function<void()> fn);
  void cancelScheduled(Component* owner, const std::string& name);
  bool isScheduled(const Component* owner, const std::string& name) const;
  void startRoutine(Component* owner, Routine r);
  bool anyScheduled(const std::string& name) const;

  // --- resources, log, services
  Resources& resources() { return resources_; }
  const Resources& resources() const { return resources_; }
  // The debug log. The world keeps only the recent lines, so a long session does not grow
  // without bound: logLines() holds at least the last kLogKept lines (all of them while fewer
  // were written), oldest first. The echo sees every line as it is written; whoever needs the
  // whole log of a run (the scenario runner) collects it there.
  static constexpr std::size_t kLogKept = 1000;
  void log(const std::string& line);
  const std::vector<std::string>& logLines() const { return log_; }
  std::size_t logCount() const { return logCount_; }  // lines written since the world began
  void setLogEcho(std::function<void(const std::string&)> echo) { logEcho_ = std::move(echo); }
  // Every service is present: one the world was not handed is a stand-in that does nothing.
  const Services& services() const { return services_; }

  // Called by Object/Component bookkeeping.
  void registerCollider(Collider* c);
  void unregisterCollider(Collider* c);
  void noteNewComponent(Component* c);
  void noteFrameHooksChanged(Component* c);
  // The object's transform changed: its colliders and those below it are placed again in the
  // ray grid before the next ray.
  void noteMoved(Object* o);
  // The object was shown, hidden, re-parented or destroyed: the per-frame lists take it in or
  // leave it out at once, the ray grid before the next ray.
  void noteShownChange(Object* o);
  // The object's life ended; `waiting` when one of its components had not woken or started.
  void noteDestroyed(Object* o, bool waiting) {
    destroyed_.push_back(o);
    pruneWaiting_ = pruneWaiting_ || waiting;
  }
  std::uint64_t nextObjectOrder() { return ++objectOrder_; }

 private:
  struct Scheduled {
    Ref<Component> owner;
    std::string name;
    double due;
    double repeat;
    std::int64_t frameScheduled;
    std::uint64_t order;
    std::function<void()> fn;
  };
  struct RoutineEntry {
    Ref<Component> owner;
    coro::coroutine_handle<Routine::promise_type> handle;
    double resumeAt;
    std::int64_t frameSuspended;
  };

  void runSceneLoad();
  void stepPaused(double dt);
  std::vector<Component*> componentSnapshot() const;  // every component that takes callbacks
  void runStarts();
  void runFrameList(bool late);
  void flushGrid() const {
    if (!gridQueue_.empty()) refreshQueued();
  }
  void refreshQueued() const;
  void refreshGrid(Object* o, bool shown) const;
  void refreshLists(Object* o, bool shown);
  void syncComponent(Component* c, bool shown);
  void dispatchPress();
  void runScheduled();
  void runRoutines();
  void runTweens(double dt, bool pausedStep);
  void freeDestroyed();
  Tween addTween(Object* target, float duration, std::function<void()> capture,
                 std::function<void(float)> apply, std::function<void()> finish);
  void resumeRoutine(RoutineEntry& e);

  NullServices nulls_;  // the stand-ins for services the world was not handed
  Services services_;   // never null: absent ones point into nulls_
  std::vector<std::unique_ptr<Object>> objects_;
  // Added and not yet woken; freeing the destroyed ones lets go of those among them.
  std::vector<Component*> newComponents_;
  std::vector<Component*> unstarted_;  // woken, waiting for their first shown frame
  int shownUnstarted_ = 0;             // how many of them are alive and shown
  // Shown, live components with per-frame work, in the order the frame calls them (object
  // creation order, then the object's component order).
  std::vector<Component*> frameList_;
  bool frameListChanged_ = false;
  std::uint64_t objectOrder_ = 0;
  std::vector<Object*> destroyed_;  // objects destroyed and not yet freed
  // A component waiting to wake or to start was destroyed: the waiting lists hold it.
  bool pruneWaiting_ = false;
  std::vector<Scheduled> scheduled_;
  std::vector<RoutineEntry> routines_;
  std::vector<std::shared_ptr<Tween::State>> tweens_;
  std::uint64_t scheduleOrder_ = 0;
  double time_ = 0;
  bool paused_ = false;
  bool quitRequested_ = false;
  bool unseen_ = false;
  double dt_ = 0;
  std::int64_t frame_ = 0;
  std::int64_t steps_ = 0;  // every step, paused ones too
  FrameInput input_;
  SceneBuilder builder_;
  int sceneCount_ = 0;
  int sceneIndex_ = -1;
  std::optional<int> pendingScene_;
  Resources resources_;
  std::vector<std::string> log_;  // the recent lines: trimmed to kLogKept at 2 x kLogKept
  std::size_t logCount_ = 0;
  std::function<void(const std::string&)> logEcho_;
  mutable std::int64_t raycasts_ = 0;
  mutable RayGrid grid_;
  mutable std::vector<Object*> gridQueue_;  // moved or shown since the grid's last refresh
};

// Tolerance for comparing accumulated frame time with a due time: delays arrive as 32-bit
// floats (0.2f is a hair above 0.2), far finer than any frame.
constexpr double kTimeEpsilon = 1e-6;

}  // namespace eng
