// The game's haptic presets, played through the haptics service (the game has no audio).
#include "effects/sound_manager.h"

namespace mf {

thread_local eng::Ref<SoundManager> SoundManager::instance;

namespace {

void play(const eng::Services& s, eng::HapticPreset preset) {
  s.haptics->play(preset);
}

}  // namespace

void SoundManager::awake() {
  instance = this;
}
void SoundManager::Burn() {
  play(world().services(), eng::HapticPreset::HeavyImpact);
}
void SoundManager::HotClick() {
  play(world().services(), eng::HapticPreset::Success);
}
void SoundManager::DuckDown() {
  play(world().services(), eng::HapticPreset::SoftImpact);
}
void SoundManager::NoBurn() {
  play(world().services(), eng::HapticPreset::Failure);
}

}  // namespace mf
