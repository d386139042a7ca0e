// Rumble presets on the first game controller or haptic device SDL finds.
#include "frontend/sdl_haptics.h"

#include <SDL2/SDL.h>

namespace fe {

// Maps each preset to a strength and a length, and plays it on one device chosen when the object
// is built. A game controller is preferred, and a plain haptic device is looked for only when none
// opens. Without either, play() still counts the preset but sends nothing.
Rumble rumbleFor(eng::HapticPreset preset) {
  switch (preset) {
    case eng::HapticPreset::Success:
      return {0.6f, 120};
    case eng::HapticPreset::Failure:
      return {0.8f, 250};
    case eng::HapticPreset::HeavyImpact:
      return {1.0f, 60};
    case eng::HapticPreset::SoftImpact:
      return {0.35f, 30};
  }
  // Reached only by a value outside the cases above.
  return {0.5f, 50};
}

SdlHaptics::SdlHaptics() {
  openDevice();
}

SdlHaptics::~SdlHaptics() {
  if (controller_) SDL_GameControllerClose(controller_);
  if (haptic_) SDL_HapticClose(haptic_);
  // Only a successful start is undone, and only after the devices are closed.
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC);
}

void SdlHaptics::openDevice() {
  // No controller or haptic support on this machine is the common case, not an error.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC) != 0) return;
  subsystem_ = true;
  for (int i = 0; i < SDL_NumJoysticks() && !controller_; ++i)
    if (SDL_IsGameController(i)) controller_ = SDL_GameControllerOpen(i);
  if (controller_) return;
  for (int i = 0; i < SDL_NumHaptics() && !haptic_; ++i) {
    haptic_ = SDL_HapticOpen(i);
    // A device that cannot rumble is closed and the pointer cleared, so the loop goes on to the
    // next one.
    if (haptic_ && SDL_HapticRumbleInit(haptic_) != 0) {
      SDL_HapticClose(haptic_);
      haptic_ = nullptr;
    }
  }
}

void SdlHaptics::play(eng::HapticPreset preset) {
  if (!enabled_) return;
  ++plays_;
  Rumble r = rumbleFor(preset);
  if (controller_) {
    // Scaled to SDL's 16-bit range: 0.35 becomes 22937, sent to both motors.
    auto level = static_cast<Uint16>(r.strength * 0xFFFF);
    SDL_GameControllerRumble(controller_, level, level, static_cast<Uint32>(r.milliseconds));
  } else if (haptic_) {
    SDL_HapticRumblePlay(haptic_, r.strength, static_cast<Uint32>(r.milliseconds));
  }
}

}  // namespace fe
