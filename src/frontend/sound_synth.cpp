// Sound recipes: a tick for the turn, a struck match for the ignition, a crackle for a match
// burning away, chimes for a goal and the win, a falling pair of notes for a fail, a click.
#include "frontend/sound_synth.h"

#include <cmath>
#include <cstdint>

namespace fe {
namespace {

constexpr float kTau = 6.2831853f;

// A small fixed noise source: the same clip every time, independent of the game's generator.
struct Noise {
  std::uint32_t state = 0x9E3779B9u;
  float next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state) / 2147483648.0f - 1.0f;
  }
};

struct Clip {
  int rate;
  std::vector<float> s;
  Clip(int r, float seconds)
      : rate(r), s(static_cast<std::size_t>(seconds * static_cast<float>(r))) {}
  float t(std::size_t i) const { return static_cast<float>(i) / static_cast<float>(rate); }
  // A sine note from `start` for `length` seconds with a quick attack and an exponential decay.
  void tone(float start, float length, float freq, float gain, float decay, float harmonic = 0) {
    for (std::size_t i = 0; i < s.size(); ++i) {
      float u = t(i) - start;
      if (u < 0 || u > length) continue;
      float env = std::min(1.0f, u / 0.004f) * std::exp(-u * decay);
      float ph = kTau * freq * u;
      s[i] += gain * env * (std::sin(ph) + harmonic * std::sin(2 * ph));
    }
  }
};

std::vector<float> finish(Clip& c) {
  // A few samples of fade at the end so no clip stops on a click.
  std::size_t fade = std::min<std::size_t>(c.s.size(), static_cast<std::size_t>(c.rate / 200));
  for (std::size_t i = 0; i < fade; ++i)
    c.s[c.s.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
  for (float& x : c.s) x = std::tanh(x);  // soft limit: overlapping parts never clip hard
  return c.s;
}

}  // namespace

std::vector<float> synthesize(eng::SoundEffect effect, int rate) {
  Noise noise;
  switch (effect) {
    case eng::SoundEffect::Turn: {  // a light wooden tick
      Clip c(rate, 0.07f);
      c.tone(0, 0.07f, 1250, 0.35f, 70, 0.3f);
      for (std::size_t i = 0; i < c.s.size(); ++i)
        c.s[i] += 0.25f * noise.next() * std::exp(-c.t(i) * 160);
      return finish(c);
    }
    case eng::SoundEffect::Ignite: {  // the strike: bright noise that swells and fades, a low puff
      Clip c(rate, 0.32f);
      float prev = 0;
      for (std::size_t i = 0; i < c.s.size(); ++i) {
        float u = c.t(i), n = noise.next();
        float hiss = n - prev;  // a first difference: the hiss without its rumble
        prev = n;
        float env = std::min(1.0f, u / 0.015f) * std::exp(-u * 11);
        c.s[i] += 0.32f * hiss * env;
      }
      c.tone(0.01f, 0.3f, 140, 0.3f, 14);
      return finish(c);
    }
    case eng::SoundEffect::BurnAway: {  // a soft crackle of a few pops
      Clip c(rate, 0.22f);
      for (int pop = 0; pop < 6; ++pop) {
        float at = 0.012f + 0.032f * static_cast<float>(pop) + 0.01f * std::fabs(noise.next());
        float gain = 0.4f * std::exp(-static_cast<float>(pop) * 0.35f);
        for (std::size_t i = 0; i < c.s.size(); ++i) {
          float u = c.t(i) - at;
          if (u < 0 || u > 0.02f) continue;
          c.s[i] += gain * noise.next() * std::exp(-u * 300);
        }
      }
      return finish(c);
    }
    case eng::SoundEffect::Goal: {  // two rising chimes
      Clip c(rate, 0.5f);
      c.tone(0, 0.5f, 784, 0.3f, 9, 0.25f);
      c.tone(0.1f, 0.4f, 1175, 0.3f, 8, 0.25f);
      return finish(c);
    }
    case eng::SoundEffect::Win: {  // a bright rising arpeggio
      Clip c(rate, 1.1f);
      const float notes[] = {523.25f, 659.25f, 783.99f, 1046.5f};
      for (int i = 0; i < 4; ++i)
        c.tone(0.12f * static_cast<float>(i), 1.1f, notes[i], 0.24f, i == 3 ? 3.5f : 6, 0.3f);
      return finish(c);
    }
    case eng::SoundEffect::Fail: {  // two falling, softer notes
      Clip c(rate, 0.9f);
      c.tone(0, 0.45f, 392, 0.3f, 5, 0.4f);
      c.tone(0.28f, 0.62f, 311.13f, 0.3f, 4, 0.4f);
      return finish(c);
    }
    case eng::SoundEffect::Star: {  // a star of the win panel lands: a high sparkling ping
      Clip c(rate, 0.45f);
      c.tone(0, 0.45f, 1568, 0.26f, 9, 0.2f);
      c.tone(0.04f, 0.4f, 2349.3f, 0.16f, 12);
      return finish(c);
    }
    case eng::SoundEffect::Button: {  // a short soft click
      Clip c(rate, 0.05f);
      c.tone(0, 0.05f, 900, 0.3f, 110);
      return finish(c);
    }
  }
  return {};
}

}  // namespace fe
