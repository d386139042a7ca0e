// The planner persona: greedy's turn, left only for a candidate turn whose rollouts on a rules
// copy of the board do clearly better. The copy follows the game's own rules for what happens
// after a turn: the burnt matches go, the matches above fall, and new matches drop in with the
// refill's own turn, colour and pattern rules (board/rules.h), drawn from the planner's own
// generator since the real draws are not known before the matches land. Groups the refill
// forms burn by themselves only where the level keeps the automatic burn scan, and nothing
// after the last move counts: the level is decided when that move's burn ends.
#include <algorithm>

#include "bots/bots.h"
#include "engine/services/random.h"

namespace mf::bots {

namespace {

constexpr int kCandidates = 6;  // turns tried: greedy's, then the best other burning turns
constexpr int kRollouts = 6;    // rollouts of each
constexpr int kDepth = 3;       // further turns in a rollout, played greedily
constexpr int kCascadeLimit = 12;
constexpr double kWinBonus = 1000;
// What a rollout that ends undecided counts for each match of a needed colour that touches
// one of its colour (the stock a later turn burns from), against 1 for a goal match burnt.
constexpr double kLinkWorth = 0.1;
// The planner leaves greedy's turn only for one whose rollouts did better by this much on
// average (goal matches); when the best other turn is within kClose of greedy's, both get
// kMoreRollouts more before that is decided.
constexpr double kMargin = 0.5;
constexpr double kClose = 2;
constexpr int kMoreRollouts = 12;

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

// Matches of colours still needed that touch a match of their colour: the stock a later turn
// can burn from.
int linkedNeeded(const Model& m) {
  int n = 0;
  for (int g = 0; g < m.board.size(); ++g) {
    const rules::Cell& c = m.board.at(g);
    if (c.state != rules::State::Settled) continue;
    const bool open = std::any_of(m.goals.begin(), m.goals.end(), [&](const GoalState& goal) {
      return goal.left > 0 && goal.colorNumber == c.colorNumber;
    });
    if (open && !rules::contactList(m.board, g).empty()) ++n;
  }
  return n;
}

double rollout(Model m, int first, eng::Random& rng) {
  m.play(first, rng);
  for (int d = 0; d < kDepth && !m.won() && m.movesLeft > 0; ++d) {
    const std::vector<TurnValue> turns = burningTurns(m.board, m.goals);
    // Without a burning turn the rollout spends a move on an arbitrary turn.
    const int g = turns.empty() ? randomCell(m.board, rng) : turns.front().cell;
    if (g < 0) break;
    m.play(g, rng);
  }
  if (m.won()) return m.needed + kWinBonus + m.movesLeft;
  // With no move left nothing more burns.
  return m.needed + (m.movesLeft > 0 ? kLinkWorth * linkedNeeded(m) : 0);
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
  // Greedy's turn, drawn from the bot's generator exactly as greedy draws it, so that where
  // the rollouts see nothing better the planner plays greedy's very game.
  const int greedy = greedyTurn(turns, b, rng);
  if (greedy < 0) return -1;
  // A turn that wins at once needs no rollout, and greedy's is one.
  int open = 0;
  for (const GoalState& g : goals) open += std::max(0, g.left);
  if (!turns.empty() && turns.front().needed >= open && open > 0) return greedy;
  // The rollouts draw from a generator of their own, seeded from where the bot's stands, and
  // leave the bot's to greedy's draws.
  eng::Random own(rng.seedValue() * 0x9e3779b1u + static_cast<std::uint32_t>(rng.draws()));
  std::vector<int> candidates{greedy};
  auto add = [&](int g) {
    if (g >= 0 && std::find(candidates.begin(), candidates.end(), g) == candidates.end())
      candidates.push_back(g);
  };
  for (std::size_t i = 0; i < turns.size() && static_cast<int>(candidates.size()) < kCandidates;
       ++i)
    add(turns[i].cell);
  // With one burning turn or none, a random turn may still set up a group.
  if (candidates.size() < 2) add(randomCell(b, own));
  if (candidates.size() == 1) return greedy;

  const Model start{b, goals, &refill, movesLeft, 0};
  std::vector<double> total(candidates.size(), 0);
  std::vector<int> runs(candidates.size(), 0);
  auto run = [&](std::size_t i, int n) {
    for (int r = 0; r < n; ++r) total[i] += rollout(start, candidates[i], own);
    runs[i] += n;
  };
  auto lead = [&](std::size_t i) { return total[i] / runs[i] - total[0] / runs[0]; };
  std::size_t best = 0;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    run(i, kRollouts);
    if (i > 0 && (best == 0 || lead(i) > lead(best))) best = i;
  }
  if (lead(best) <= 0) return greedy;
  if (lead(best) < kClose) {
    run(0, kMoreRollouts);
    run(best, kMoreRollouts);
  }
  return lead(best) > kMargin ? candidates[best] : greedy;
}

}  // namespace mf::bots
