// The rules of a settled board over plain data; see rules.h.
#include "board/rules.h"

#include <algorithm>

#include "board/level_file.h"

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
  for (const LevelCell& c : cells) b.cells.push_back({c.colorNumber, c.angle, State::Settled});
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
  return kStepColumn[q] + kColumns * kStepRow[q];
}

Contact contactOf(const Board& b, int g, int point) {
  if (!b.holdsMatch(g) || point < 0 || point >= kPoints) return {};
  const int angle = b.at(g).angle;
  const int q = facing(angle, point);
  const int column = g % kColumns + kStepColumn[q];
  const int row = g / kColumns + kStepRow[q];
  if (column < 0 || column >= kColumns || row < 0) return {};
  const int h = row * kColumns + column;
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

bool passesMoveTest(const Board& b, int n) {
  const int count = b.size();
  if (n < 0 || n >= count || b.at(n).state != State::Settled) return false;
  const int colour = b.at(n).colorNumber;
  const int column = n % kColumns;
  // Direct neighbour slots: right, up, left, down; each with the cell it holds when present
  // and the bound under which the test counts it.
  const int cell[4] = {n + 1, n - kColumns, n - 1, n + kColumns};
  const bool present[4] = {column != kColumns - 1, n >= kColumns, column != 0,
                           n + kColumns < count};
  const bool bound[4] = {n + 1 < count, n >= 1, n + kColumns < count, n >= kColumns};
  unsigned slots = 0;
  for (int k = 0; k < 4; ++k) {
    if (!present[k] || !bound[k]) continue;
    const Cell& c = b.at(cell[k]);
    if (c.state == State::Settled && c.colorNumber == colour) slots |= 1u << k;
  }
  int matching = 0;
  for (int k = 0; k < 4; ++k) matching += (slots >> k) & 1u;
  if (matching < 2) return false;
  if (slots == ((1u << 1) | (1u << 3))) return n + 1 < count && b.at(n + 1).state == State::Settled;
  return true;
}

void turn(Board& b, int g) {
  if (g < 0 || g >= b.size()) return;
  Cell& c = b.at(g);
  c.angle = (c.angle + 90) % 360;
}

}  // namespace mf::rules
