// The rules of a settled board as plain functions over plain data: what a match's contact
// points touch, whether a match is ready to burn, the group a burn reaches and the move test.
// The game's components answer the same questions with contact rays and keep their own timing
// and in-between states (mid-turn, mid-fall); tests, tools and bots read the rules here, and a
// bridge test keeps the two agreeing.
#pragma once

#include <array>
#include <vector>

namespace mf {

struct LevelCell;
struct LevelFile;

namespace rules {

constexpr int kColumns = 8;
constexpr int kPoints = 4;  // contact points of a match: 0 and 1 the ends, 2 and 3 the centre

// What stands in a cell.
enum class State {
  Empty,    // no match (burnt and removed, not yet refilled)
  Settled,  // a match stands in the cell and plays
  Burning,  // its match burns: its contact points still meet rays, but it no longer counts
};

struct Cell {
  int colorNumber = 0;
  int angle = 0;  // Y angle in degrees: 0, 90, 180 or 270
  State state = State::Settled;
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

// A quarter turn of the match in cell g (the angle grows by 90, modulo 360).
void turn(Board& b, int g);

}  // namespace rules
}  // namespace mf
