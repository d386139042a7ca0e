// The game's sound effects through SDL audio: clips made once, mixed in SDL's audio thread.
#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/services/audio.h"

namespace fe {

// Without an audio device (none present, SDL's audio fails to start, or a page not yet tapped)
// every play is silent and nothing fails. Off stops what is playing at once.
class SdlAudio : public eng::IAudio {
 public:
  SdlAudio();
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  void play(eng::SoundEffect effect) override;
  void setEnabled(bool on) override;
  bool enabled() const override { return enabled_; }

  // Opens the audio device, once; true when it is open. The window's audio opens when made;
  // a page's waits for the player's first gesture (browsers start audio only from one).
  bool open();
  bool deviceOpen() const { return device_ != 0; }
  // Output samples that carried sound since the device opened (tests).
  std::int64_t samplesHeard() const { return heard_; }

 private:
  static void callback(void* self, Uint8* stream, int bytes);
  void mix(float* out, int samples);

  struct Voice {
    int clip;
    std::size_t pos;
  };
  SDL_AudioDeviceID device_ = 0;
  bool subsystem_ = false;
  int rate_ = 44100;
  std::array<std::vector<float>, eng::kSoundEffectCount> clips_;
  std::vector<Voice> voices_;  // touched under the device lock only
  std::atomic<bool> enabled_{true};
  std::atomic<std::int64_t> heard_{0};
};

}  // namespace fe
