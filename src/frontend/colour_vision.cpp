// Machado matrices for dichromat vision, sRGB <-> linear light and CIELAB distance.
#include "frontend/colour_vision.h"

#include <algorithm>
#include <cmath>

namespace fe {
namespace {

using Mat = std::array<std::array<float, 3>, 3>;

// Rows give the simulated linear R, G and B from the original linear R, G and B.
constexpr Mat kProtanopia{{{0.152286f, 1.052583f, -0.204868f},
                           {0.114503f, 0.786281f, 0.099216f},
                           {-0.003882f, -0.048116f, 1.051998f}}};
// Each row adds up to 1 within rounding, so a grey with equal linear parts comes out as the same
// grey; only hues shift. Changing a single entry breaks that.
constexpr Mat kDeuteranopia{{{0.367322f, 0.860646f, -0.227968f},
                             {0.280085f, 0.672501f, 0.047413f},
                             {-0.011820f, 0.042940f, 0.968881f}}};
constexpr Mat kTritanopia{{{1.255528f, -0.076749f, -0.178779f},
                           {-0.078411f, 0.930809f, 0.147602f},
                           {0.004733f, 0.691367f, 0.303900f}}};

float toLinear(float c) {
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
float toSrgb(float c) {
  // The matrices have negative entries and can also overshoot: pure blue under protanopia gives
  // linear red -0.204868 and blue 1.051998. The clamp brings these to 0 and 1, which the image
  // version relies on when it narrows to bytes.
  c = std::clamp(c, 0.0f, 1.0f);
  return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1 / 2.4f) - 0.055f;
}

std::array<float, 3> apply(const Mat& m, std::array<float, 3> v) {
  std::array<float, 3> o{};
  for (int i = 0; i < 3; ++i) o[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return o;
}

std::array<float, 3> lab(eng::Color c) {
  const std::array<float, 3> l{toLinear(c.r), toLinear(c.g), toLinear(c.b)};
  constexpr Mat kToXyz{
      {{0.4124f, 0.3576f, 0.1805f}, {0.2126f, 0.7152f, 0.0722f}, {0.0193f, 0.1192f, 0.9505f}}};
  // These are the row sums of kToXyz (0.4124 + 0.3576 + 0.1805 = 0.9505), so white gives f = 1
  // three times: L is 116 - 16 = 100, and a and b are 0. Change both together.
  constexpr std::array<float, 3> kWhite{0.9505f, 1.0f, 1.089f};
  std::array<float, 3> xyz = apply(kToXyz, l);
  auto f = [](float t) {
    constexpr float d = 6.0f / 29;
    // The straight piece replaces the cube root near zero, where that grows too steep. Black gives
    // 4/29, and 116 * 4/29 - 16 makes L exactly 0 up to rounding.
    return t > d * d * d ? std::cbrt(t) : t / (3 * d * d) + 4.0f / 29;
  };
  float fx = f(xyz[0] / kWhite[0]), fy = f(xyz[1] / kWhite[1]), fz = f(xyz[2] / kWhite[2]);
  return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

}  // namespace

const char* visionName(Vision v) {
  switch (v) {
    case Vision::Normal:
      return "normal";
    case Vision::Protanopia:
      return "protanopia";
    case Vision::Deuteranopia:
      return "deuteranopia";
    case Vision::Tritanopia:
      return "tritanopia";
  }
  return "normal";
}

std::optional<Vision> visionNamed(const std::string& name) {
  for (Vision v : kVisions)
    if (name == visionName(v)) return v;
  return std::nullopt;
}

eng::Color simulateVision(eng::Color c, Vision v) {
  const Mat* m = v == Vision::Protanopia     ? &kProtanopia
                 : v == Vision::Deuteranopia ? &kDeuteranopia
                 : v == Vision::Tritanopia   ? &kTritanopia
                                             : nullptr;
  // Normal vision skips the trip through linear light, so the colour comes back bit for bit,
  // unclamped.
  if (!m) return c;
  auto o = apply(*m, {toLinear(c.r), toLinear(c.g), toLinear(c.b)});
  return {toSrgb(o[0]), toSrgb(o[1]), toSrgb(o[2]), c.a};
}

void simulateVision(PixelImage& image, Vision v) {
  if (v == Vision::Normal) return;
  // Alpha bytes are left as they are, and so is an incomplete pixel at the end.
  for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
    eng::Color c{image.rgba[i] / 255.0f, image.rgba[i + 1] / 255.0f, image.rgba[i + 2] / 255.0f, 1};
    eng::Color s = simulateVision(c, v);
    image.rgba[i] = static_cast<std::uint8_t>(std::lround(s.r * 255));
    image.rgba[i + 1] = static_cast<std::uint8_t>(std::lround(s.g * 255));
    image.rgba[i + 2] = static_cast<std::uint8_t>(std::lround(s.b * 255));
  }
}

float deltaE76(eng::Color a, eng::Color b) {
  auto p = lab(a), q = lab(b);
  return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
}

}  // namespace fe
