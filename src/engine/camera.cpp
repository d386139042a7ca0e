// Orthographic top-down projection between screen pixels and world positions.
#include "engine/camera.h"

#include "engine/world.h"

namespace eng {

// Maps pixels to world x and z and back by laying the screen over a rectangle centred on the
// camera's object, 2 * orthographicSize high and widened by the aspect ratio. Both directions
// share halfWidth, so they undo each other.
int Camera::screenWidth() const {
  auto* d = world().services().device;
  return d->screenWidth();
}
int Camera::screenHeight() const {
  auto* d = world().services().device;
  return d->screenHeight();
}

float Camera::halfWidth() const {
  int h = screenHeight();
  return h > 0 ? orthographicSize * static_cast<float>(screenWidth()) / static_cast<float>(h) : 0;
}

Ray Camera::screenPointToRay(Vec2 s) const {
  Vec3 p = object().position();
  float w = static_cast<float>(screenWidth()), h = static_cast<float>(screenHeight());
  // With halfWidth 5 on a 1000-pixel-wide screen, s.x = 750 gives (0.75 - 0.5) * 2 * 5, which is
  // 2.5 right of the camera.
  float x = p.x + (s.x / w - 0.5f) * 2 * halfWidth();
  float z = p.z + (s.y / h - 0.5f) * 2 * orthographicSize;
  return {{x, p.y, z}, {0, -1, 0}};
}

Vec3 Camera::worldToScreenPoint(Vec3 wp) const {
  Vec3 p = object().position();
  float w = static_cast<float>(screenWidth()), h = static_cast<float>(screenHeight());
  float hw = halfWidth();
  float sx = hw > 0 ? ((wp.x - p.x) / (2 * hw) + 0.5f) * w : 0;
  float sy = orthographicSize > 0 ? ((wp.z - p.z) / (2 * orthographicSize) + 0.5f) * h : 0;
  return {sx, sy, p.y - wp.y};
}

}  // namespace eng
