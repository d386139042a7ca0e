// The planner persona: rollouts of each of the best candidate turns on a rules copy of the
// board that follows the game's own rules for what happens after a turn: the burnt matches
// go, the matches above fall, and new matches drop in with the refill's own turn, colour and
// pattern rules (board/rules.h), drawn from the planner's generator since the real draws are
// not known before the matches land. Groups the refill forms burn by themselves only where
// the level keeps the automatic burn scan, and nothing after the last move counts: the level
// is decided when that move's burn ends.
#include <algorithm>

#include "bots/bots.h"
#include "engine/services/random.h"

namespace mf::bots {

namespace {

constexpr int kCandidates = 6;  // best single turns tried
constexpr int kRollouts = 6;    // rollouts of each
constexpr int kDepth = 3;       // further turns in a rollout, played greedily
constexpr int kCascadeLimit = 12;
constexpr double kWinBonus = 1000;

struct Model {
  rules::Board board;
  std::vector<GoalState> goals;
  const rules::RefillRules* refill = nullptr;
  int movesLeft = 0;
  double needed = 0;  // goal matches burnt in this rollout

  bool won() const { return rules::won(goals); }

  void burn(const std::vector<int>& cells) {
    for (GoalState& goal : goals)
      for (int g : cells)
        if (goal.left > 0 && board.at(g).colorNumber == goal.colorNumber) {
          --goal.left;
          ++needed;
        }
    for (int g : cells) board.at(g).state = rules::State::Empty;
  }

  // One turn and everything it sets off that still counts.
  void play(int g, eng::Random& rng) {
    --movesLeft;
    rules::turn(board, g);
    // The turned match burns with its group; with the scan, a turn that leaves some other
    // group ready burns that one instead.
    if (rules::readyToBurn(board, g))
      burn(rules::burnGroup(board, g));
    else if (!refill->autoBurn || !burnReady())
      return;
    // The last move is decided when its own burn ends; without the scan, groups the refill
    // forms wait for a turn.
    if (movesLeft <= 0 || won()) return;
    for (int cascade = 0; cascade < kCascadeLimit; ++cascade) {
      rules::refill(board, *refill, rng);
      if (!refill->autoBurn || !burnReady() || won()) break;
    }
  }

  // The scan's pass: every ready group burns. False when none is ready.
  bool burnReady() {
    std::vector<char> reached(static_cast<std::size_t>(board.size()), 0);
    std::vector<int> cells;
    for (int r : rules::readyCells(board))
      for (int x : rules::burnGroup(board, r))
        if (!reached[static_cast<std::size_t>(x)]) {
          reached[static_cast<std::size_t>(x)] = 1;
          cells.push_back(x);
        }
    if (cells.empty()) return false;
    burn(cells);
    return true;
  }
};

// Any settled cell, drawn.
int anySettled(const rules::Board& b, eng::Random& rng) {
  std::vector<int> still;
  for (int g = 0; g < b.size(); ++g)
    if (b.at(g).state == rules::State::Settled) still.push_back(g);
  if (still.empty()) return -1;
  return still[static_cast<std::size_t>(rng.range(0, static_cast<int>(still.size())))];
}

double rollout(Model m, int first, eng::Random& rng) {
  m.play(first, rng);
  for (int d = 0; d < kDepth && !m.won() && m.movesLeft > 0; ++d) {
    const std::vector<TurnValue> turns = burningTurns(m.board, m.goals);
    // Without a burning turn the rollout spends a move on an arbitrary turn.
    const int g = turns.empty() ? anySettled(m.board, rng) : turns.front().cell;
    if (g < 0) break;
    m.play(g, rng);
  }
  return m.needed + (m.won() ? kWinBonus + m.movesLeft : 0);
}

}  // namespace

rules::RefillRules refillRulesOf(const rules::Board& b) {
  rules::RefillRules r;
  int top = 0;
  for (const rules::Cell& c : b.cells) {
    if (c.state == rules::State::Empty) continue;
    top = std::max(top, c.colorNumber + 1);
    if (std::find(r.levelColours.begin(), r.levelColours.end(), c.colorNumber) ==
        r.levelColours.end())
      r.levelColours.push_back(c.colorNumber);
  }
  r.colourCount = std::max(1, top);
  return r;
}

int plannerTap(const rules::Board& b, const std::vector<GoalState>& goals, int movesLeft,
               const rules::RefillRules& refill, eng::Random& rng) {
  const std::vector<TurnValue> turns = burningTurns(b, goals);
  std::vector<int> candidates;
  for (const TurnValue& v : turns) {
    if (static_cast<int>(candidates.size()) == kCandidates) break;
    candidates.push_back(v.cell);
  }
  // A turn that wins at once needs no rollout: the best such turn is greedy's first.
  if (!turns.empty()) {
    int open = 0;
    for (const GoalState& g : goals) open += std::max(0, g.left);
    if (turns.front().needed >= open && open > 0) return turns.front().cell;
  }
  // Without a turn that burns, a few random turns may still set up a group.
  while (candidates.size() < 2) {
    const int g = anySettled(b, rng);
    if (g < 0) return -1;
    candidates.push_back(g);
  }
  const Model start{b, goals, &refill, movesLeft, 0};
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
