// A small world built by hand for match and burn tests: a hidden board controller with cells,
// the feedback managers, and copies of the real match template placed where a test wants.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "board/grid_box.h"
#include "board/grid_controller.h"
#include "effects/effect_manager.h"
#include "effects/sound_manager.h"
#include "engine/services/haptics.h"
#include "engine/world.h"
#include "pieces/match.h"

namespace mf::test {

class MiniWorld {
 public:
  // `rows` rows of eight cells laid out like a level scene; nothing is placed in them.
  explicit MiniWorld(int rows = 4);

  // A copy of the match template in cell g at Y angle `angle`, settled in the cell.
  Match* put(int g, float angle, int colour = 0);
  // A copy at any position, in no cell (gridNumber -1).
  Match* putAt(eng::Vec3 position, float angle, int colour = 0);
  // Frames of dt seconds; the first one starts everything placed so far.
  void frames(int n, double dt = 1.0 / 60.0);
  // Frames until no match burns any more (at most maxFrames); false when time ran out.
  bool burnOut(int maxFrames = 600);
  int logCount(const std::string& part) const;

  eng::RecordingHaptics haptics;
  std::unique_ptr<eng::World> world;
  GridController* gc = nullptr;
  EffectManager* fx = nullptr;
  SoundManager* sound = nullptr;
  std::vector<GridBox*> cells;
  eng::Prefab tpl;
  int rows = 0;
};

}  // namespace mf::test
