// Sound effects: the synthesised clips, and SDL audio producing sound when on and none when off.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "frontend/sound.h"
#include "frontend/sound_synth.h"

namespace {

TEST(SoundSynth, EveryEffectIsAShortRepeatableClipInRange) {
  for (int e = 0; e < eng::kSoundEffectCount; ++e) {
    auto effect = static_cast<eng::SoundEffect>(e);
    SCOPED_TRACE(e);
    auto clip = fe::synthesize(effect, 44100);
    ASSERT_GT(clip.size(), 44100u / 50);     // longer than 20 ms
    EXPECT_LT(clip.size(), 44100u * 6 / 5);  // shorter than 1.2 s
    float peak = 0;
    for (float x : clip) peak = std::max(peak, std::fabs(x));
    EXPECT_GT(peak, 0.05f);
    EXPECT_LE(peak, 1.0f);
    EXPECT_LT(std::fabs(clip.back()), 0.01f);  // ends without a click
    EXPECT_EQ(clip, fe::synthesize(effect, 44100));
  }
}

// Waits (real time: the audio thread runs on its own) until the device has mixed a while.
void letItPlay() {
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
}

TEST(SdlAudio, SoundsWhenOnAndStaysSilentWhenOff) {
  // The dummy driver pulls buffers like a real device, with no speaker.
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  fe::SdlAudio audio;
  if (!audio.deviceOpen()) GTEST_SKIP() << "no audio driver: " << SDL_GetError();
  letItPlay();
  EXPECT_EQ(audio.samplesHeard(), 0);  // nothing played yet

  audio.play(eng::SoundEffect::Win);
  letItPlay();
  const auto heard = audio.samplesHeard();
  EXPECT_GT(heard, 0);

  // Switched off mid-sound: the rest of the clip is cut, and new plays stay silent.
  audio.play(eng::SoundEffect::Win);
  audio.setEnabled(false);
  audio.play(eng::SoundEffect::Fail);
  letItPlay();
  EXPECT_EQ(audio.samplesHeard(), heard);
  EXPECT_FALSE(audio.enabled());

  audio.setEnabled(true);
  audio.play(eng::SoundEffect::Button);
  letItPlay();
  EXPECT_GT(audio.samplesHeard(), heard);
}

}  // namespace
