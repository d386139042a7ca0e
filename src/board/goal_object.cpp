// The goal widget: shows a colour's sprite and counts down the matches of it still to burn.
#include "board/goal_object.h"

#include <string>

namespace mf {

void GoalObject::SetGoalObject(eng::SpritePtr sprite, int colour, int goalCount) {
  eng::Image* img = image ? image.get() : object().getComponent<eng::Image>();
  if (img) img->sprite = std::move(sprite);
  colorNumber = colour;
  goal = goalCount;
  TextUpdate();
}

void GoalObject::TextUpdate() {
  if (goalText) goalText->text = std::to_string(goal);
}

void GoalObject::AddCount() {
  goal -= 1;
  if (goal > 0) {
    TextUpdate();
    return;
  }
  // Once reached, the widget stays reached and keeps showing 0 however often its colour burns.
  if (isTrue) return;
  goal = 0;
  isTrue = true;
  TextUpdate();
  world().services().audio->play(eng::SoundEffect::Goal);
}

}  // namespace mf
