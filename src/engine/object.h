// Scene objects (name, tag, layer, shown flag, transform, hierarchy) and the component base.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/math.h"
#include "engine/ref.h"

namespace eng {

class World;
class Object;
class Tween;
struct Routine;

// A behaviour attached to a scene object. The world calls the hooks in its fixed frame order
// (see world.h): awake once the object is fully built, start before its first frame while
// shown, update every frame, lateUpdate after all per-frame work, onPressed when the player
// presses on one of the object's colliders.
class Component {
 public:
  virtual ~Component() = default;

  Object& object() const { return *object_; }
  World& world() const;
  Lifetime& lifetime() { return life_; }
  bool alive() const { return life_.alive(); }
  bool awoken() const { return awoken_; }
  bool started() const { return started_; }

  virtual void awake() {}
  virtual void start() {}
  virtual void update() {}
  virtual void lateUpdate() {}
  virtual void onPressed() {}
  // Called instead of everything else, once a step, while the world is paused.
  virtual void pausedUpdate() {}

  bool enabled = true;

  // Calls fn after delay seconds (never in the frame that scheduled it), by name so that it
  // can be cancelled; repeats every `repeat` seconds when repeat > 0. Stops with the owner.
  void invoke(const std::string& name, float delay, std::function<void()> fn, float repeat = 0);
  void cancelInvoke(const std::string& name);
  void cancelAllInvokes();
  bool isInvoking(const std::string& name) const;
  // Runs the routine at once up to its first wait; it resumes in later frames and ends with
  // its owner.
  void startRoutine(Routine routine);
  // The component's update and lateUpdate have nothing to do in its world from now on (a bot's
  // match keeps no indicators): the frame loop passes it over. Its other hooks still run.
  void dropFrameHooks();

 protected:
  // Data components (renderers, colliders, interface widgets) have no per-frame work: the
  // frame loop passes them over.
  bool dataOnly_ = false;
  bool isCollider_ = false;  // a Collider: the ray grid places it

 private:
  friend class Object;
  friend class World;
  Object* object_ = nullptr;
  Lifetime life_;
  bool awoken_ = false;
  bool started_ = false;
  // Which per-frame hooks the concrete type overrides (addComponent finds out).
  bool hasUpdate_ = true;
  bool hasLateUpdate_ = true;
  bool listed_ = false;            // in the world's per-frame list
  bool countedUnstarted_ = false;  // counted among the shown components waiting to start
  std::uint64_t frameKey_ = 0;     // its place in the per-frame order
};

// One transform value of an object: its local position, Euler angles or scale. It reads like
// a Vec3; a write that changes it tells the world, which keeps what rays and the frame loop
// remember about the object's place in step. Every transform write goes through here.
class TransformField {
 public:
  TransformField(Object* owner, Vec3 v) : owner_(owner), v_(v) {}
  TransformField(const TransformField&) = delete;
  TransformField& operator=(const TransformField& o) { return *this = o.get(); }
  TransformField& operator=(const Vec3& v);
  operator const Vec3&() const { return v_; }
  const Vec3& get() const { return v_; }
  bool operator==(const Vec3& v) const { return v_ == v; }
  Vec3 operator+(Vec3 o) const { return v_ + o; }
  Vec3 operator-(Vec3 o) const { return v_ - o; }
  Vec3 operator*(float s) const { return v_ * s; }
  float length() const { return v_.length(); }

 private:
  Object* owner_;
  Vec3 v_;
};

// A scene object. Hidden objects are not drawn, are not met by rays and do no per-frame work.
class Object {
 public:
  Object(World& world, std::string name);
  ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  std::string name;
  std::string tag;
  int layer = 0;  // fixed once the object's colliders have woken
  bool dontDestroyOnLoad = false;

  TransformField localPosition{this, {}};
  TransformField localEuler{this,
                            {}};  // degrees, as set; eulerAngles() reads them back in [0, 360)
  TransformField localScale{this, {1, 1, 1}};

  World& world() const { return *world_; }
  Lifetime& lifetime() { return life_; }
  bool destroyed() const { return !life_.alive(); }

  bool activeSelf() const { return active_; }
  void setActive(bool shown) {
    if (active_ != shown) changeActive(shown);  // showing what is shown changes nothing
  }
  bool activeInHierarchy() const;

  // A live object's parent is live too (destroying an object destroys its children, and both
  // are freed together at the end of the frame), so a plain pointer serves.
  Object* parent() const { return parent_; }
  // Re-parents the object; with keepWorld the world position is kept.
  void setParent(Object* parent, bool keepWorld = true);
  const std::vector<Object*>& children() const { return children_; }
  Object* findChild(const std::string& childName) const;

  // World-space transform. Rotations compose through the parents; scale is applied per axis
  // without shear (enough for the game's boxes and sticks).
  Vec3 position() const;
  void setPosition(Vec3 worldPosition);
  Mat3 rotation() const;
  Vec3 eulerAngles() const;  // world Euler angles in [0, 360) for rotations about one axis
  void setEulerAngles(Vec3 worldEuler);
  Vec3 lossyScale() const;
  Vec3 forward() const { return rotation() * Vec3{0, 0, 1}; }
  Vec3 transformPoint(Vec3 local) const;
  Vec3 inverseTransformPoint(Vec3 worldPoint) const;

  template <class T, class... Args>
  T* addComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    // A type that keeps the base's empty hooks has nothing to do per frame.
    raw->hasUpdate_ = !std::is_same_v<decltype(&T::update), void (Component::*)()>;
    raw->hasLateUpdate_ = !std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>;
    attach(std::move(c));
    return raw;
  }
  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  T* getComponentInChildren() const {
    if (auto* t = getComponent<T>()) return t;
    for (Object* ch : children_)
      if (auto* t = ch->getComponentInChildren<T>()) return t;
    return nullptr;
  }
  template <class T>
  void getComponentsInChildren(std::vector<T*>& out) const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (Object* ch : children_) ch->getComponentsInChildren(out);
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class World;
  friend class Tween;
  friend class TransformField;
  void attach(std::unique_ptr<Component> c);
  void markDestroyed();
  void endLives();
  void changeActive(bool shown);

  const Mat3& localRotation() const;

  World* world_;
  std::uint64_t order_;           // creation order: the frame loop calls components in it
  std::uint64_t worldStamp_ = 0;  // when its world transform or shown state last changed
  bool gridDirty_ = false;        // queued for the ray grid's next refresh
  int liveTweens_ = 0;            // tweens aimed at it that have not ended
  int colliders_ = 0;             // its collider components (most objects have none)
  Lifetime life_;
  // The local rotation matrix of the last Euler angles asked for: rays and drawing ask for
  // rotations far more often than anything turns.
  mutable Vec3 cachedEuler_{};
  mutable Mat3 cachedRotation_{};
  bool active_ = true;
  Object* parent_ = nullptr;
  std::vector<Object*> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace eng
