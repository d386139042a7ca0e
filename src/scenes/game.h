// One running game: the services, the world, the build (scenes 0, 1 and the level scenes)
// and the level table, with the scene builder that makes each scene by its number.
#pragma once

#include <memory>

#include "board/level_data.h"
#include "board/level_file.h"
#include "engine/world.h"

namespace mf {

class Game {
 public:
  // `levels` are the level scenes in build order (scene 2 and up); `table` the shipped level
  // table. The services must outlive the game.
  Game(eng::Services services, std::vector<LevelFile> levels, LevelDataSO table);
  ~Game();

  eng::World& world() { return *world_; }
  const eng::World& world() const { return *world_; }
  int sceneCount() const { return static_cast<int>(levels_.size()) + 2; }
  const std::vector<LevelFile>& levels() const { return levels_; }
  LevelDataSO& table() { return table_; }
  // The world's services: absent ones are stand-ins that do nothing.
  const eng::Services& services() const { return world_->services(); }

  // Loads the first scene (0 runs the whole start-up) at the start of the next frame.
  void start(int scene);
  // True when no match turns, burns, falls or drops in, no refill is due and no shuffle runs.
  bool settled() const;
  // One frame of dt seconds.
  void step(double dt) { world_->step(dt); }

 private:
  void buildScene(eng::World& w, int index);

  std::vector<LevelFile> levels_;
  LevelDataSO shippedTable_;
  LevelDataSO table_;  // the table as the running scene sees it (the remote may overwrite it)
  std::unique_ptr<eng::World> world_;
};

}  // namespace mf
