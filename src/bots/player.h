// One headless game of one level played through taps on cells, as a player plays it: the
// world, its recording services and seeded generator, the frame step, and what a player can
// see of the board (colours, turns, goals, moves) read as plain rules data.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "board/level_file.h"
#include "board/rules.h"
#include "engine/services/recording.h"
#include "scenes/game.h"

namespace mf {

class GridController;

namespace bots {

// The board of the running level as rules data: a cell whose match stands in it is settled,
// a cell whose match burns is burning, every other cell (empty, or a match still dropping
// in) is empty.
rules::Board readBoard(const GridController& gc);
// The same into `out`, whose storage is used again.
void readBoard(const GridController& gc, rules::Board& out);

// The frame step of a bot game.
constexpr int kFramesPerSecond = 60;
// Frames a bot waits for a board that burns by itself before it taps on, as a player would.
constexpr int kPatience = 10 * 60;
// Frames after which a game that is still not decided counts as lost.
constexpr int kGameFrameLimit = 20 * 60 * 60;

// A colour goal as the goal widgets show it.
using GoalState = rules::Goal;

class Player {
 public:
  // One game of `level` (a one-level build, the level's own table row) from `seed`. An
  // `unseen` game skips the upkeep only the picture reads; its play is the same.
  Player(const LevelFile& level, std::uint32_t seed, bool unseen = true);
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  static constexpr double kFrame = 1.0 / 60.0;

  void frame();        // one frame without input
  void tap(int cell);  // a press on the cell in one frame, the release in the next

  // Frames until the board is settled for a player's next turn or the level is over; false
  // when `maxFrames` passed first.
  bool waitSettled(int maxFrames);
  // Nothing turns, burns, falls or drops in, no refill is due, no shuffle runs or is about to
  // (the board offers a move), and the burn scan has no group left to burn.
  bool settled() const;
  bool over() const { return decided_; }
  // A tap would turn a match now: no shuffle runs and some match stands still in its cell.
  bool canTap() const;
  bool won() const { return won_; }

  rules::Board board() const;
  // The level's colours, new matches' turns and burn scan, as the refill's rules read them.
  rules::RefillRules refillRules() const;
  int movesLeft() const;
  int moveCount() const { return startMoves_; }
  std::vector<GoalState> goals() const;
  // Goal progress: the share of all goal counts burnt, 0 to 1.
  double goalProgress() const;

  long frames() const { return frames_; }
  int shuffles() const { return shuffles_; }
  // Burns the board started by itself (the scan, after a refill or at the start), and the
  // frames from the first such burn after a turn until the board settled again or the level
  // was decided: in all, and one entry per such spell.
  int selfBurns() const { return selfBurns_; }
  long selfBurnFrames() const { return selfBurnFrames_; }
  const std::vector<long>& selfBurnSpells() const { return selfBurnSpells_; }
  // Ends a spell of burning by itself that is still running (the game stops watching).
  void endSelfBurn();

  Game& game() { return *game_; }
  GridController& grid() const;

 private:
  void watch();  // notes what the last frame changed

  eng::RecordingServices svc_;
  std::unique_ptr<Game> game_;
  int startMoves_ = 0;
  long frames_ = 0;
  bool decided_ = false;
  bool won_ = false;
  bool wasShuffling_ = false;
  int burningBefore_ = 0;
  int shuffles_ = 0;
  int selfBurns_ = 0;
  long selfBurnFrames_ = 0;
  std::vector<long> selfBurnSpells_;
  long selfBurnStart_ = -1;            // frame of the first self-burn since the last settle, or -1
  mutable rules::Board settledBoard_;  // settled()'s reading of the board, kept for its storage
};

}  // namespace bots
}  // namespace mf
