// The input state of one frame: pointer, touches and keys, written by the front end or runner.
#pragma once

#include <set>
#include <vector>

#include "engine/math.h"

namespace eng {

enum class Key { K, Q, Up, Escape };

struct Touch {
  int id = 0;
  Vec2 position;
  enum class Phase { Began, Moved, Stationary, Ended } phase = Phase::Began;
};

struct FrameInput {
  Vec2 pointer;           // pixels from the bottom-left of the screen
  bool pressed = false;   // primary button or first touch went down this frame
  bool released = false;  // ... went up this frame
  bool held = false;
  std::vector<Touch> touches;
  std::set<Key> keysDown;  // went down this frame
  std::set<Key> keysHeld;

  bool keyDown(Key k) const { return keysDown.count(k) != 0; }
  bool keyHeld(Key k) const { return keysHeld.count(k) != 0; }
  // Clears what happened this frame, keeping what is held.
  void endFrame() {
    pressed = released = false;
    keysDown.clear();
    std::vector<Touch> kept;
    for (auto t : touches)
      if (t.phase != Touch::Phase::Ended) {
        t.phase = Touch::Phase::Stationary;
        kept.push_back(t);
      }
    touches = kept;
  }
};

}  // namespace eng
