// Haptics through SDL rumble: a game controller or a haptic device if one is present.
#pragma once

#include "engine/services/haptics.h"

struct _SDL_GameController;
struct _SDL_Haptic;

namespace fe {

// Plays the game's presets as short rumbles. With no rumble device nothing is felt and
// nothing fails; the enable flag is kept either way.
class SdlHaptics : public eng::IHaptics {
 public:
  SdlHaptics();
  ~SdlHaptics() override;
  SdlHaptics(const SdlHaptics&) = delete;
  SdlHaptics& operator=(const SdlHaptics&) = delete;

  void play(eng::HapticPreset preset) override;
  void setEnabled(bool on) override { enabled_ = on; }
  bool enabled() const override { return enabled_; }

  bool hasDevice() const { return controller_ || haptic_; }
  int playCount() const { return plays_; }  // presets played while enabled

 private:
  void openDevice();
  bool enabled_ = true;
  bool subsystem_ = false;
  int plays_ = 0;
  _SDL_GameController* controller_ = nullptr;
  _SDL_Haptic* haptic_ = nullptr;
};

// Strength (0..1) and length in milliseconds of each preset's rumble.
struct Rumble {
  float strength;
  int milliseconds;
};
Rumble rumbleFor(eng::HapticPreset preset);

}  // namespace fe
