// The planner persona: a few Monte Carlo rollouts of each of the best candidate turns on a
// rules copy of the board. The copy knows what a player knows: burnt matches go, the matches
// above fall, and the new matches that drop in take colours and turns the bot draws itself,
// since the real ones are not known before they land.
#include <algorithm>
#include <set>

#include "bots/bots.h"

namespace mf::bots {

namespace {

constexpr int kCandidates = 6;  // best single turns tried
constexpr int kRollouts = 4;    // rollouts of each
constexpr int kDepth = 3;       // further turns in a rollout, played greedily
constexpr double kWinBonus = 1000;

struct Model {
  rules::Board board;
  std::vector<GoalState> goals;
  int colours = 1;
  int movesLeft = 0;
  double needed = 0;  // goal matches burnt in this rollout

  bool won() const {
    for (const GoalState& g : goals)
      if (g.left > 0) return false;
    return true;
  }

  void burn(const std::vector<int>& cells) {
    for (GoalState& goal : goals)
      for (int g : cells)
        if (goal.left > 0 && board.at(g).colorNumber == goal.colorNumber) {
          --goal.left;
          ++needed;
        }
    for (int g : cells) board.at(g).state = rules::State::Empty;
  }

  // Matches fall to the lowest free cell of their column; new ones fill the top.
  void refill(eng::Random& rng) {
    const int rows = board.size() / rules::kColumns;
    for (int c = 0; c < rules::kColumns; ++c) {
      int to = rows - 1;
      for (int r = rows - 1; r >= 0; --r) {
        const rules::Cell cell = board.at(r * rules::kColumns + c);
        if (cell.state == rules::State::Empty) continue;
        board.at(to * rules::kColumns + c) = cell;
        --to;
      }
      for (; to >= 0; --to)
        board.at(to * rules::kColumns + c) = {rng.range(0, colours), 90 * rng.range(0, 4),
                                              rules::State::Settled};
    }
  }

  // One turn and everything it sets off, the scan's burns of refill-formed groups included.
  void play(int g, eng::Random& rng) {
    --movesLeft;
    rules::turn(board, g);
    if (!rules::readyToBurn(board, g)) return;
    burn(rules::burnGroup(board, g));
    for (int cascade = 0; cascade < 8; ++cascade) {
      refill(rng);
      std::set<int> cells;
      for (int r : rules::readyCells(board))
        for (int x : rules::burnGroup(board, r)) cells.insert(x);
      if (cells.empty()) break;
      burn(std::vector<int>(cells.begin(), cells.end()));
    }
  }
};

int distinctColours(const rules::Board& b) {
  int top = 0;
  for (const rules::Cell& c : b.cells) top = std::max(top, c.colorNumber + 1);
  return std::max(1, top);
}

double rollout(Model m, int first, eng::Random& rng) {
  m.play(first, rng);
  for (int d = 0; d < kDepth && !m.won() && m.movesLeft > 0; ++d) {
    const std::vector<TurnValue> turns = burningTurns(m.board, m.goals);
    // Without a burning turn the rollout spends a move on an arbitrary turn.
    const int g = turns.empty() ? rng.range(0, m.board.size()) : turns.front().cell;
    m.play(g, rng);
  }
  return m.needed + (m.won() ? kWinBonus + m.movesLeft : 0);
}

}  // namespace

int plannerTap(const rules::Board& b, const std::vector<GoalState>& goals, int movesLeft,
               eng::Random& rng) {
  std::vector<int> candidates;
  for (const TurnValue& v : burningTurns(b, goals)) {
    if (static_cast<int>(candidates.size()) == kCandidates) break;
    candidates.push_back(v.cell);
  }
  // Without a turn that burns, a few random turns may still set up a group.
  std::vector<int> still;
  for (int g = 0; g < b.size(); ++g)
    if (b.at(g).state == rules::State::Settled) still.push_back(g);
  if (still.empty()) return -1;
  while (candidates.size() < 2)
    candidates.push_back(
        still[static_cast<std::size_t>(rng.range(0, static_cast<int>(still.size())))]);
  Model start{b, goals, distinctColours(b), movesLeft, 0};
  int best = candidates.front();
  double bestScore = -1;
  for (int c : candidates) {
    double total = 0;
    for (int r = 0; r < kRollouts; ++r) total += rollout(start, c, rng);
    if (total > bestScore) {
      bestScore = total;
      best = c;
    }
  }
  return best;
}

}  // namespace mf::bots
