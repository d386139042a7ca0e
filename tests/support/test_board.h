// The tests' one board fixture: a board written as text, run either as a whole level scene
// (the game's start-up, the recording services, scripted input) or held (the cells, the board
// controller and the feedback managers only, with the controller never started, so that
// nothing happens unless the test does it).
//
// A text board is one string a row, eight cells a row, cells split by single spaces:
//
//   0h 1v 2H 3V   a match: its colour digit, then its Y angle: h 0, v 90, H 180, V 270 degrees
//   --            a quiet filler: a vertical match of colour 1 where row + column is even and
//                 of colour 2 where it is odd, so that no filler touches one of its own colour
//   ..            an empty cell (held boards only: a level scene fills every cell)
//
// so that a test shows the cells it is about where they lie and leaves the rest quiet:
//
//   TestBoard g({"-- -- -- -- -- -- -- --",
//                "0v 0h 0v -- -- -- -- --"},  // three of colour 0 joined at cell 9
//               {.moves = 6, .goals = {{0, 3}}});
//   g.start();
//   g.seconds(2);  // the scan has burnt the three: the goal is reached
//
//   TestBoard b({".. .. .. .. .. .. .. ..",
//                ".. 0h 0v .. .. .. .. .."}, {.held = true});
//   b.activeAt(9)->MatchHitList();  // {the match of cell 10}
//
// A malformed row throws std::invalid_argument naming the row.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board/grid_box.h"
#include "board/grid_controller.h"
#include "board/level_file.h"
#include "effects/effect_manager.h"
#include "effects/sound_manager.h"
#include "engine/services/recording.h"
#include "engine/world.h"
#include "flow/game_manager.h"
#include "flow/ui_manager.h"
#include "input/manager.h"
#include "pieces/burn_scan.h"
#include "pieces/match.h"
#include "scenes/game.h"
#include "stalemate/stalemate.h"

namespace mf::test {

// The cells of a text board in cell order. An empty cell ("..") has colour -1 and is refused
// unless `allowEmpty`.
std::vector<LevelCell> parseBoard(const std::vector<std::string>& rows, bool allowEmpty = false);

// `rows` rows of one cell token each: uniformBoard(3, "--") is a quiet board, uniformBoard(2,
// "..") an empty one.
std::vector<std::string> uniformBoard(int rows, const std::string& cell);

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

struct BoardOptions {
  // The level's one mission and its automatic burn scan; a held controller takes the moves,
  // the colours 0 .. colours - 1 and the scan switch as its own values.
  int moves = 20;
  int colours = 3;
  std::vector<LevelGoal> goals{{0, 10}};
  bool otoControl = true;
  std::uint32_t seed = 1;  // the world's one random generator
  // Held: no level scene. The cells lie as a level scene's (floors on the cell layer with their
  // neighbour slots), the controller holds them, the real match template, the colour materials
  // and the four quarter turns, but stays inactive: no start-up, burn scan, move check or refill
  // runs unless the test calls it, and burns take 0.001 s a step. The text's matches stand
  // settled in their cells. A held board of no rows is a bare world: the services and nothing
  // else.
  bool held = false;
  double step = 1.0 / 60.0;  // seconds a frame
};

// A held board at the level scene's frame step: TestBoard b(rows, kHeld).
inline const BoardOptions kHeld{.held = true};

class TestBoard {
 public:
  // A level scene of the text board (see start()), or a held board.
  explicit TestBoard(const std::vector<std::string>& rows, BoardOptions options = {});
  // A level scene of a level file, or of a build of them with its table.
  explicit TestBoard(LevelFile level, std::uint32_t seed = 1);
  TestBoard(std::vector<LevelFile> levels, LevelDataSO table, std::uint32_t seed = 1);
  ~TestBoard();
  TestBoard(const TestBoard&) = delete;
  TestBoard& operator=(const TestBoard&) = delete;

  // Both kinds.
  void frames(int n);      // frames of the board's step; on a held board the first one
                           // starts everything placed so far
  void seconds(double s);  // ceil(s / step) frames
  eng::World& world();
  GridController& grid();
  GridBox& cell(int g) { return *grid().gridBoxList.at(static_cast<std::size_t>(g)); }
  Match* activeAt(int g) { return cell(g).activeMatch.get(); }
  int frameCount() const { return frames_; }
  // Debug lines written since the board was made (the world keeps only the recent ones).
  int logCount(const std::string& part) const;
  std::vector<std::string> logSince(std::size_t from) const;
  // A canvas object, for interface components tested on their own.
  eng::Object* canvas();

  // Level scenes.
  // Loads the scene and runs its first frame (every start-up step has run after it).
  void start(int scene = 2);
  void press(int cell);  // one frame
  void release();        // one frame
  void tap(int cell) {
    press(cell);
    release();
  }
  void key(eng::Key k);  // down for one frame
  // Frames until nothing turns, burns, falls or drops in, no refill is due and no shuffle
  // runs; false when maxFrames passed first.
  bool settle(int maxFrames = 3000);
  eng::Vec2 screenOf(int cell);
  Stalemate& stalemate() { return Stalemate::Of(grid()); }
  BurnScan& burnScan() { return BurnScan::Of(grid()); }
  Manager& manager() { return *Manager::instance; }
  UIManager& ui() { return *UIManager::instance; }
  GameManager& gm() { return *GameManager::instance; }

  // Held boards.
  // A copy of the match template in cell g: colour, Y angle (also the recorded angle). A
  // settled match is the cell's activeMatch, can be tapped and stands in sceneMatchList; an
  // unsettled one (dropping in) is only the cell's match.
  Match* put(int g, int colour, float angle = 0, bool settled = true);
  // A copy at any position, in no cell (gridNumber -1).
  Match* putAt(eng::Vec3 position, int colour, float angle = 0);
  // Takes the match of cell g off the board as a burnt-out match is: destroyed, cell freed.
  void remove(int g);
  // Frames until no match burns any more; false when maxFrames passed first.
  bool burnOut(int maxFrames = 600);
  EffectManager& effects() { return *effects_; }
  SoundManager& sound() { return *sound_; }

  TestServices s;
  std::vector<std::string> log;  // every debug line of the game
  std::unique_ptr<Game> game;    // level scenes only

 private:
  void hold(const std::vector<std::string>& rows, const BoardOptions& options);
  void stepFrame();

  std::unique_ptr<eng::World> heldWorld_;
  GridController* heldGrid_ = nullptr;
  EffectManager* effects_ = nullptr;
  SoundManager* sound_ = nullptr;
  int rows_ = 0;  // held boards
  double step_ = 1.0 / 60.0;
  int frames_ = 0;
};

}  // namespace mf::test
