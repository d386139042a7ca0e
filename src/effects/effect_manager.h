// The pooled fire effects and the short-lived star effect.
#pragma once

#include <vector>

#include "engine/world.h"

namespace mf {

class EffectManager : public eng::Component {
 public:
  static thread_local eng::Ref<EffectManager> instance;
  static constexpr int kPoolSize = 50;

  eng::Prefab fireEffect;
  eng::Prefab startEffect;
  std::vector<eng::Ref<eng::ParticleEffect>> fireEffectList;
  int fireEffectCount = 0;
  int starEffects() const;  // star effects alive now

  void awake() override;
  void start() override;
  void PlayFireEffect(eng::Vec3 pos);
  void AddStarEffect(eng::Vec3 pos);

 private:
  std::vector<eng::Ref<eng::Object>> stars_;
};

}  // namespace mf
