// The frame loop and everything it drives: scenes, starts, presses, schedules, routines, tweens.
#include "engine/world.h"

#include <algorithm>
#include <cmath>

namespace eng {

// ---------------------------------------------------------------- tweens

struct Tween::State {
  Ref<Object> target;
  float duration = 0;
  float delay = 0;
  int loops = 1;
  Ease ease = Ease::OutQuad;
  double elapsed = 0;
  bool begun = false;
  bool dead = false;
  std::int64_t frameCreated = 0;
  bool whilePaused = false;          // also advances while the world is paused
  std::int64_t stepCreated = 0;      // the world's step (paused ones counted) that made it
  std::function<void()> capture;     // reads the start value when the tween begins
  std::function<void(float)> apply;  // sets the value for eased progress 0..1
  std::function<void()> finish;      // sets exactly the end value
  std::function<void()> completed;   // the caller's completion callback

  // Every way a tween ends comes here, so the target's count of live tweens stays true.
  void end() {
    if (dead) return;
    dead = true;
    if (Object* o = target.get()) --o->liveTweens_;
  }
};

Tween& Tween::setEase(Ease e) {
  if (auto s = state_.lock()) s->ease = e;
  return *this;
}
Tween& Tween::setDelay(float seconds) {
  if (auto s = state_.lock()) s->delay = seconds;
  return *this;
}
Tween& Tween::setLoops(int loops) {
  if (auto s = state_.lock()) s->loops = loops;
  return *this;
}
Tween& Tween::setWhilePaused(bool on) {
  if (auto s = state_.lock()) s->whilePaused = on;
  return *this;
}
Tween& Tween::onComplete(std::function<void()> fn) {
  if (auto s = state_.lock()) s->completed = std::move(fn);
  return *this;
}
void Tween::kill() {
  if (auto s = state_.lock()) s->end();
}
bool Tween::active() const {
  auto s = state_.lock();
  return s && !s->dead;
}

static float applyEase(Ease e, float t) {
  if (e == Ease::Linear) return t;
  return t * (2 - t);  // out-quad
}

// ---------------------------------------------------------------- world

World::World(Services services) : services_(withNulls(services, nulls_)) {}

World::~World() {
  for (auto& r : routines_)
    if (r.handle) r.handle.destroy();
  routines_.clear();
  // Every object ends at once: the frame lists and the ray grid are not kept up on the way,
  // since nothing runs or casts a ray again.
  for (auto& o : objects_) o->endLives();
  frameList_.clear();
  destroyed_.clear();
  gridQueue_.clear();
  grid_.clear();
  objects_.clear();
}

void World::setSceneBuilder(SceneBuilder builder, int sceneCount) {
  builder_ = std::move(builder);
  sceneCount_ = sceneCount;
}

void World::loadScene(int index) {
  pendingScene_ = index;
}

void World::step(double dt) {
  ++steps_;
  if (paused_) {
    stepPaused(dt);
    return;
  }
  dt_ = dt;
  time_ += dt;
  ++frame_;
  if (pendingScene_) runSceneLoad();
  services_.ads->update(static_cast<float>(dt));
  runStarts();
  dispatchPress();
  runFrameList(false);
  runScheduled();
  runRoutines();
  runTweens(dt_, false);
  runFrameList(true);
  freeDestroyed();
}

std::vector<Component*> World::componentSnapshot() const {
  std::vector<Component*> snapshot;
  snapshot.reserve(objects_.size() * 2);
  for (auto& o : objects_)
    if (!o->destroyed())
      for (auto& c : o->components_)
        if (!c->dataOnly_) snapshot.push_back(c.get());
  return snapshot;
}

void World::stepPaused(double dt) {
  for (Component* c : componentSnapshot())
    if (c->alive() && c->started_ && c->enabled && c->object().activeInHierarchy())
      c->pausedUpdate();
  if (std::any_of(tweens_.begin(), tweens_.end(), [](const auto& t) { return t->whilePaused; }))
    runTweens(dt, true);
  freeDestroyed();
}

void World::runFrameList(bool late) {
  // The list holds the shown, live components in call order and changes at once when one is
  // shown, hidden, made or destroyed. After a change the walk goes on after the last one
  // called, so a component shown during the pass runs when it comes later in the order and a
  // component hidden or destroyed before its turn does not. Objects are freed only at the end
  // of a frame, so the pointers stay valid through it.
  frameListChanged_ = false;
  std::size_t i = 0;
  std::uint64_t lastKey = 0;
  for (;;) {
    if (frameListChanged_) {
      frameListChanged_ = false;
      i = static_cast<std::size_t>(
          std::upper_bound(frameList_.begin(), frameList_.end(), lastKey,
                           [](std::uint64_t k, const Component* c) { return k < c->frameKey_; }) -
          frameList_.begin());
    }
    if (i >= frameList_.size()) break;
    Component* c = frameList_[i++];
    lastKey = c->frameKey_;
    if (!c->started_ || !c->enabled) continue;
    if (late) {
      if (c->hasLateUpdate_) c->lateUpdate();
    } else if (c->hasUpdate_) {
      c->update();
    }
  }
}

void World::noteNewComponent(Component* c) {
  Object& o = c->object();
  c->frameKey_ = (o.order_ << 12) | (o.components_.size() - 1);
  newComponents_.push_back(c);
  syncComponent(c, o.activeInHierarchy());
}

void World::noteFrameHooksChanged(Component* c) {
  syncComponent(c, c->object().activeInHierarchy());
}

void World::syncComponent(Component* c, bool shown) {
  const bool live = shown && c->alive();
  const bool listed = live && !c->dataOnly_ && (c->hasUpdate_ || c->hasLateUpdate_);
  if (listed != c->listed_) {
    c->listed_ = listed;
    auto at =
        std::lower_bound(frameList_.begin(), frameList_.end(), c->frameKey_,
                         [](const Component* a, std::uint64_t k) { return a->frameKey_ < k; });
    if (listed)
      frameList_.insert(at, c);
    else
      frameList_.erase(at);
    frameListChanged_ = true;
  }
  const bool waiting = live && c->awoken_ && !c->started_ && !c->dataOnly_;
  if (waiting != c->countedUnstarted_) {
    c->countedUnstarted_ = waiting;
    shownUnstarted_ += waiting ? 1 : -1;
  }
}

void World::refreshLists(Object* o, bool shown) {
  for (auto& c : o->components_) syncComponent(c.get(), shown);
  for (Object* ch : o->children_) refreshLists(ch, shown && ch->active_ && !ch->destroyed());
}

void World::noteShownChange(Object* o) {
  refreshLists(o, o->activeInHierarchy());
  noteMoved(o);
}

void World::noteMoved(Object* o) {
  if (o->gridDirty_) return;
  o->gridDirty_ = true;
  gridQueue_.push_back(o);
}

void World::refreshQueued() const {
  // A queued object may lie below another queued one; its flag is cleared by the first walk.
  for (std::size_t i = 0; i < gridQueue_.size(); ++i)
    if (Object* o = gridQueue_[i]; o->gridDirty_) refreshGrid(o, o->activeInHierarchy());
  gridQueue_.clear();
}

void World::refreshGrid(Object* o, bool shown) const {
  o->gridDirty_ = false;
  o->worldStamp_ = grid_.tick();
  if (o->colliders_ > 0)
    for (auto& c : o->components_)
      if (c->isCollider_) grid_.refresh(static_cast<Collider*>(c.get()), shown);
  for (Object* ch : o->children_) refreshGrid(ch, shown && ch->active_ && !ch->destroyed());
}

void World::runSceneLoad() {
  int index = *pendingScene_;
  pendingScene_.reset();
  paused_ = false;
  for (auto& o : objects_) {
    if (o->destroyed()) continue;
    // An object survives when it or its root is kept across loads.
    const Object* root = o.get();
    while (root->parent()) root = root->parent();
    if (!root->dontDestroyOnLoad) o->markDestroyed();
  }
  freeDestroyed();
  sceneIndex_ = index;
  if (builder_) builder_(*this, index);
  awakeNew();
}

void World::awakeNew() {
  // awake may add further components; they are woken in the same pass.
  for (std::size_t i = 0; i < newComponents_.size(); ++i) {
    Component* c = newComponents_[i];
    if (c->alive() && !c->awoken_) {
      c->awoken_ = true;
      if (c->dataOnly_) {
        c->started_ = true;
      } else {
        unstarted_.push_back(c);
        syncComponent(c, c->object().activeInHierarchy());
      }
      c->awake();
    }
  }
  newComponents_.clear();
}

void World::runStarts() {
  // With none of the waiting components shown, the pass would start nothing and keep the
  // waiting list as it is: hidden ones (the board's spare matches) cost nothing per frame.
  if (shownUnstarted_ == 0) return;
  // Components woken during these starts wait for the next frame.
  std::vector<Component*> pending;
  pending.swap(unstarted_);
  std::vector<Component*> later;
  for (Component* c : pending) {
    if (!c->alive() || c->started_) continue;
    if (!c->object().activeInHierarchy()) {
      later.push_back(c);
      continue;
    }
    c->started_ = true;
    syncComponent(c, true);
    c->start();
  }
  unstarted_.insert(unstarted_.end(), later.begin(), later.end());
}

void World::dispatchPress() {
  if (!input_.pressed) return;
  Camera* cam = mainCamera();
  if (!cam) return;
  Ray ray = cam->screenPointToRay(input_.pointer);
  auto hit = raycast(ray, 1e6f, pressMask);
  if (!hit) return;
  std::vector<Ref<Component>> targets;
  for (auto& c : hit->object->components_) targets.emplace_back(c.get());
  for (auto& r : targets)
    if (Component* c = r.get(); c && c->enabled && c->started_) c->onPressed();
}

Object* World::createObject(const std::string& name, Object* parent) {
  objects_.push_back(std::make_unique<Object>(*this, name));
  Object* o = objects_.back().get();
  noteMoved(o);
  if (parent) o->setParent(parent, false);
  return o;
}

Object* World::instantiate(const Prefab& prefab, Vec3 position, Vec3 euler, Object* parent) {
  Object* o = prefab.build(*this);
  if (parent) o->setParent(parent, false);
  o->setPosition(position);
  o->setEulerAngles(euler);
  awakeNew();
  return o;
}

void World::destroy(Object* o, float delay) {
  if (!o || o->destroyed()) return;
  if (delay > 0) {
    Ref<Object> ref(o);
    // A delayed destroy is owned by the world itself, not by the object.
    scheduled_.push_back({Ref<Component>(), "", time_ + delay, 0, frame_, scheduleOrder_++, [ref] {
                            if (Object* t = ref.get()) t->markDestroyed();
                          }});
    return;
  }
  o->markDestroyed();
}

Object* World::find(const std::string& name) const {
  for (auto& o : objects_)
    if (!o->destroyed() && o->name == name) return o.get();
  return nullptr;
}

std::vector<Object*> World::findWithTag(const std::string& tag) const {
  std::vector<Object*> out;
  for (auto& o : objects_)
    if (!o->destroyed() && o->activeInHierarchy() && o->tag == tag) out.push_back(o.get());
  return out;
}

void World::freeDestroyed() {
  if (destroyed_.empty()) return;
  // The grid lets go of the destroyed colliders before their objects go.
  flushGrid();
  for (Object* o : destroyed_) {
    if (Object* p = o->parent()) {
      auto& ch = p->children_;
      ch.erase(std::remove(ch.begin(), ch.end(), o), ch.end());
    }
  }
  // Routines of dead owners are dropped before their frames go away.
  for (auto& r : routines_)
    if (r.handle && !r.owner) {
      r.handle.destroy();
      r.handle = {};
    }
  std::erase_if(routines_, [](const RoutineEntry& r) { return !r.handle; });
  if (pruneWaiting_) {
    pruneWaiting_ = false;
    std::erase_if(unstarted_, [](Component* c) { return !c->alive(); });
    std::erase_if(newComponents_, [](Component* c) { return !c->alive(); });
  }
  // The objects are kept in creation order, which their order numbers follow, so each
  // destroyed one is found without reading the others; they are freed in that order.
  std::vector<std::size_t> at;
  at.reserve(destroyed_.size());
  for (Object* o : destroyed_) {
    auto it = std::lower_bound(
        objects_.begin(), objects_.end(), o->order_,
        [](const std::unique_ptr<Object>& a, std::uint64_t k) { return a->order_ < k; });
    if (it != objects_.end() && it->get() == o)
      at.push_back(static_cast<std::size_t>(it - objects_.begin()));
  }
  destroyed_.clear();
  if (at.empty()) return;
  std::sort(at.begin(), at.end());
  at.erase(std::unique(at.begin(), at.end()), at.end());
  std::size_t kept = at.front(), next = 0;
  for (std::size_t i = at.front(); i < objects_.size(); ++i) {
    if (next < at.size() && at[next] == i) {
      objects_[i].reset();
      ++next;
      continue;
    }
    objects_[kept++] = std::move(objects_[i]);
  }
  objects_.resize(kept);
}

// ---------------------------------------------------------------- physics

void World::registerCollider(Collider* c) {
  grid_.add(c, c->object().layer);
  noteMoved(&c->object());
}
void World::unregisterCollider(Collider* c) {
  grid_.remove(c);
}

std::optional<RayHit> World::raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                     LayerMask mask) const {
  ++raycasts_;
  // Rays meet only the colliders of shown objects (the board's spare and retired matches stay
  // out), through the cells they cross.
  flushGrid();
  return grid_.raycast(origin, direction.normalized(), maxDistance, mask, nullptr);
}

std::optional<RayHit> World::raycastFrom(const Object& from, float maxDistance, LayerMask mask,
                                         RayMemo& memo) const {
  flushGrid();
  // A new object at a freed one's address has a newer stamp than any memo.
  if (memo.from == &from && memo.maxDistance == maxDistance && memo.mask == mask &&
      from.worldStamp_ <= memo.stamp && grid_.unchanged(memo))
    return memo.hit;
  ++raycasts_;
  ++memo.casts;
  memo.from = &from;
  memo.maxDistance = maxDistance;
  memo.mask = mask;
  memo.hit = grid_.raycast(from.position(), from.forward().normalized(), maxDistance, mask, &memo);
  return memo.hit;
}

Camera* World::mainCamera() const {
  for (auto& o : objects_)
    if (!o->destroyed() && o->tag == "MainCamera" && o->activeInHierarchy())
      if (auto* c = o->getComponent<Camera>()) return c;
  return nullptr;
}

// ---------------------------------------------------------------- scheduling

void World::schedule(Component* owner, const std::string& name, float delay, float repeat,
                     std::function<void()> fn) {
  scheduled_.push_back({Ref<Component>(owner), name, time_ + delay, repeat, frame_,
                        scheduleOrder_++, std::move(fn)});
}

void World::cancelScheduled(Component* owner, const std::string& name) {
  std::erase_if(scheduled_, [&](const Scheduled& s) {
    return s.owner.get() == owner && (name.empty() || s.name == name);
  });
}

bool World::isScheduled(const Component* owner, const std::string& name) const {
  for (auto& s : scheduled_)
    if (s.owner.get() == owner && s.name == name) return true;
  return false;
}

bool World::anyScheduled(const std::string& name) const {
  for (auto& s : scheduled_)
    if (s.name == name && s.owner) return true;
  return false;
}

void World::runScheduled() {
  // Calls run in due order; a call scheduled during this pass waits for a later frame.
  for (;;) {
    std::size_t pick = scheduled_.size();
    for (std::size_t i = 0; i < scheduled_.size(); ++i) {
      auto& s = scheduled_[i];
      if (s.frameScheduled >= frame_ || s.due > time_ + kTimeEpsilon) continue;
      if (pick == scheduled_.size() || s.due < scheduled_[pick].due ||
          (s.due == scheduled_[pick].due && s.order < scheduled_[pick].order))
        pick = i;
    }
    if (pick == scheduled_.size()) break;
    Scheduled s = std::move(scheduled_[pick]);
    scheduled_.erase(scheduled_.begin() + static_cast<std::ptrdiff_t>(pick));
    bool worldOwned = s.name.empty() && !s.owner.get();
    Component* owner = s.owner.get();
    if (!owner && !worldOwned) continue;  // its owner is gone
    if (s.repeat > 0 && owner) {
      scheduled_.push_back(
          {s.owner, s.name, s.due + s.repeat, s.repeat, frame_, scheduleOrder_++, s.fn});
    }
    s.fn();
  }
  std::erase_if(scheduled_, [](const Scheduled& s) { return !s.owner && !s.name.empty(); });
}

void World::startRoutine(Component* owner, Routine r) {
  auto h = r.release();
  if (!h) return;
  RoutineEntry e{Ref<Component>(owner), h, 0, frame_};
  resumeRoutine(e);
  if (e.handle) routines_.push_back(e);
}

void World::resumeRoutine(RoutineEntry& e) {
  e.handle.promise().wait = {};
  e.handle.resume();
  if (e.handle.done()) {
    e.handle.destroy();
    e.handle = {};
    return;
  }
  auto w = e.handle.promise().wait;
  e.frameSuspended = frame_;
  e.resumeAt = w.kind == RoutineWait::Kind::Seconds ? time_ + w.seconds : time_;
}

void World::runRoutines() {
  // Resuming may start new routines; they were run up to their first wait already and wait
  // for a later frame.
  std::size_t count = routines_.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (!routines_[i].handle) continue;
    if (!routines_[i].owner) {
      routines_[i].handle.destroy();
      routines_[i].handle = {};
      continue;
    }
    if (routines_[i].frameSuspended >= frame_) continue;
    if (routines_[i].resumeAt > time_ + kTimeEpsilon) continue;
    RoutineEntry e = routines_[i];
    routines_[i].handle = {};
    resumeRoutine(e);
    routines_[i] = e;
  }
  std::erase_if(routines_, [](const RoutineEntry& r) { return !r.handle; });
}

// ---------------------------------------------------------------- tweens

Tween World::addTween(Object* target, float duration, std::function<void()> capture,
                      std::function<void(float)> apply, std::function<void()> finish) {
  auto s = std::make_shared<Tween::State>();
  s->target = Ref<Object>(target);
  s->duration = duration;
  s->frameCreated = frame_;
  s->stepCreated = steps_;
  s->capture = std::move(capture);
  s->apply = std::move(apply);
  s->finish = std::move(finish);
  if (target) ++target->liveTweens_;
  tweens_.push_back(s);
  return Tween(s);
}

void World::runTweens(double dt, bool pausedStep) {
  std::size_t count = tweens_.size();
  for (std::size_t i = 0; i < count; ++i) {
    auto s = tweens_[i];
    if (s->dead) continue;
    if (!s->target) {  // the target is gone: the tween dies with it, without a callback
      s->end();
      continue;
    }
    if (pausedStep ? !s->whilePaused || s->stepCreated >= steps_ : s->frameCreated >= frame_)
      continue;
    s->elapsed += dt;
    if (s->elapsed + kTimeEpsilon < s->delay) continue;
    if (!s->begun) {
      s->begun = true;
      s->capture();
    }
    double t = s->duration > 0 ? (s->elapsed - s->delay) / s->duration : 1.0;
    if (s->elapsed - s->delay + kTimeEpsilon < s->duration) {
      s->apply(applyEase(s->ease, static_cast<float>(std::max(0.0, t))));
      continue;
    }
    if (s->loops < 0 || s->loops > 1) {
      // Restart from the start value; the overshoot carries into the next loop.
      if (s->loops > 1) --s->loops;
      double over = s->elapsed - s->delay - s->duration;
      s->apply(0);
      s->elapsed = s->delay + std::fmod(std::max(0.0, over), std::max(1e-6, double(s->duration)));
      if (s->elapsed > s->delay) {
        double t2 = (s->elapsed - s->delay) / s->duration;
        s->apply(applyEase(s->ease, static_cast<float>(t2)));
      }
      continue;
    }
    s->finish();
    s->end();
    if (s->completed) {
      auto cb = std::move(s->completed);
      cb();
    }
  }
  std::erase_if(tweens_, [](const std::shared_ptr<Tween::State>& s) { return s->dead; });
}

Tween World::tweenMove(Object* o, Vec3 to, float duration) {
  auto from = std::make_shared<Vec3>();
  Ref<Object> r(o);
  return addTween(
      o, duration, [r, from] { *from = r->position(); },
      [r, from, to](float t) { r->setPosition(lerp(*from, to, t)); },
      [r, to] { r->setPosition(to); });
}

Tween World::tweenLocalMove(Object* o, Vec3 to, float duration) {
  auto from = std::make_shared<Vec3>();
  Ref<Object> r(o);
  return addTween(
      o, duration, [r, from] { *from = r->localPosition; },
      [r, from, to](float t) { r->localPosition = lerp(*from, to, t); },
      [r, to] { r->localPosition = to; });
}

Tween World::tweenRotate(Object* o, Vec3 eulerTo, float duration) {
  auto from = std::make_shared<Vec3>();
  Ref<Object> r(o);
  return addTween(
      o, duration, [r, from] { *from = r->localEuler; },
      [r, from, eulerTo](float t) { r->localEuler = lerp(*from, eulerTo, t); },
      [r, eulerTo] { r->localEuler = eulerTo; });
}

Tween World::tweenRotateBy(Object* o, Vec3 delta, float duration) {
  auto from = std::make_shared<Vec3>();
  Ref<Object> r(o);
  return addTween(
      o, duration, [r, from] { *from = r->localEuler; },
      [r, from, delta](float t) { r->localEuler = *from + delta * t; },
      // Lands exactly on the sum, brought into [0, 360), so quarter turns compare equal.
      [r, from, delta] { r->localEuler = normalizeEuler(*from + delta); });
}

Tween World::tweenScale(Object* o, Vec3 to, float duration) {
  auto from = std::make_shared<Vec3>();
  Ref<Object> r(o);
  return addTween(
      o, duration, [r, from] { *from = r->localScale; },
      [r, from, to](float t) { r->localScale = lerp(*from, to, t); },
      [r, to] { r->localScale = to; });
}

Tween World::tweenColor(Object* owner, MaterialPtr m, Color to, float duration) {
  auto from = std::make_shared<Color>();
  return addTween(
      owner, duration, [m, from] { *from = m->color; },
      [m, from, to](float t) { m->color = lerp(*from, to, t); }, [m, to] { m->color = to; });
}

Tween World::tweenFloat(Object* owner, std::function<float()> get, std::function<void(float)> set,
                        float to, float duration) {
  auto from = std::make_shared<float>();
  return addTween(
      owner, duration, [get, from] { *from = get(); },
      [set, from, to](float t) { set(lerp(*from, to, t)); }, [set, to] { set(to); });
}

void World::killTweens(Object* o) {
  for (auto& s : tweens_)
    if (s->target.get() == o) s->end();
}

bool World::isTweening(const Object* o) const {
  // A live object counts the live tweens aimed at it; a tween without a target matches none.
  if (o) return !o->destroyed() && o->liveTweens_ > 0;
  for (auto& s : tweens_)
    if (!s->dead && !s->target) return true;
  return false;
}

int World::activeTweenCount() const {
  int n = 0;
  for (auto& s : tweens_)
    if (!s->dead && s->target) ++n;
  return n;
}

// ---------------------------------------------------------------- log

void World::log(const std::string& line) {
  log_.push_back(line);
  ++logCount_;
  // Trimming only when twice the kept lines have piled up keeps the cost per line constant.
  if (log_.size() >= 2 * kLogKept)
    log_.erase(log_.begin(), log_.end() - static_cast<std::ptrdiff_t>(kLogKept));
  if (logEcho_) logEcho_(line);
}

}  // namespace eng
