// Bot players: personas that choose the next tap on a settled board from what a player sees
// (the board's colours and turns, the goals, the moves left), and a whole game played by one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board/rules.h"
#include "bots/player.h"
#include "engine/services/random.h"

namespace mf::bots {

// The skill ladder, weakest first.
enum class Persona {
  Random,   // taps a random match
  Novice,   // human-like, low skill (see Skill)
  Casual,   // human-like, middle skill: the player the level targets are written for
  Skilled,  // human-like, high skill
  Greedy,   // the turn that burns the most matches of colours still needed
  Planner,  // greedy's turn unless rollouts under the game's own refill rules find a better one
};

const std::vector<Persona>& allPersonas();
const char* personaName(Persona p);
std::optional<Persona> personaNamed(const std::string& name);
// "random, novice, casual, skilled, greedy, planner", for messages.
std::string personaList();

// How a human-like persona plays a turn. It looks at a band of rows, weighs the turns that
// burn there by their value (goal matches, and a little for every match), and picks one by a
// softmax with a temperature; now and then it slips and taps any match instead.
struct Skill {
  double slip = 0;         // chance a tap goes to a random match
  double temperature = 0;  // softmax temperature over turn values; 0 always takes the best
  double viewShare = 1;    // share of the board's rows looked at first (1: the whole board)
};

// The skill of the human-like persona at `level`, from 0 (barely looks) to 1 (sees every
// turn, always takes the best, never slips: greedy's play).
Skill skillAt(double level);
// The skill level of a human-like persona (novice, casual, skilled); none for the others.
std::optional<double> skillLevelOf(Persona p);

// The cell a human-like persona of skill `s` taps next.
int humanTap(const Skill& s, const rules::Board& b, const std::vector<GoalState>& goals,
             eng::Random& rng);

// What a single turn of the match in a cell would burn.
struct TurnValue {
  int cell = -1;
  int needed = 0;  // burnt matches that count towards a goal still open (capped by the goal)
  int burnt = 0;   // every match the turn burns
};

// The value of turning the match in cell g once: nothing when the turned match would not be
// ready to burn.
TurnValue valueOfTurn(const rules::Board& b, int g, const std::vector<GoalState>& goals);

// The turns that burn something, best first (needed, then burnt, then lower cell number).
std::vector<TurnValue> burningTurns(const rules::Board& b, const std::vector<GoalState>& goals);

// Any settled match, drawn; -1 when none is.
int randomCell(const rules::Board& b, eng::Random& rng);

// Greedy's choice among a board's burning turns (best first, as burningTurns gives them): one
// of the equal best, drawn; with none, any match, drawn.
int greedyTurn(const std::vector<TurnValue>& turns, const rules::Board& b, eng::Random& rng);

// The planner's choice: greedy's turn (drawn from `rng` as greedy draws it), unless rollouts of
// the candidate turns on a rules copy of the board, where new matches drop in by the refill's
// rules (`refill`) with draws of the planner's own, show another turn clearly better.
int plannerTap(const rules::Board& b, const std::vector<GoalState>& goals, int movesLeft,
               const rules::RefillRules& refill, eng::Random& rng);

// Refill rules guessed from a board alone (its colours in order of first cell, the usual four
// turns, the burn scan on), for a board that comes without its level.
rules::RefillRules refillRulesOf(const rules::Board& b);

// The cell a persona taps next on a settled board; `rng` is the bot's own generator (the
// game's stays the game's), so the choice is the same for the same seed. `refill` is the
// level's refill rules (the planner reads them); without, they are guessed from the board.
int chooseTap(Persona p, const rules::Board& b, const std::vector<GoalState>& goals, int movesLeft,
              eng::Random& rng, const rules::RefillRules* refill = nullptr);

// The outcome of one game.
struct GameResult {
  bool won = false;
  bool timedOut = false;      // the game passed kGameFrameLimit (counted as a loss)
  bool longSelfBurn = false;  // the board burnt by itself past kPatience, and the bot tapped on
  int moves = 0;              // moves allowed
  int movesUsed = 0;
  int movesLeft = 0;
  double goalProgress = 0;  // share of the goals burnt, 0 to 1
  int shuffles = 0;
  int selfBurns = 0;                 // burns the board started by itself
  long selfBurnFrames = 0;           // frames those burns kept the board busy
  std::vector<long> selfBurnSpells;  // the same frames, one entry per spell after a tap
  long frames = 0;
};

// Plays one game of `level` with the persona; `seed` seeds the game's generator and the bot's.
// `unseen` skips the upkeep only the picture reads (the result is the same either way).
GameResult playGame(const LevelFile& level, Persona p, std::uint32_t seed, bool unseen = true);

}  // namespace mf::bots
