// A level scene running headless with recording services, for behaviour tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "board/grid_controller.h"
#include "board/level_file.h"
#include "engine/services/recording.h"
#include "flow/game_manager.h"
#include "flow/ui_manager.h"
#include "input/manager.h"
#include "pieces/burn_scan.h"
#include "pieces/match.h"
#include "scenes/game.h"
#include "stalemate/stalemate.h"

namespace mf::test {

// A board written row by row, eight tokens a row: colour digit then turn letter,
// h = 0, v = 90, H = 180, V = 270 degrees. "0h 1v 2H 3V 0h 1v 2H 3V".
std::vector<LevelCell> parseBoard(const std::vector<std::string>& rows);

// A level of the given rows with one mission: moves, colours and goals (colour, count).
LevelFile makeLevel(const std::vector<std::string>& rows, int moves = 20, int colours = 3,
                    std::vector<LevelGoal> goals = {{0, 10}});

// Two rows of three colours where no match touches one of its colour and no cell offers a
// move; the burn scan off. A board on which nothing happens by itself.
LevelFile stillTwoRowLevel();

// The shipped build list and table.
std::vector<LevelFile> shippedLevels();
LevelDataSO shippedTable();

using TestServices = eng::RecordingServices;

class TestGame {
 public:
  explicit TestGame(LevelFile level, std::uint32_t seed = 1);
  TestGame(std::vector<LevelFile> levels, LevelDataSO table, std::uint32_t seed = 1);

  // Loads the scene and runs its first frame (every start-up step has run after it).
  void start(int scene = 2);
  void frames(int n);
  void seconds(double s);  // ceil(s * 60) frames
  void press(int cell);    // one frame
  void release();          // one frame
  void tap(int cell) {
    press(cell);
    release();
  }
  void key(eng::Key k);  // down for one frame
  // Frames until nothing turns, burns, falls or drops in, no refill is due and no shuffle
  // runs; false when maxFrames passed first.
  bool settle(int maxFrames = 3000);

  eng::World& world() { return game->world(); }
  GridController& grid() { return *GridController::instance; }
  Stalemate& stalemate() { return Stalemate::Of(grid()); }
  BurnScan& burnScan() { return BurnScan::Of(grid()); }
  Manager& manager() { return *Manager::instance; }
  UIManager& ui() { return *UIManager::instance; }
  GameManager& gm() { return *GameManager::instance; }
  GridBox& cell(int g) { return *grid().gridBoxList.at(static_cast<std::size_t>(g)); }
  Match* activeAt(int g) { return cell(g).activeMatch.get(); }
  eng::Vec2 screenOf(int cell);
  int frameCount() const { return frames_; }

  TestServices s;
  std::vector<std::string> log;  // every debug line of the game (the world keeps the recent ones)
  std::unique_ptr<Game> game;

 private:
  void stepFrame();
  int frames_ = 0;
};

}  // namespace mf::test
