// Opening the audio device, queueing voices and mixing them into SDL's buffers.
#include "frontend/sound.h"

#include <algorithm>
#include <cmath>

#include "frontend/sound_synth.h"

namespace fe {
namespace {
constexpr std::size_t kMaxVoices = 12;  // a long burn chain overlaps, but never piles up
constexpr float kMasterGain = 0.6f;
}  // namespace

SdlAudio::SdlAudio() {
#ifndef __EMSCRIPTEN__
  open();
#endif
}

bool SdlAudio::open() {
  if (device_) return true;
  // In a browser, starting SDL's audio makes the page's audio context, which may run only once
  // the player has tapped, clicked or pressed a key: the page calls this from that gesture.
  if (!subsystem_) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    subsystem_ = true;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = 44100;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = &SdlAudio::callback;
  want.userdata = this;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) return false;
  rate_ = have.freq;
  for (int e = 0; e < eng::kSoundEffectCount; ++e)
    clips_[static_cast<std::size_t>(e)] = synthesize(static_cast<eng::SoundEffect>(e), rate_);
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

SdlAudio::~SdlAudio() {
  if (device_) SDL_CloseAudioDevice(device_);
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::play(eng::SoundEffect effect) {
  if (!device_ || !enabled_) return;
  SDL_LockAudioDevice(device_);
  if (voices_.size() >= kMaxVoices) voices_.erase(voices_.begin());  // the oldest gives way
  voices_.push_back({static_cast<int>(effect), 0});
  SDL_UnlockAudioDevice(device_);
}

void SdlAudio::setEnabled(bool on) {
  enabled_ = on;
  if (on || !device_) return;
  SDL_LockAudioDevice(device_);
  voices_.clear();
  SDL_UnlockAudioDevice(device_);
}

void SdlAudio::callback(void* self, Uint8* stream, int bytes) {
  static_cast<SdlAudio*>(self)->mix(reinterpret_cast<float*>(stream),
                                    bytes / static_cast<int>(sizeof(float)));
}

void SdlAudio::mix(float* out, int samples) {
  std::fill(out, out + samples, 0.0f);
  for (Voice& v : voices_) {
    const std::vector<float>& clip = clips_[static_cast<std::size_t>(v.clip)];
    for (int i = 0; i < samples && v.pos < clip.size(); ++i) out[i] += clip[v.pos++] * kMasterGain;
  }
  std::erase_if(voices_, [&](const Voice& v) {
    return v.pos >= clips_[static_cast<std::size_t>(v.clip)].size();
  });
  std::int64_t loud = 0;
  for (int i = 0; i < samples; ++i) {
    out[i] = std::clamp(out[i], -1.0f, 1.0f);
    loud += std::fabs(out[i]) > 1e-4f;
  }
  heard_ += loud;
}

}  // namespace fe
