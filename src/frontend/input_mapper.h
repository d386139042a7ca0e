// SDL mouse, touch, key and window events turned into the game's input of one frame.
#pragma once

#include <SDL2/SDL.h>

#include <map>
#include <vector>

#include "engine/world.h"

namespace fe {

// What an event means for the frame loop beyond the game's input.
enum class WindowSignal { None, Quit, Pause, Resume };

// Collects the events that arrive between two frames and writes them into the world's
// FrameInput just before the frame runs. Pointer positions go through the letterbox into
// device screen pixels. A press on an interface button clicks the button instead of reaching
// the game, and its release is kept from the game too, so a tap on the interface never turns
// a match. Touch comes as touch only: SDL's mouse events made up from touches are ignored.
class InputMapper {
 public:
  void setWindow(int windowWidth, int windowHeight, int deviceWidth, int deviceHeight);
  // The debug keys (K, Q, Up) reach the game only when on; Escape and back always do.
  void setDebugKeys(bool on) { debugKeys_ = on; }
  WindowSignal handle(const SDL_Event& e, const eng::World& world);
  // Writes this frame's input into `in` (normally world.input()) and runs the clicks of
  // buttons pressed since the last frame.
  void apply(eng::FrameInput& in);
  // Lets go of everything held (focus lost: the matching releases may never arrive).
  void releaseAll();
  int buttonClicks() const { return clicks_; }

 private:
  eng::Vec2 toDevice(float wx, float wy) const;
  void press(eng::Vec2 p, const eng::World& world);
  void release(eng::Vec2 p);

  int windowW_ = 540, windowH_ = 960, deviceW_ = 1080, deviceH_ = 1920;
  eng::Vec2 pointer_;
  bool pressed_ = false, released_ = false, held_ = false;
  bool swallowed_ = false;  // the held press went to a button
  bool debugKeys_ = false;
  SDL_FingerID primaryFinger_ = 0;
  bool primaryIsTouch_ = false;
  std::map<SDL_FingerID, int> fingerIds_;  // SDL finger -> small touch id
  int nextTouchId_ = 0;
  std::vector<eng::Touch> touches_;  // touch state as the game will see it
  std::vector<eng::Key> keysDown_;
  std::vector<eng::Key> keysHeld_;
  std::vector<eng::Ref<eng::Button>> clicks_pending_;
  int clicks_ = 0;
};

}  // namespace fe
