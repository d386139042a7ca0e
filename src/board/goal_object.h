// A goal widget: the sprite of a colour and the count of matches of it still to burn.
#pragma once

#include "engine/ui.h"
#include "engine/world.h"

namespace mf {

class GoalObject : public eng::Component {
 public:
  eng::Ref<eng::Text> goalText;
  eng::Ref<eng::Image> image;  // the widget's own image, showing the colour's sprite
  int colorNumber = 0;
  int goal = 0;
  bool isTrue = false;

  void SetGoalObject(eng::SpritePtr sprite, int colour, int goalCount);
  void TextUpdate();
  void AddCount();
};

}  // namespace mf
