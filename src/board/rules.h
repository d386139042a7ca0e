// The rules of a settled board as plain functions over plain data: what a match's contact
// points touch, whether a match is ready to burn, the group a burn reaches, the move test, the
// win and the loss. The game's components call them for their decisions on a board at rest and
// keep their own timing; while a match is in between (mid-turn, falling, dropping in) only the
// contact rays know what it touches (pieces/match.h: RestingBoard). Tests, tools and bots read
// the same rules.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "board/columns.h"

namespace eng {
class Random;
}

namespace mf {

struct LevelCell;
struct LevelFile;

namespace rules {

constexpr int kPoints = 4;  // contact points of a match: 0 and 1 the ends, 2 and 3 the centre

// What stands in a cell.
enum class State {
  Empty,     // no match (burnt and removed, not yet refilled)
  Settled,   // a match stands in the cell and plays
  Burning,   // its match burns: its contact points still meet rays, but it no longer counts
  Dropping,  // a new match of the refill under way: it holds the cell but has not landed
};

struct Cell {
  int colorNumber = 0;
  int angle = 0;  // Y angle in degrees: 0, 90, 180 or 270
  State state = State::Settled;
  // The Y angle the match had when it became active on the board (turns leave it); the
  // refill's patterns read it. A match still dropping in holds 0.
  float recorded = 0;
};

struct Board {
  int rows = 0;
  std::vector<Cell> cells;  // rows x 8, cell number = position (row 0 at the top)

  int size() const { return static_cast<int>(cells.size()); }
  bool holdsMatch(int g) const {
    return g >= 0 && g < size() && cells[static_cast<std::size_t>(g)].state != State::Empty;
  }
  const Cell& at(int g) const { return cells[static_cast<std::size_t>(g)]; }
  Cell& at(int g) { return cells[static_cast<std::size_t>(g)]; }
};

// The starting board of a level (every cell settled).
Board boardOf(const LevelFile& level);
Board boardOf(int rows, const std::vector<LevelCell>& cells);

// Two matches are parallel when their angles are equal or half a turn apart.
bool parallel(int angleA, int angleB);

// The cell step (+1 right, -1 left, +8 down, -8 up) that contact point `point` of a match at
// `angle` faces.
int pointStep(int angle, int point);

// The contact point of another match that the ray of a contact point meets.
struct Contact {
  int cell = -1;   // the other match's cell; -1 when the ray meets nothing
  int point = -1;  // which of its contact points (its burn direction when fire comes in there)
  explicit operator bool() const { return cell >= 0; }
};

// What the ray of contact point `point` of the match in cell g meets, whatever the colours:
// the match in the neighbouring cell the point faces, when either match lies along that line
// (end to end, or end to middle). Parallel matches side by side never meet, nor do matches
// two cells apart or diagonal neighbours.
Contact contactOf(const Board& b, int g, int point);
std::array<Contact, kPoints> contactsOf(const Board& b, int g);

// The match's contact listing: the cells of the matches that count as its contacts, in
// contact point order (same colour, not burning, and not parallel when met by a centre point).
// `endingDirection`, when given, receives the burn direction of a burn the match starts itself
// (1 when the last counting contact came through end point 0, else 0); it is left alone when
// nothing counts.
std::vector<int> contactList(const Board& b, int g, int* endingDirection = nullptr);

// Whether the match in cell g is ready to burn: two contacts, or one contact that itself
// touches a further match of the colour.
bool readyToBurn(const Board& b, int g);

// The cells the fire reaches once the match in cell g burns, g first, then in the order the
// fire arrives (link by link, contact point order within a link).
std::vector<int> burnGroup(const Board& b, int g);

// The cells whose matches are ready to burn, in cell-number order.
std::vector<int> readyCells(const Board& b);

// The move test of the stalemate check and the hint: at least two of the cell's four direct
// neighbours hold matches of its colour, colours only, with the per-slot bounds (the last row
// never counts the left neighbour, the first row never the one below) and a column pair
// above and below counting only while the next cell number holds a match.
bool passesMoveTest(const Board& b, int n);
// The direct neighbours the move test counts for cell n (settled, of its colour, within the
// per-slot bounds), in slot order: the next cell in the row, above, the previous cell, below.
struct Neighbours {
  std::array<int, 4> cells{};
  int count = 0;
};
Neighbours moveTestNeighbours(const Board& b, int n);

// A quarter turn of the match in cell g (the angle grows by 90, modulo 360).
void turn(Board& b, int g);

// ---- The level's outcome.

// A colour goal: how many matches of the colour the level asks for, and how many are still to
// burn (0 once the goal is reached; it stays reached).
struct Goal {
  int colorNumber = 0;
  int start = 0;
  int left = 0;
};

// The win: nothing is left to burn for any goal.
bool won(const std::vector<Goal>& goals);
// The loss: no move is left (and the level was not won before).
bool outOfMoves(int movesLeft);

// ---- The refill's rules for a new match: its turn, its colour and the turn its colour's
// pattern gives it. Every random draw goes through the generator handed in, in the game's
// order, so the game and a bot's model of it draw alike.

// What the refill knows of the level.
struct RefillRules {
  std::vector<int> levelColours;  // the colours on the starting board, in order of first cell
  int colourCount = 1;            // colours a random fallback draws from (0 .. count - 1)
  // For each colour number, the colour it is drawn as (the first colour number sharing its
  // look); empty when every colour is its own. A fallback draw beyond this list gives -1.
  std::vector<int> colourIds;
  std::array<float, 4> rotations{0, 90, 180, 270};  // common pair first, then the rarer pair
  bool autoBurn = true;  // the automatic burn scan (the level's otoControl)
};

// The turn of a new match: one of the common pair three times in four, else one of the rarer
// pair; the common pair is drawn first even when the rarer one is returned.
float newMatchTurn(const RefillRules& r, eng::Random& rng);

// The colour that follows `colour` along the level's colour list (the last one is followed by
// the second entry); a colour not in the list becomes any list colour, drawn.
int changeColour(const std::vector<int>& levelColours, int colour, eng::Random& rng);

// The starting colour of a new match from the colours of its settled neighbours (as the
// neighbour rays meet them: above, below, right, left): each distinct one equally likely,
// shuffled in place; with none, a colour drawn from the level's count.
int startColour(const std::vector<int>& neighbourColours, const RefillRules& r, eng::Random& rng);

// The new match's colour: `start` shifted along the colour list by the colour of the match
// below the cell (`bottomRow`: above it); none when that cell holds no match.
int shiftedColour(int start, std::optional<int> besideColour, bool bottomRow, const RefillRules& r,
                  eng::Random& rng);

// The settled neighbours' colours of cell g in the order the refill's rays meet them.
std::vector<int> settledNeighbourColours(const Board& b, int g);

// The colour of a new match in cell g of `b` (the cell below, or above in the bottom row,
// as it stands: new matches of this refill count, with their colours).
int newMatchColour(const Board& b, int g, const RefillRules& r, eng::Random& rng);

// The outcome of the colour pattern around a new match of `colour` in cell g: its debug
// label (none for some outcomes), and the Y angle it is turned to, or -1 to keep its turn.
struct PatternTurn {
  const char* label = nullptr;
  const char* secondLabel = nullptr;  // the lone-match outcome writes two
  float angle = -1;
};
// The matches are read as the cells hold them (falling, dropping or burning ones count, with
// their recorded angles).
PatternTurn patternTurn(const Board& b, int g, int colour, const RefillRules& r, eng::Random& rng);

// The whole refill of a board whose burnt matches are gone: every match falls to the lowest
// free cell of its column (a burning match stays and holds up those above it), then a new
// match drops into each cell still empty, from the highest cell number down, with its turn,
// colour and pattern turn drawn in the game's order. The new matches end settled, recording
// the turn they landed with.
void refill(Board& b, const RefillRules& r, eng::Random& rng);

}  // namespace rules
}  // namespace mf
