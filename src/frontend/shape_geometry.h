// Where a screen shape is drawn: the quad each shape needs (a glow only as far as it still
// shows), the screen box it can touch, and the vertices the shape shader reads.
#pragma once

#include <vector>

#include "engine/math.h"
#include "frontend/quad2d.h"

namespace fe {

// A screen rectangle in device pixels: [x0, x1) x [y0, y1).
struct ShapeBox {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool overlaps(const ShapeBox& o) const {
    return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
  }
};

// Floats per vertex: position, local position, colour, half size, radius, blur, shape, extra, uv.
constexpr int kShapeVertexFloats = 16;
// A quad is four corners drawn as two triangles through a shared list of indices: the vertex
// stage runs four times a quad instead of six.
constexpr int kQuadCorners = 4, kQuadIndices = 6;

// The glow's falloff as the shape shader computes it, at rr = distance / half size.
double glowFalloff(double rr);
// How far out, as a fraction of its half size, a glow of this opacity still changes an 8-bit
// pixel: past it the glow blends in less than half a level, which rounds to nothing (with a
// tenth to spare for the driver's own exp). 0 when the whole glow is that faint.
float glowReach(float alpha);
// Half the width and height of the geometry a quad is drawn on: a shape reaches past its edge
// by its blur and a pixel, so soft edges are not cut; a glow only as far as it still shows.
// px is the device pixels per drawn pixel.
eng::Vec2 reachOf(const Quad2D& q, float px);
// The screen box a quad can touch, soft edge included.
ShapeBox boxOf(const Quad2D& q, float px);
// Appends the quad's four corners (nothing for a glow too faint to show anywhere).
void appendQuad(std::vector<float>& out, const Quad2D& q, float px);

}  // namespace fe
