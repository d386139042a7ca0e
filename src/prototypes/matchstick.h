// A stand-alone coloured stick that can be highlighted and slid to a point.
#pragma once

#include "engine/world.h"

namespace mf {

class Matchstick : public eng::Component {
 public:
  eng::Color matchstickColor{1, 1, 1, 1};
  bool isHighlighted = false;
  eng::Ref<eng::Renderer> rend;

  void SetColor(eng::Color color);
  eng::Color GetColor() const { return matchstickColor; }
  void Highlight(bool highlight);
  void MoveTo(eng::Vec3 newPosition);

 private:
  eng::Routine MoveAnimation(eng::Vec3 target, float duration);
};

}  // namespace mf
