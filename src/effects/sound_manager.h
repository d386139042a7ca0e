// Haptic feedback presets of the game (it plays no sound).
#pragma once

#include "engine/world.h"

namespace mf {

class SoundManager : public eng::Component {
 public:
  static thread_local eng::Ref<SoundManager> instance;
  void awake() override;
  void Burn();      // heavy impact
  void HotClick();  // success
  void DuckDown();  // soft impact
  void NoBurn();    // failure
};

}  // namespace mf
