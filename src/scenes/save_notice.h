// A small notice over the game while the player's progress is not being saved ("Progress not
// saved: the disk is full"), gone as soon as a save works again. It lives on its own canvas,
// kept across scene loads and drawn over everything, just below the top of the safe area, and
// takes no presses.
#pragma once

#include <functional>
#include <string>

#include "engine/ui.h"
#include "engine/world.h"

namespace mf {

class SaveNotice : public eng::Component {
 public:
  // Why progress is not being saved; empty while it is.
  std::function<std::string()> problem;
  eng::Ref<eng::Object> box;
  eng::Ref<eng::Text> text;

  // Makes the notice's objects in the world and asks `problem` once a frame (also while the
  // game is paused).
  static SaveNotice* install(eng::World& w, std::function<std::string()> problem);
  // The notice's text for a reason.
  static std::string textFor(const std::string& problem);

  void update() override { refresh(); }
  void pausedUpdate() override { refresh(); }
  void refresh();

 private:
  std::string shown_;
};

}  // namespace mf
