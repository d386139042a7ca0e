// Scene object transforms and hierarchy, and the component's scheduling shortcuts.
#include "engine/object.h"

#include <algorithm>

#include "engine/world.h"

namespace eng {

// Works out world transforms on request by walking up the parents, so a moved ancestor needs no
// update of its descendants; only the local rotation matrix is cached. Transform writes, shown
// changes, new components and destruction are reported to the World, which also does the
// scheduling that Component passes on. Destroying an object ends the lifetimes in its subtree and
// frees nothing here.
World& Component::world() const {
  return object_->world();
}

void Component::invoke(const std::string& name, float delay, std::function<void()> fn,
                       float repeat) {
  world().schedule(this, name, delay, repeat, std::move(fn));
}
void Component::cancelInvoke(const std::string& name) {
  world().cancelScheduled(this, name);
}
void Component::cancelAllInvokes() {
  world().cancelScheduled(this, "");
}
bool Component::isInvoking(const std::string& name) const {
  return object_->world().isScheduled(this, name);
}
void Component::startRoutine(Routine routine) {
  world().startRoutine(this, std::move(routine));
}
void Component::dropFrameHooks() {
  hasUpdate_ = false;
  hasLateUpdate_ = false;
  world().noteFrameHooksChanged(this);
}

TransformField& TransformField::operator=(const Vec3& v) {
  if (v_ == v) return *this;  // an unchanged value moves nothing
  v_ = v;
  owner_->world_->noteMoved(owner_);
  return *this;
}

Object::Object(World& world, std::string n)
    : name(std::move(n)), world_(&world), order_(world.nextObjectOrder()) {}

Object::~Object() = default;

void Object::changeActive(bool shown) {
  active_ = shown;
  world_->noteShownChange(this);
}

bool Object::activeInHierarchy() const {
  for (const Object* o = this; o; o = o->parent()) {
    // One hidden or destroyed ancestor hides the whole branch, whatever the object's own flag
    // says.
    if (!o->active_ || o->destroyed()) return false;
  }
  return true;
}

void Object::setParent(Object* p, bool keepWorld) {
  // The world place is read before the old parent is unlinked, since both values are computed
  // through it.
  Vec3 wp = position();
  Vec3 we = eulerAngles();
  if (Object* old = parent()) {
    auto& ch = old->children_;
    ch.erase(std::remove(ch.begin(), ch.end(), this), ch.end());
  }
  parent_ = p;
  if (p) {
    // A parent seldom has one child only (a match has six): room for a few at once.
    if (p->children_.capacity() == 0) p->children_.reserve(4);
    p->children_.push_back(this);
  }
  world_->noteShownChange(this);
  if (keepWorld) {
    // These run after the new parent is linked, because the setters turn world values into local
    // ones through parent().
    setPosition(wp);
    setEulerAngles(we);
  }
}

Object* Object::findChild(const std::string& childName) const {
  for (Object* c : children_)
    if (!c->destroyed() && c->name == childName) return c;
  return nullptr;
}

const Mat3& Object::localRotation() const {
  // The cache starts with zero angles and the identity matrix, which already agree, so an unturned
  // object never computes a rotation.
  if (!(cachedEuler_ == localEuler)) {
    cachedEuler_ = localEuler;
    cachedRotation_ = rotationFromEuler(localEuler);
  }
  return cachedRotation_;
}

Mat3 Object::rotation() const {
  if (Object* p = parent()) {
    // An unturned child has its parent's rotation, which saves a matrix product.
    if (localEuler == Vec3{}) return p->rotation();
    return p->rotation() * localRotation();
  }
  return localRotation();
}

Vec3 Object::lossyScale() const {
  if (Object* p = parent()) return mul(p->lossyScale(), localScale);
  return localScale;
}

Vec3 Object::transformPoint(Vec3 local) const {
  return position() + rotation() * mul(lossyScale(), local);
}

Vec3 Object::inverseTransformPoint(Vec3 wp) const {
  // Undoes transformPoint in reverse order: offset, rotation, then scale. The transpose of a
  // rotation matrix is its inverse.
  Vec3 d = rotation().transposed() * (wp - position());
  Vec3 s = lossyScale();
  // An axis scaled to 0 cannot be undone, so it gives 0 and not a division by zero.
  return {s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0, s.z != 0 ? d.z / s.z : 0};
}

Vec3 Object::position() const {
  if (Object* p = parent()) return p->transformPoint(localPosition);
  return localPosition;
}

void Object::setPosition(Vec3 wp) {
  if (Object* p = parent())
    localPosition = p->inverseTransformPoint(wp);
  else
    localPosition = wp;
}

Vec3 Object::eulerAngles() const {
  // Angles are added per axis, which is exact only while the turns share one axis: a parent at 90
  // and a child at 300 read as 30.
  if (Object* p = parent()) return normalizeEuler(p->eulerAngles() + localEuler);
  return normalizeEuler(localEuler);
}

void Object::setEulerAngles(Vec3 we) {
  if (Object* p = parent())
    localEuler = we - p->eulerAngles();
  else
    localEuler = we;
}

void Object::attach(std::unique_ptr<Component> c) {
  // The owner is set before the world hears of the component, because Component::world() goes
  // through it.
  c->object_ = this;
  Component* raw = c.get();
  if (raw->isCollider_) ++colliders_;
  if (components_.capacity() == 0) components_.reserve(2);  // most objects have one or two
  components_.push_back(std::move(c));
  world_->noteNewComponent(raw);
}

void Object::markDestroyed() {
  if (destroyed()) return;
  // The whole subtree is ended first, then the shown change is reported once, for the top object.
  endLives();
  world_->noteShownChange(this);
}

void Object::endLives() {
  if (destroyed()) return;
  bool waiting = false;
  for (auto& c : components_) {
    // Tells the world whether any component here had yet to wake or start when its life ended.
    waiting = waiting || !c->awoken_ || !c->started_;
    c->life_.end();
  }
  life_.end();
  world_->noteDestroyed(this, waiting);
  // Children that were destroyed earlier return at once, so each object is reported destroyed a
  // single time.
  for (Object* ch : children_) ch->endLives();
}

}  // namespace eng
