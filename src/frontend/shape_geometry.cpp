// Glow reach, shape boxes and corner vertices of the screen shapes.
#include "frontend/shape_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace fe {
namespace {

// The sine and cosine of a turn in degrees; most quads are not turned at all.
void sinCos(float degrees, float& s, float& c) {
  if (degrees == 0) {
    s = 0;
    c = 1;
    return;
  }
  s = std::sin(degrees * eng::kDegToRad);
  c = std::cos(degrees * eng::kDegToRad);
}

}  // namespace

double glowFalloff(double rr) {
  const double s = std::clamp((rr - 0.75) / 0.25, 0.0, 1.0);
  return std::exp(-3.5 * rr * rr) * (1.0 - s * s * (3.0 - 2.0 * s));
}

float glowReach(float alpha) {
  constexpr int kSteps = 256;
  // The falloff at rr = i / kSteps, falling from 1 at the centre to 0 at the edge.
  static const std::array<float, kSteps + 1> falloff = [] {
    std::array<float, kSteps + 1> t{};
    for (int i = 0; i <= kSteps; ++i)
      t[static_cast<std::size_t>(i)] =
          static_cast<float>(glowFalloff(static_cast<double>(i) / kSteps));
    return t;
  }();
  constexpr float kUnseen = 0.9f * 0.5f / 255.0f;
  if (!(alpha > kUnseen)) return 0;
  // The first step where the glow is too faint to show; everything past it is fainter still.
  const auto at = std::partition_point(falloff.begin(), falloff.end(),
                                       [&](float a) { return alpha * a >= kUnseen; });
  return static_cast<float>(at - falloff.begin()) / kSteps;
}

eng::Vec2 reachOf(const Quad2D& q, float px) {
  if (q.shape == Shape::Texture) return q.half;
  if (q.shape == Shape::Glow) {
    const float r = glowReach(q.color.a);
    // The shader's least half size, so a glow of none is not drawn larger than it shows.
    return {r * std::max(q.half.x, 0.001f), r * std::max(q.half.y, 0.001f)};
  }
  const float margin = q.soft + 2 * px;
  return {q.half.x + margin, q.half.y + margin};
}

ShapeBox boxOf(const Quad2D& q, float px) {
  // The quad's corners as appendQuad() places them, and a pixel more for the rasteriser's
  // rounding.
  const eng::Vec2 reach = reachOf(q, px);
  const float ex = reach.x, ey = reach.y;
  float s = 0, c = 1;
  sinCos(q.angle, s, c);
  s = std::fabs(s);
  c = std::fabs(c);
  float hx = ex * c + ey * s + px, hy = ex * s + ey * c + px;
  return {q.center.x - hx, q.center.y - hy, q.center.x + hx, q.center.y + hy};
}

void appendQuad(std::vector<float>& out, const Quad2D& q, float px) {
  const eng::Vec2 reach = reachOf(q, px);
  const float ex = reach.x, ey = reach.y;
  if (ex <= 0 || ey <= 0) return;  // a glow too faint to show anywhere
  float s = 0, c = 1;
  sinCos(q.angle, s, c);
  const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  float du = q.u1 - q.u0, dv = q.v1 - q.v0;
  auto vertex = [&](int i) {
    float lx = corners[i][0] * ex, ly = corners[i][1] * ey;
    float x = q.center.x + lx * c - ly * s, y = q.center.y + lx * s + ly * c;
    // Texture rows run from the top: v0 belongs to the upper edge.
    float u = q.u0 + (corners[i][0] * 0.5f + 0.5f) * du;
    float v = q.v0 + (0.5f - corners[i][1] * 0.5f) * dv;
    const float data[kShapeVertexFloats] = {x,
                                            y,
                                            lx,
                                            ly,
                                            q.color.r,
                                            q.color.g,
                                            q.color.b,
                                            q.color.a,
                                            q.half.x,
                                            q.half.y,
                                            q.radius,
                                            q.soft,
                                            static_cast<float>(q.shape),
                                            q.extra,
                                            u,
                                            v};
    out.insert(out.end(), data, data + kShapeVertexFloats);
  };
  for (int i = 0; i < kQuadCorners; ++i) vertex(i);
}

}  // namespace fe
