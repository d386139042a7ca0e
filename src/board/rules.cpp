// The rules of a settled board over plain data; see rules.h.
#include "board/rules.h"

#include <algorithm>
#include <cmath>

#include "board/level_file.h"
#include "engine/services/random.h"

namespace mf::rules {

namespace {

// The four cell steps in quarter-turn order: right, down, left, up. A match at angle a has
// its end point 0 facing kSteps[a / 90]; every further point faces a fixed quarter from it.
constexpr int kStepColumn[4] = {1, 0, -1, 0};
constexpr int kStepRow[4] = {0, 1, 0, -1};
// Quarter turns from end point 0 to each contact point: the other end faces the opposite way,
// centre point 2 a quarter back (local +z), centre point 3 a quarter on.
constexpr int kPointQuarter[kPoints] = {0, 2, 3, 1};

int quarters(int angle) {
  return ((angle / 90) % 4 + 4) % 4;
}

// The quarter index (into kStep*) that contact point `point` of a match at `angle` faces.
int facing(int angle, int point) {
  return (quarters(angle) + kPointQuarter[point]) % 4;
}

}  // namespace

Board boardOf(int rows, const std::vector<LevelCell>& cells) {
  Board b;
  b.rows = rows;
  b.cells.reserve(cells.size());
  for (const LevelCell& c : cells)
    b.cells.push_back({c.colorNumber, c.angle, State::Settled, static_cast<float>(c.angle)});
  return b;
}

Board boardOf(const LevelFile& level) {
  return boardOf(level.rows, level.cells);
}

bool parallel(int angleA, int angleB) {
  return quarters(angleA) % 2 == quarters(angleB) % 2;
}

int pointStep(int angle, int point) {
  const int q = facing(angle, point);
  return kStepColumn[q] + kBoardColumns * kStepRow[q];
}

Contact contactOf(const Board& b, int g, int point) {
  if (!b.holdsMatch(g) || point < 0 || point >= kPoints) return {};
  const int angle = b.at(g).angle;
  const int q = facing(angle, point);
  const int column = g % kBoardColumns + kStepColumn[q];
  const int row = g / kBoardColumns + kStepRow[q];
  if (column < 0 || column >= kBoardColumns || row < 0) return {};
  const int h = row * kBoardColumns + column;
  if (!b.holdsMatch(h)) return {};
  // The ray leaves along q; it reaches the other match when one of the two lies along that
  // line: an end point reaches the far match's nearer end or middle, a centre point reaches
  // only an end of a match pointing at it.
  const int other = b.at(h).angle;
  const bool otherAlong = facing(other, 0) % 2 == q % 2;
  if (point >= 2 && !otherAlong) return {};
  const int back = (q + 2) % 4;
  for (int p = 0; p < kPoints; ++p)
    if (facing(other, p) == back) return {h, p};
  return {};
}

std::array<Contact, kPoints> contactsOf(const Board& b, int g) {
  std::array<Contact, kPoints> out;
  for (int p = 0; p < kPoints; ++p) out[static_cast<std::size_t>(p)] = contactOf(b, g, p);
  return out;
}

namespace {

// Whether the match in h counts as a contact of the match in g met through point `point`.
bool counts(const Board& b, int g, int point, int h) {
  const Cell& own = b.at(g);
  const Cell& other = b.at(h);
  if (other.state == State::Burning || other.colorNumber != own.colorNumber) return false;
  return point < 2 || !parallel(own.angle, other.angle);
}

}  // namespace

std::vector<int> contactList(const Board& b, int g, int* endingDirection) {
  std::vector<int> list;
  for (int p = 0; p < kPoints; ++p) {
    const Contact c = contactOf(b, g, p);
    if (!c || !counts(b, g, p, c.cell)) continue;
    if (endingDirection) *endingDirection = p == 0 ? 1 : 0;
    list.push_back(c.cell);
  }
  return list;
}

bool readyToBurn(const Board& b, int g) {
  if (!b.holdsMatch(g)) return false;
  std::vector<int> list = contactList(b, g);
  if (list.empty()) return false;
  if (list.size() >= 2) return true;
  const int a = list.front();
  for (int m : contactList(b, a))
    if (std::find(list.begin(), list.end(), m) == list.end()) list.push_back(m);
  return list.size() >= 3;
}

std::vector<int> burnGroup(const Board& b, int g) {
  if (!b.holdsMatch(g)) return {};
  std::vector<char> reached(b.cells.size(), 0);
  std::vector<int> order{g};
  reached[static_cast<std::size_t>(g)] = 1;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const int x = order[i];
    for (int p = 0; p < kPoints; ++p) {
      const Contact c = contactOf(b, x, p);
      if (!c || reached[static_cast<std::size_t>(c.cell)] || !counts(b, x, p, c.cell)) continue;
      reached[static_cast<std::size_t>(c.cell)] = 1;
      order.push_back(c.cell);
    }
  }
  return order;
}

std::vector<int> readyCells(const Board& b) {
  std::vector<int> out;
  for (int g = 0; g < b.size(); ++g)
    if (b.at(g).state == State::Settled && readyToBurn(b, g)) out.push_back(g);
  return out;
}

Neighbours moveTestNeighbours(const Board& b, int n) {
  const int count = b.size();
  if (n < 0 || n >= count || b.at(n).state != State::Settled) return {};
  const int colour = b.at(n).colorNumber;
  const int column = n % kBoardColumns;
  // Direct neighbour slots: right, up, left, down; each with the cell it holds when present
  // and the bound under which the test counts it.
  const int cell[4] = {n + 1, n - kBoardColumns, n - 1, n + kBoardColumns};
  const bool present[4] = {column != kBoardColumns - 1, n >= kBoardColumns, column != 0,
                           n + kBoardColumns < count};
  const bool bound[4] = {n + 1 < count, n >= 1, n + kBoardColumns < count, n >= kBoardColumns};
  Neighbours out;
  for (int k = 0; k < 4; ++k) {
    if (!present[k] || !bound[k]) continue;
    const Cell& c = b.at(cell[k]);
    if (c.state == State::Settled && c.colorNumber == colour)
      out.cells[static_cast<std::size_t>(out.count++)] = cell[k];
  }
  return out;
}

bool passesMoveTest(const Board& b, int n) {
  const Neighbours counted = moveTestNeighbours(b, n);
  if (counted.count < 2) return false;
  // A column pair above and below counts only while the next cell number holds a match.
  const int count = b.size();
  if (counted.count == 2 && counted.cells[0] == n - kBoardColumns &&
      counted.cells[1] == n + kBoardColumns)
    return n + 1 < count && b.at(n + 1).state == State::Settled;
  return true;
}

void turn(Board& b, int g) {
  if (g < 0 || g >= b.size()) return;
  Cell& c = b.at(g);
  c.angle = (c.angle + 90) % 360;
}

bool won(const std::vector<Goal>& goals) {
  return std::all_of(goals.begin(), goals.end(), [](const Goal& g) { return g.left <= 0; });
}

bool outOfMoves(int movesLeft) {
  return movesLeft <= 0;
}

}  // namespace mf::rules

// ---- the refill's rules for a new match

namespace mf::rules {

float newMatchTurn(const RefillRules& r, eng::Random& rng) {
  const float common = r.rotations[static_cast<std::size_t>(rng.range(0, 2))];
  if (rng.range(0, 100) > 24) return common;
  return r.rotations[static_cast<std::size_t>(rng.range(2, 4))];
}

int changeColour(const std::vector<int>& levelColours, int colour, eng::Random& rng) {
  const int k = static_cast<int>(levelColours.size());
  const auto it = std::find(levelColours.begin(), levelColours.end(), colour);
  if (it != levelColours.end()) {
    // The colours follow each other in list order; the last is followed by the second entry.
    // A one-colour level has no second entry: its colour follows itself.
    if (k == 1) return levelColours[0];
    const int a = static_cast<int>(it - levelColours.begin());
    int j = a + 1;
    if (j > k - 1) j = a + 1 - (k - 1);
    return levelColours[static_cast<std::size_t>(j)];
  }
  if (k == 0) return colour;  // no colour in play to change to
  return levelColours[static_cast<std::size_t>(rng.range(0, k))];
}

int startColour(const std::vector<int>& neighbourColours, const RefillRules& r, eng::Random& rng) {
  auto idOf = [&r](int c) {
    if (r.colourIds.empty()) return c;
    return c >= 0 && c < static_cast<int>(r.colourIds.size())
               ? r.colourIds[static_cast<std::size_t>(c)]
               : -1;
  };
  std::vector<int> found;
  for (int c : neighbourColours) {
    const int id = idOf(c);
    if (id < 0) continue;
    if (std::find(found.begin(), found.end(), id) == found.end()) found.push_back(id);
  }
  if (!found.empty()) {
    const int count = static_cast<int>(found.size());
    for (int i = 0; i < count - 1; ++i)
      std::swap(found[static_cast<std::size_t>(i)],
                found[static_cast<std::size_t>(rng.range(i, count))]);
    return found.front();
  }
  if (r.colourCount <= 0) return -1;
  return idOf(rng.range(0, r.colourCount));
}

int shiftedColour(int start, std::optional<int> besideColour, bool bottomRow, const RefillRules& r,
                  eng::Random& rng) {
  if (!besideColour) return start;
  const int b = *besideColour;
  const int k = static_cast<int>(r.levelColours.size());
  if (bottomRow) return changeColour(r.levelColours, b + 1 >= k - 1 ? start : b, rng);
  const int s = rng.range(0, 2);
  if (b + 1 >= k - 1) return changeColour(r.levelColours, start, rng);
  return changeColour(r.levelColours, s == 0 ? b : b + 1, rng);
}

std::vector<int> settledNeighbourColours(const Board& b, int g) {
  std::vector<int> out;
  const int column = g % kBoardColumns;
  // The rays go up, down, right and left of the cell, in this order.
  const int cells[4] = {g - kBoardColumns, g + kBoardColumns,
                        column + 1 < kBoardColumns ? g + 1 : -1, column > 0 ? g - 1 : -1};
  for (int h : cells)
    if (h >= 0 && h < b.size() && b.at(h).state == State::Settled)
      out.push_back(b.at(h).colorNumber);
  return out;
}

int newMatchColour(const Board& b, int g, const RefillRules& r, eng::Random& rng) {
  const int start = startColour(settledNeighbourColours(b, g), r, rng);
  const bool bottomRow = g >= b.size() - kBoardColumns;
  const int beside = bottomRow ? g - kBoardColumns : g + kBoardColumns;
  std::optional<int> besideColour;
  if (b.holdsMatch(beside)) besideColour = b.at(beside).colorNumber;
  return shiftedColour(start, besideColour, bottomRow, r, rng);
}

namespace {

// The direct neighbour slots of a cell: 0 the next cell in the row, 1 above, 2 the previous
// cell in the row, 3 below; -1 past the board's edge.
int slotCell(const Board& b, int g, int slot) {
  if (g < 0) return -1;
  const int column = g % kBoardColumns;
  switch (slot) {
    case 0:
      return column + 1 < kBoardColumns ? g + 1 : -1;
    case 1:
      return g - kBoardColumns >= 0 ? g - kBoardColumns : -1;
    case 2:
      return column > 0 ? g - 1 : -1;
    default:
      return g + kBoardColumns < b.size() ? g + kBoardColumns : -1;
  }
}

bool holdsColour(const Board& b, int h, int colour) {
  return h >= 0 && b.holdsMatch(h) && b.at(h).colorNumber == colour;
}

bool inRow(int slot) {
  return slot == 0 || slot == 2;
}

// The recorded angle of the match in cell h against one of the two sets, compared exactly.
bool recordedIn(const Board& b, int h, bool vertical) {
  if (h < 0 || !b.holdsMatch(h)) return false;
  const float a = std::fabs(b.at(h).recorded);
  return vertical ? a == 90 || a == 270 || a == 540 : a == 0 || a == 180 || a == 360;
}

}  // namespace

PatternTurn patternTurn(const Board& b, int g, int colour, const RefillRules& r, eng::Random& rng) {
  enum class Turn { None, To90, To180, Random };
  PatternTurn out;
  auto apply = [&](const char* label, Turn turn) {
    (out.label ? out.secondLabel : out.label) = label;
    switch (turn) {
      case Turn::To90:
        out.angle = 90;
        break;
      case Turn::To180:
        out.angle = 180;
        break;
      case Turn::Random:
        out.angle = 90.0f * static_cast<float>(rng.range(1, 3));
        break;
      case Turn::None:
        // The pattern names a replacement colour here; the match keeps the candidate colour,
        // but the draw it may take stays in the generator's sequence.
        (void)changeColour(r.levelColours, colour, rng);
        break;
    }
    return out;
  };

  // 1. the direct neighbour slots holding a match of the candidate colour
  std::vector<int> colorMatchIndex;
  for (int s = 0; s < 4; ++s)
    if (holdsColour(b, slotCell(b, g, s), colour)) colorMatchIndex.push_back(s);
  const std::size_t n = colorMatchIndex.size();

  if (n == 0) {
    apply("B1", Turn::Random);
    return apply("A26", Turn::None);
  }
  if (n == 3) return apply("A25", Turn::None);
  if (n == 4) return apply("A26", Turn::None);

  const int fSlot = colorMatchIndex[0];
  const int first = slotCell(b, g, fSlot);
  const bool firstVertical = recordedIn(b, first, true);
  if (n == 1) {
    // 2. the first neighbour's own partners of the candidate colour, the new cell left out
    std::vector<int> colorMatchIndex2;
    for (int s = 0; s < 4; ++s) {
      const int p = slotCell(b, first, s);
      if (p == g) continue;
      if (holdsColour(b, p, colour)) colorMatchIndex2.push_back(s);
    }
    const std::size_t m = colorMatchIndex2.size();
    if (m == 0) return apply("A1", Turn::Random);

    const bool partnerInRow = inRow(colorMatchIndex2[0]);
    auto partnerVertical = [&] {
      return recordedIn(b, slotCell(b, first, colorMatchIndex2[0]), true);
    };

    if (fSlot == 0 || (fSlot == 2 && m == 1)) {
      if (firstVertical) {
        if (!partnerInRow) return apply("A4", Turn::To90);
        if (partnerVertical()) return apply("A2", Turn::Random);
        return apply("A3", Turn::To90);
      }
      if (partnerInRow) return apply("A5", Turn::None);
      if (partnerVertical()) return apply("A6", Turn::None);
      return apply("A7", Turn::Random);
    }
    if (m == 1) {  // first neighbour in the column
      if (firstVertical) {
        if (!partnerInRow) return apply("A10", Turn::None);
        if (partnerVertical()) return apply("A8", Turn::Random);
        return apply("A9", Turn::None);
      }
      if (partnerInRow) return apply("A11", Turn::To180);
      if (partnerVertical()) return apply("A12", Turn::To180);
      return apply("A13", Turn::Random);
    }
    if (fSlot == 2) return firstVertical ? apply("A14", Turn::To90) : apply("A15", Turn::None);
    return firstVertical ? apply("A16", Turn::None) : apply("A17", Turn::To180);
  }

  // n == 2
  const bool secondInRow = inRow(colorMatchIndex[1]);
  auto secondVertical = [&] { return recordedIn(b, slotCell(b, g, colorMatchIndex[1]), true); };
  if (inRow(fSlot)) {
    if (firstVertical) {
      if (secondInRow) return apply(nullptr, Turn::To90);
      if (secondVertical()) return apply(nullptr, Turn::To90);
      return apply(nullptr, Turn::Random);
    }
    if (secondInRow) return apply(nullptr, Turn::None);
    if (secondVertical()) return apply(nullptr, Turn::None);
    return apply(nullptr, Turn::To180);
  }
  // first neighbour above the new cell, tested against the horizontal set
  if (recordedIn(b, first, false)) {
    if (!secondInRow) return apply("A20", Turn::To180);
    if (secondVertical()) return apply("A18", Turn::Random);
    return apply("A19", Turn::To180);
  }
  if (secondInRow) {
    if (secondVertical()) return apply("A21", Turn::Random);
    return apply("A22", Turn::None);
  }
  if (secondVertical()) return apply("A23", Turn::None);
  return apply("A24", Turn::To180);
}

void refill(Board& b, const RefillRules& r, eng::Random& rng) {
  const int rows = b.size() / kBoardColumns;
  for (int c = 0; c < kBoardColumns; ++c) {
    // A burning match stays where it is and holds up the matches above it.
    int to = rows - 1;
    for (int row = rows - 1; row >= 0; --row) {
      const Cell cell = b.at(row * kBoardColumns + c);
      if (cell.state == State::Empty) continue;
      if (cell.state == State::Burning) {
        for (; to > row; --to) b.at(to * kBoardColumns + c).state = State::Empty;
        to = row - 1;
        continue;
      }
      b.at(row * kBoardColumns + c).state = State::Empty;
      b.at(to * kBoardColumns + c) = cell;
      --to;
    }
    for (; to >= 0; --to) b.at(to * kBoardColumns + c).state = State::Empty;
  }
  std::vector<int> fresh;
  for (int g = b.size() - 1; g >= 0; --g) {
    if (b.at(g).state != State::Empty) continue;
    float angle = newMatchTurn(r, rng);
    const int colour = newMatchColour(b, g, r, rng);
    const PatternTurn t = patternTurn(b, g, colour, r, rng);
    if (t.angle >= 0) angle = t.angle;
    const int quarter = (static_cast<int>(std::lround(angle / 90)) % 4 + 4) % 4;
    b.at(g) = {colour, 90 * quarter, State::Dropping, 0};
    fresh.push_back(g);
  }
  for (int g : fresh) {
    Cell& c = b.at(g);
    c.state = State::Settled;
    c.recorded = static_cast<float>(c.angle);
  }
}

}  // namespace mf::rules
