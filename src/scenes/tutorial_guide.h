// Scene wiring of the teaching levels: hands that tap, and a tutorial hand that goes once its
// taught move (a turn of the match it points at) has been made.
#pragma once

#include "engine/ui.h"
#include "engine/world.h"

namespace mf {

class Match;

// On a hand picture: a tap, over and over — the finger dips towards the cell and presses. The
// picture is drawn at the screen layout's scale.
class HandTap : public eng::Component {
 public:
  // Keeps the hand on the screen point of a world position (a cell's centre), `offset`
  // interface units from it, wherever the camera shows that position.
  void follow(eng::Vec3 world, eng::Vec2 offset) {
    target_ = world;
    offset_ = offset;
    following_ = true;
  }
  void start() override;
  void update() override;

 private:
  eng::Vec2 base_;
  eng::Vec3 target_;
  eng::Vec2 offset_;
  bool following_ = false;
};

// Watches the match in `taughtCell`; once it turns, burns or is gone, closes the tutorial hand.
class TutorialCloser : public eng::Component {
 public:
  int taughtCell = -1;
  eng::Ref<eng::Object> hand;     // the step's hand
  eng::Ref<eng::Object> caption;  // shown while the hand is
  void update() override;

 private:
  eng::Ref<Match> taught_;
  bool closed_ = false;
};

}  // namespace mf
