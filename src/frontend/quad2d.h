// One screen-space shape (rounded box, ellipse, star, rays, ring, glow, arc or text texture).
#pragma once

#include "engine/math.h"

namespace fe {

// The fragment shader draws each shape from a distance function, so edges stay smooth at any
// window scale and no sprite images are needed.
enum class Shape {
  RoundRect = 0,
  Ellipse = 1,
  Star = 2,     // five points; extra = inner radius as a fraction of the outer
  Rays = 3,     // a sunburst; extra = number of rays
  Texture = 4,  // the texture's colour times the quad's colour
  Ring = 5,     // extra = thickness in pixels
  Glow = 6,     // a soft radial falloff
  Arc = 7,      // the lower half of a ring (a smile); extra = thickness in pixels
};
constexpr int kShapeCount = 8;
constexpr unsigned shapeBit(Shape s) {
  return 1u << static_cast<int>(s);
}
constexpr unsigned kAllShapes = (1u << kShapeCount) - 1;

// Positions and sizes in device screen pixels, y up; angle in degrees, counter-clockwise.
struct Quad2D {
  eng::Vec2 center;
  eng::Vec2 half;  // half width and height of the shape
  float angle = 0;
  eng::Color color{1, 1, 1, 1};
  Shape shape = Shape::RoundRect;
  float radius = 0;  // corner radius of a RoundRect
  float soft = 0;    // edge blur in pixels (0: just anti-aliased)
  float extra = 0;
  unsigned texture = 0;  // GL texture of a Texture quad
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

}  // namespace fe
