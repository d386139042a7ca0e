// Mark shapes: built from the batch's distance-field shapes, so they stay crisp at any size.
#include "frontend/marks.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "frontend/mesh_builder.h"

namespace fe {

Mark markOf(int colour) {
  int i = ((colour % kMarkCount) + kMarkCount) % kMarkCount;
  return static_cast<Mark>(i);
}

int colourNumberIn(const std::string& name) {
  std::size_t end = name.size(), start = end;
  while (start > 0 && std::isdigit(static_cast<unsigned char>(name[start - 1]))) --start;
  if (start == end || end - start > 6) return -1;
  return std::stoi(name.substr(start));
}

void addMark(Batch2D& batch, int colour, eng::Vec2 centre, float size, float angle,
             eng::Color ink) {
  const float h = size / 2;
  auto quad = [&](Shape s, float hw, float hh, float a, float radius = 0, float extra = 0) {
    Quad2D q;
    q.shape = s;
    q.center = centre;
    q.half = {hw, hh};
    q.angle = angle + a;
    q.color = ink;
    q.radius = radius;
    q.extra = extra;
    batch.add(q);
  };
  switch (markOf(colour)) {
    case Mark::Dot:  // a full disc as wide as the ring's hole: the ring is everything it is not
      quad(Shape::Ellipse, h * 0.5f, h * 0.5f, 0);
      break;
    case Mark::Ring:  // hollow, with a thick stroke
      quad(Shape::Ring, h * 0.9f, h * 0.9f, 0, 0, std::max(1.5f, size * 0.2f));
      break;
    case Mark::Square:
      quad(Shape::RoundRect, h * 0.62f, h * 0.62f, 0, h * 0.08f);
      break;
    case Mark::Star:
      quad(Shape::Star, h, h, 0, 0, 0.45f);
      break;
    case Mark::Bar:  // across the stick: the stick runs along the mark's local x
      quad(Shape::RoundRect, h * 0.22f, h * 0.95f, 0, h * 0.1f);
      break;
    case Mark::Cross:
      quad(Shape::RoundRect, h * 0.95f, h * 0.2f, 45, h * 0.1f);
      quad(Shape::RoundRect, h * 0.95f, h * 0.2f, -45, h * 0.1f);
      break;
  }
}

namespace {
// Ink of the marks: near-white reads on every head, which is its colour in shade.
constexpr eng::Color kHeadInk{1.0f, 0.98f, 0.94f, 0.95f};
// The head's top in the stick mesh's unit space (x along the stick), and its width across.
constexpr eng::Vec3 kHeadTop{kStickHeadX, kStickHeadTop, 0};
constexpr float kHeadWidth = kStickHeadWidth;
}  // namespace

float headMarkSize(float stickThickness) {
  return kHeadWidth * std::fabs(stickThickness) * 0.95f;
}

void addHeadMark(Batch2D& batch, const eng::Object& o, const eng::Renderer& r,
                 const eng::Camera& cam) {
  if (r.mesh != eng::Mesh::Stick || r.materials.empty() || !r.materials[0]) return;
  const int colour = r.materials[0]->colour;
  if (colour < 0) return;
  const float unit = static_cast<float>(cam.screenHeight()) / (2 * cam.orthographicSize);
  eng::Vec3 s = eng::mul(o.lossyScale(), r.meshScale);
  eng::Mat3 rot = o.rotation();
  eng::Vec3 head = o.position() + rot * eng::mul(kHeadTop, s);
  eng::Vec3 along = rot.c0;
  eng::Vec3 p = cam.worldToScreenPoint(head);
  float size = headMarkSize(s.z) * unit;
  addMark(batch, colour, {p.x, p.y}, size, std::atan2(along.z, along.x) / eng::kDegToRad, kHeadInk);
}

}  // namespace fe
