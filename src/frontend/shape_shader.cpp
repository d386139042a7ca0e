// The shape shader: every Shape drawn from a distance function in the fragment stage.
#include "frontend/shape_shader.h"

namespace fe {
namespace {

// Assembles the GLSL for shapes whose outline is computed per pixel. The fragment text is a fixed
// head that opens main(), one snippet for each shape in the mask, and a tail that blends coverage
// into alpha and closes main(). shaderShapesFor() widens the mask of a run's shapes, and
// shapeFragmentShader() writes out the mask it is given. A shape's bit, its index in kShapeCode
// and the number in aShape.x must agree, or pixels run another shape's snippet.
const char* kVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aParams;
layout(location = 4) in vec2 aShape;
layout(location = 5) in vec2 aUV;
uniform vec2 uScreen;
out vec2 vLocal;
out vec4 vColor;
out vec4 vParams;
out vec2 vShape;
out vec2 vUV;
void main() {
  vLocal = aLocal;
  vColor = aColor;
  vParams = aParams;
  vShape = aShape;
  vUV = aUV;
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Distances are negative inside a shape, and edge() gives 0.5 on the outline. For h = (10, 6),
// radius 2 and p = (10, 0), roundBox() has q = (2, -4), so 2 + 0 - 2 = 0. The snippets share
// main()'s locals; h has a floor of 0.001 because some divide by it.
const char* kFragmentHead = R"(
in vec2 vLocal;
in vec4 vColor;
in vec4 vParams;
in vec2 vShape;
in vec2 vUV;
uniform sampler2D uTex;
uniform float uPx;
out vec4 fragColor;

float roundBox(vec2 p, vec2 b, float r) {
  vec2 q = abs(p) - b + vec2(r);
  return length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - r;
}
float star5(vec2 p, float r, float rf) {
  const vec2 k1 = vec2(0.809016994375, -0.587785252292);
  const vec2 k2 = vec2(-0.809016994375, -0.587785252292);
  p.x = abs(p.x);
  p -= 2.0 * max(dot(k1, p), 0.0) * k1;
  p -= 2.0 * max(dot(k2, p), 0.0) * k2;
  p.x = abs(p.x);
  p.y -= r;
  vec2 ba = rf * vec2(-k1.y, k1.x) - vec2(0.0, 1.0);
  float h = clamp(dot(p, ba) / dot(ba, ba), 0.0, r);
  return length(p - ba * h) * sign(p.y * ba.x - p.x * ba.y);
}
float edge(float d, float soft) { return 1.0 - smoothstep(-soft, soft, d); }

void main() {
  vec2 p = vLocal;
  vec2 h = max(vParams.xy, vec2(0.001));
  float soft = max(vParams.w, uPx) * 0.5;
  int shape = int(vShape.x + 0.5);
  float extra = vShape.y;
  float k = min(h.x, h.y);
  vec4 c = vColor;
  float a = 1.0;
)";

// What each Shape does to the colour c and the coverage a, in Shape order. The glow's code is
// the falloff glowFalloff() computes (shape_geometry.cpp).
const char* const kShapeCode[kShapeCount] = {
    // RoundRect
    "a = edge(roundBox(p, h, min(vParams.z, k)), soft);",
    // Ellipse
    "a = edge((length(p / h) - 1.0) * k, soft);",
    // Star
    "a = edge(star5(p, k, extra), soft);",
    // Rays
    R"(float ang = atan(p.y, p.x);
    float rr = length(p / h);
    float rays = smoothstep(0.35, 0.95, 0.5 + 0.5 * cos(ang * extra));
    a = rays * clamp(1.0 - rr, 0.0, 1.0) * smoothstep(0.05, 0.3, rr) + 0.35 * exp(-6.0 * rr * rr);)",
    // Texture
    "c *= texture(uTex, vUV);",
    // Ring
    "a = edge(abs(length(p) - (k - extra * 0.5)) - extra * 0.5, soft);",
    // Glow
    R"(float rr = length(p / h);
    a = exp(-3.5 * rr * rr) * (1.0 - smoothstep(0.75, 1.0, rr));)",
    // Arc
    R"(float ring = abs(length(p) - (k - extra * 0.5)) - extra * 0.5;
    a = edge(max(ring, p.y), soft);)",
};

// Shapes whose code is a handful of arithmetic steps, with no texture read and no exp or atan.
constexpr unsigned kCheapShapes = shapeBit(Shape::RoundRect) | shapeBit(Shape::Ellipse) |
                                  shapeBit(Shape::Star) | shapeBit(Shape::Ring) |
                                  shapeBit(Shape::Arc);

}  // namespace

const char* shapeVertexShader() {
  return kVertex;
}

unsigned shaderShapesFor(unsigned shapes) {
  shapes &= kAllShapes;
  if (!shapes) return kAllShapes;
  // Clearing the lowest set bit leaves something only when two or more are set: 6 & 5 is 4, but 4
  // & 3 is 0. Rays and Glow join only when the run itself has them.
  if ((shapes & (shapes - 1)) != 0 || shapes == shapeBit(Shape::RoundRect))
    shapes |= kCheapShapes | shapeBit(Shape::Texture);
  return shapes;
}

// A one-bit mask gives a shader that never tests the shape number, so it must draw that shape
// only. An empty mask adds no snippet and leaves plain vertex colour.
std::string shapeFragmentShader(unsigned shapes) {
  std::string s = kFragmentHead;
  const bool one = (shapes & (shapes - 1)) == 0;
  for (int i = 0; i < kShapeCount; ++i) {
    if (!(shapes & (1u << i))) continue;
    if (one) {
      // The braces give each snippet its own scope, as Rays and Glow both declare rr.
      s += std::string("  {\n    ") + kShapeCode[i] + "\n  }\n";
    } else {
      s += "  if (shape == " + std::to_string(i) + ") {\n    " + kShapeCode[i] + "\n  }\n";
    }
  }
  return s + "  fragColor = vec4(c.rgb, c.a * a);\n}\n";
}

}  // namespace fe
