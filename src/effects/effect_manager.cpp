// The pool of fire effects used round-robin by burning matches, and the star effect.
#include "effects/effect_manager.h"

#include <algorithm>

namespace mf {

// Keeps a pool of fire effects that are replayed in turn, while star effects are made on demand.
// start fills the pool under this object, and PlayFireEffect moves the next entry to the asked
// place and plays it. Without a fire prefab the pool stays empty and the call does nothing.
thread_local eng::Ref<EffectManager> EffectManager::instance;

void EffectManager::awake() {
  instance = this;
}

void EffectManager::start() {
  if (!fireEffect.build) return;
  for (int i = 0; i < kPoolSize; ++i) {
    eng::Object* o =
        world().instantiate(fireEffect, object().position(), fireEffect.euler, &object());
    if (auto* fx = o->getComponentInChildren<eng::ParticleEffect>()) fireEffectList.push_back(fx);
  }
}

void EffectManager::PlayFireEffect(eng::Vec3 pos) {
  if (fireEffectList.empty()) return;
  // The index is a public field, so a value outside the list restarts at 0.
  if (fireEffectCount < 0 || fireEffectCount >= static_cast<int>(fireEffectList.size()))
    fireEffectCount = 0;
  if (eng::ParticleEffect* fx = fireEffectList[static_cast<std::size_t>(fireEffectCount)].get()) {
    fx->object().setPosition(pos);
    fx->play();
  }
  // The index moves on even when the entry's effect is gone, so a dead entry costs one call and
  // does not block the rotation.
  ++fireEffectCount;
  if (fireEffectCount >= static_cast<int>(fireEffectList.size())) fireEffectCount = 0;
}

void EffectManager::AddStarEffect(eng::Vec3 pos) {
  if (!startEffect.build) return;
  eng::Object* o = world().instantiate(startEffect, pos, startEffect.euler);
  if (auto* fx = o->getComponentInChildren<eng::ParticleEffect>()) fx->play();
  world().destroy(o, 3);
  // Dead references are dropped on each call, so the list does not grow with every star ever
  // shown.
  std::erase_if(stars_, [](const eng::Ref<eng::Object>& s) { return !s; });
  stars_.emplace_back(o);
}

int EffectManager::starEffects() const {
  return static_cast<int>(
      std::count_if(stars_.begin(), stars_.end(),
                    [](const eng::Ref<eng::Object>& s) { return static_cast<bool>(s); }));
}

}  // namespace mf
