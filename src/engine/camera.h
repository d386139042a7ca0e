// A top-down orthographic camera: rays through screen points and screen points of positions.
#pragma once

#include "engine/physics.h"

namespace eng {

// Looks straight down the world's -y axis with +z at the top of the screen. Screen points are
// in pixels from the bottom-left corner of the screen the device reports.
class Camera : public Component {
 public:
  Camera() { dataOnly_ = true; }
  float orthographicSize = 5;  // half the visible height in world units
  Color background{0.12f, 0.13f, 0.17f, 1};

  Ray screenPointToRay(Vec2 screen) const;
  Vec3 worldToScreenPoint(Vec3 world) const;  // z = distance in front of the camera
  float halfWidth() const;
  int screenWidth() const;
  int screenHeight() const;
};

}  // namespace eng
