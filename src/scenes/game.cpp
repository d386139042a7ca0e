// One running game: builds scene 0 (service start-up), 1 (boot) and the level scenes by number.
#include "scenes/game.h"

#include "board/grid_controller.h"
#include "pieces/match.h"
#include "scenes/level_scene.h"
#include "scenes/resources.h"

namespace mf {

Game::Game(eng::Services services, std::vector<LevelFile> levels, LevelDataSO table)
    : levels_(std::move(levels)),
      shippedTable_(std::move(table)),
      table_(shippedTable_),
      world_(std::make_unique<eng::World>(services)) {
  loadGameResources(world_->resources());
  world_->setSceneBuilder([this](eng::World& w, int index) { buildScene(w, index); }, sceneCount());
}

Game::~Game() = default;

void Game::start(int scene) {
  // The advert service starts with the app; the advert manager asks for its banner once the
  // service reports that it has started.
  world_->services().ads->start();
  world_->loadScene(scene);
}

bool Game::settled() const {
  GridController* g = GridController::instance.get();
  if (!g) return true;
  if (g->shuffle || world_->anyScheduled(GridController::kPositionControlCall) ||
      g->activeBurnedCount > 0)
    return false;
  auto busy = [&](const Match* m) {
    return m && (m->rotating || m->burn || world_->isTweening(&m->object()));
  };
  for (auto& m : g->sceneMatchList)
    if (busy(m.get())) return false;
  for (auto& c : g->gridBoxList)
    if (c && busy(c->match.get())) return false;
  return true;
}

void Game::buildScene(eng::World& w, int index) {
  if (index == 0) return buildServiceScene(w);
  if (index == 1) return buildBootScene(w, levels_.empty() ? 5 : levels_.back().returnLevel);
  int level = index - 2;
  if (level < 0 || level >= static_cast<int>(levels_.size())) {
    // Nothing loads a scene the build does not have (the boot and next-level steps check the
    // stored number first); an empty scene keeps the game alive if one ever slips through.
    w.log("scene " + std::to_string(index) + " is not in the build");
    return;
  }
  // The remote override changes the table in memory only, afresh at every level start.
  table_ = shippedTable_;
  buildLevelScene(w, levels_[static_cast<std::size_t>(level)], &table_, levels_);
}

}  // namespace mf
