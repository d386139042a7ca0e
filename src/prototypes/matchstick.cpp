// The stand-alone stick: colour, yellow highlight and a per-frame slide to a point.
#include "prototypes/matchstick.h"

#include <algorithm>

namespace mf {

namespace {
constexpr eng::Color kHighlightYellow{1, 0.9215686f, 0.0156863f, 1};
}

void Matchstick::SetColor(eng::Color color) {
  matchstickColor = color;
  if (rend) rend->material()->color = color;
}

// The yellow goes only to the material; matchstickColor keeps the stick's own colour, so switching
// off can restore it.
void Matchstick::Highlight(bool highlight) {
  isHighlighted = highlight;
  if (rend) rend->material()->color = highlight ? kHighlightYellow : matchstickColor;
}

void Matchstick::MoveTo(eng::Vec3 newPosition) {
  startRoutine(MoveAnimation(newPosition, 0.5f));
}

eng::Routine Matchstick::MoveAnimation(eng::Vec3 target, float duration) {
  const eng::Vec3 start = object().position();
  float t = 0;
  // A duration of zero or less skips the loop, so the division below never meets zero.
  while (t < duration) {
    // With duration 0.5, t = 0.125 puts the stick a quarter of the way.
    object().setPosition(start + (target - start) * std::clamp(t / duration, 0.0f, 1.0f));
    t += world().deltaTime();
    co_await eng::NextFrame{};
  }
  // The loop ends before drawing t >= duration, so this step lands exactly on the target.
  object().setPosition(target);
}

}  // namespace mf
