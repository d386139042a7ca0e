// Fire, star and confetti particles computed from the effect's age alone.
#include "frontend/particles.h"

#include <algorithm>
#include <cmath>

namespace fe {
namespace {

// Turns an effect's age into a list of quads without keeping any particle between frames.
// particleQuads() rejects ages outside the effect and hands over to the fire, star or confetti
// function. These work out their particles afresh on each call, taking their randomness from
// hash01() with the effect's seed and an index, so the same frame gives the same quads. Positions
// are screen pixels with y pointing up.
constexpr float kTau = 6.28318530718f;

eng::Color withAlpha(eng::Color c, float a) {
  return {c.r, c.g, c.b, c.a * a};
}

void fire(const ParticleFrame& f, std::vector<Quad2D>& out) {
  // A fade in and out of the whole effect, so the fire neither pops nor cuts off.
  float env = std::min({1.0f, f.age / 0.08f, (f.duration - f.age) / 0.15f});
  // With a duration of 1, age 0.04 gives 0.5 and age 0.94 gives 0.4.
  env = std::clamp(env, 0.0f, 1.0f);
  float u = f.unit;
  Quad2D glow;
  glow.shape = Shape::Glow;
  glow.center = f.origin;
  float flick = 0.85f + 0.15f * std::sin(f.age * 31.0f) * std::sin(f.age * 17.0f + 1.3f);
  glow.half = {u * 0.9f * flick, u * 0.9f * flick};
  glow.color = withAlpha({1.0f, 0.45f, 0.08f, 1}, 0.55f * env);
  out.push_back(glow);
  constexpr int kSparks = 26;
  for (int i = 0; i < kSparks; ++i) {
    auto idx = static_cast<std::uint32_t>(i);
    float life = 0.35f + 0.3f * hash01(f.seed, idx * 7 + 1);
    float offset = hash01(f.seed, idx * 7 + 2) * life;
    // A spark is reborn each time its life runs out: with life 0.5 and offset 0.2, age 0.9 gives
    // 2.2, so cycle 2 at t = 0.2. The offset keeps the sparks out of step.
    float cycles = (f.age + offset) / life;
    auto cycle = static_cast<std::uint32_t>(cycles);
    float t = cycles - std::floor(cycles);  // 0..1 through this spark's life
    // Taking the cycle into the key gives each rebirth a new place and size; the constants mixed
    // into the seed below keep the draws for one key apart.
    std::uint32_t k = idx * 131 + cycle * 977;
    float sx = (hash01(f.seed ^ 0x9e37u, k) - 0.5f) * 0.7f * u;
    float sz = (hash01(f.seed ^ 0x85ebu, k) - 0.5f) * 0.5f * u;
    float drift = (hash01(f.seed ^ 0xc2b2u, k) - 0.5f) * 0.5f * u;
    // Seen from above, rising flames drift up the screen and shrink away.
    float rise = t * (0.8f + 0.6f * hash01(f.seed ^ 0x27d4u, k)) * u;
    Quad2D q;
    q.shape = Shape::Glow;
    q.center = {f.origin.x + sx + drift * t, f.origin.y + sz + rise};
    float size = u * (0.32f + 0.22f * hash01(f.seed ^ 0x1656u, k)) * (1.0f - 0.7f * t);
    q.half = {size, size * 1.25f};
    eng::Color hot{1.0f, 0.95f, 0.6f, 1}, mid{1.0f, 0.6f, 0.12f, 1}, cool{0.85f, 0.18f, 0.05f, 1};
    eng::Color c =
        t < 0.4f ? eng::lerp(hot, mid, t / 0.4f) : eng::lerp(mid, cool, (t - 0.4f) / 0.6f);
    c = eng::lerp(c, f.color, 0.25f);
    // Alpha reaches 0 at the end of the life, which hides the jump to the next cycle's place.
    q.color = withAlpha(c, env * (1.0f - t) * 0.95f);
    out.push_back(q);
  }
}

void star(const ParticleFrame& f, std::vector<Quad2D>& out) {
  float p = std::clamp(f.age / std::max(f.duration, 0.01f), 0.0f, 1.0f);
  // Fast at first, then slowing: p = 0.5 is already 0.75 of the way.
  float ease = 1.0f - (1.0f - p) * (1.0f - p);
  float u = f.unit;
  Quad2D flash;
  flash.shape = Shape::Glow;
  flash.center = f.origin;
  float fr = u * (0.6f + 1.6f * ease);
  flash.half = {fr, fr};
  flash.color = withAlpha({1, 0.95f, 0.7f, 1}, (1.0f - p) * 0.8f);
  out.push_back(flash);
  constexpr int kStars = 10;
  for (int i = 0; i < kStars; ++i) {
    auto idx = static_cast<std::uint32_t>(i);
    // Each star has a 36 degree sector and strays up to 0.6 of it, so neighbours stay at least 14
    // degrees apart.
    float ang = kTau * (static_cast<float>(i) + 0.6f * hash01(f.seed, idx)) / kStars;
    float dist = u * (1.2f + 1.6f * hash01(f.seed, idx + 50)) * ease;
    float twinkle = 0.6f + 0.4f * std::sin(f.age * 25.0f + static_cast<float>(i) * 1.7f);
    Quad2D q;
    q.shape = Shape::Star;
    q.extra = 0.45f;
    q.center = {f.origin.x + std::cos(ang) * dist, f.origin.y + std::sin(ang) * dist};
    float size = u * (0.22f + 0.18f * hash01(f.seed, idx + 90)) * (1.0f - 0.6f * p);
    q.half = {size, size};
    q.angle = ang * 57.2958f + f.age * 180.0f;
    eng::Color c = eng::lerp(eng::Color{1, 1, 0.85f, 1}, f.color, 0.5f);
    q.color = withAlpha(c, (1.0f - p * p) * twinkle);
    out.push_back(q);
  }
}

void confetti(const ParticleFrame& f, std::vector<Quad2D>& out) {
  static const eng::Color palette[] = {{0.96f, 0.26f, 0.32f, 1}, {0.99f, 0.78f, 0.2f, 1},
                                       {0.3f, 0.78f, 0.45f, 1},  {0.25f, 0.6f, 0.98f, 1},
                                       {0.75f, 0.4f, 0.95f, 1},  {1.0f, 0.55f, 0.2f, 1}};
  float fade = std::clamp((f.duration - f.age) / 0.5f, 0.0f, 1.0f);
  float w = f.screen.x, h = f.screen.y;
  float scale = h / 1920.0f;
  constexpr int kPieces = 90;
  for (int i = 0; i < kPieces; ++i) {
    auto idx = static_cast<std::uint32_t>(i);
    float x0 = hash01(f.seed, idx * 3 + 1) * w;
    float delay = hash01(f.seed, idx * 3 + 2) * 0.8f;
    float t = f.age - delay;
    if (t < 0) continue;
    float speed = (380.0f + 380.0f * hash01(f.seed, idx * 3 + 3)) * scale;
    // Starts 40 units above the top edge: on a 1920 high screen a speed of 500 brings a piece to
    // 960 after 2 seconds.
    float y = h + 40.0f * scale - speed * t;
    if (y < -60.0f * scale) continue;
    float sway = std::sin(t * (2.0f + 2.0f * hash01(f.seed, idx + 400)) + static_cast<float>(i)) *
                 50.0f * scale;
    Quad2D q;
    q.shape = Shape::RoundRect;
    q.center = {x0 + sway, y};
    float flutter = std::cos(t * (6.0f + 6.0f * hash01(f.seed, idx + 500)) + static_cast<float>(i));
    q.half = {14.0f * scale * (0.3f + 0.7f * std::fabs(flutter)), 8.0f * scale};
    q.radius = 2.0f * scale;
    q.angle = t * 200.0f * (hash01(f.seed, idx + 600) - 0.5f) + static_cast<float>(i) * 37.0f;
    q.color = withAlpha(palette[i % 6], fade);
    out.push_back(q);
  }
}

}  // namespace

float hash01(std::uint32_t a, std::uint32_t b) {
  std::uint32_t x = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u);
  x ^= x >> 16;
  x *= 0x85EBCA6Bu;
  x ^= x >> 13;
  x *= 0xC2B2AE35u;
  x ^= x >> 16;
  // Keeps the top 24 bits, which a float holds exactly, so the largest result is 16777215 /
  // 16777216 and stays below 1; all 32 bits could round up to 1.
  return static_cast<float>(x >> 8) / 16777216.0f;
}

// Fire is blended over what lies below it: added light would wash out to white on the pale
// floor tiles, where the fire burns most of the time.
bool particlesAdditive(const std::string& kind) {
  return kind != "confetti" && kind != "fire";
}

std::vector<Quad2D> particleQuads(const ParticleFrame& f) {
  std::vector<Quad2D> out;
  // Written as a negated test so that a NaN age is rejected too. Passing it also means the
  // duration is above 0 in the effect functions.
  if (!(f.age >= 0) || f.age >= f.duration) return out;
  if (f.kind == "fire")
    fire(f, out);
  else if (f.kind == "star")
    star(f, out);
  else if (f.kind == "confetti")
    confetti(f, out);
  return out;
}

}  // namespace fe
