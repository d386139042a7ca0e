// A tiny board built by hand for refill tests: cells with floors and colliders, a hidden board
// controller with materials and neighbour slots, and matches placed cell by cell.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board/grid_box.h"
#include "board/grid_controller.h"
#include "engine/services/random.h"
#include "engine/world.h"
#include "pieces/match.h"

namespace mf::test {

class HandBoard {
 public:
  // `rows` rows of eight empty cells laid out like a level scene.
  explicit HandBoard(int rows, std::uint32_t seed = 1);

  // Puts a match of `colour` with recorded angle `recorded` into cell g. A settled match is
  // the cell's activeMatch and stands in sceneMatchList; an unsettled one (dropping in) is
  // only the cell's match.
  Match* place(int g, int colour, float recorded = 0, bool settled = true);
  // Fills every empty cell with a settled match, colours cycling 0, 1, 2.
  void fill();
  // Takes the match of cell g off the board as a burnt-out match is: destroyed, cell freed.
  void burnOut(int g);
  // Runs frames of dt seconds.
  void frames(int n, double dt = 0.01);
  std::vector<std::string> logSince(std::size_t from) const;

  GridBox& cell(int g) { return *cells.at(static_cast<std::size_t>(g)); }
  eng::Vec3 cellPos(int g) { return cell(g).object().position(); }

  eng::Random random;
  std::unique_ptr<eng::World> world;
  GridController* gc = nullptr;
  std::vector<GridBox*> cells;
  int rows = 0;
};

// The template of the hand board's new matches: a match piece with a two-slot body.
eng::Prefab handMatchTemplate();

}  // namespace mf::test
