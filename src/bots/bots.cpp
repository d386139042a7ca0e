// Bot personas and one game played by a persona; see bots.h.
#include "bots/bots.h"

#include <algorithm>
#include <cmath>

#include "board/grid_controller.h"

namespace mf::bots {

namespace {

// The human-like ladder: one skill level from 0 to 1 sets the three traits together, so the
// rungs keep their order on every board. At level 0 a persona slips on half its taps, ranks
// turns with a temperature of two matches and looks at a quarter of the rows first.
constexpr double kSlipAtZero = 0.5;
constexpr double kTemperatureAtZero = 2.0;
constexpr double kViewAtZero = 0.25;
constexpr double kNoviceSkill = 0.25;
constexpr double kCasualSkill = 0.5;
constexpr double kSkilledSkill = 0.75;
// What a burnt match of a colour no goal needs is worth against a needed one.
constexpr double kBurntWorth = 0.1;

}  // namespace

const std::vector<Persona>& allPersonas() {
  static const std::vector<Persona> all{Persona::Random,  Persona::Novice, Persona::Casual,
                                        Persona::Skilled, Persona::Greedy, Persona::Planner};
  return all;
}

const char* personaName(Persona p) {
  switch (p) {
    case Persona::Random:
      return "random";
    case Persona::Novice:
      return "novice";
    case Persona::Casual:
      return "casual";
    case Persona::Skilled:
      return "skilled";
    case Persona::Greedy:
      return "greedy";
    case Persona::Planner:
      return "planner";
  }
  return "?";
}

std::optional<Persona> personaNamed(const std::string& name) {
  for (Persona p : allPersonas())
    if (name == personaName(p)) return p;
  return std::nullopt;
}

std::string personaList() {
  std::string s;
  for (Persona p : allPersonas()) s += (s.empty() ? "" : ", ") + std::string(personaName(p));
  return s;
}

Skill skillAt(double level) {
  const double s = std::clamp(level, 0.0, 1.0);
  Skill k;
  k.slip = kSlipAtZero * (1 - s);
  k.temperature = kTemperatureAtZero * (1 - s);
  k.viewShare = kViewAtZero + (1 - kViewAtZero) * s;
  return k;
}

std::optional<double> skillLevelOf(Persona p) {
  switch (p) {
    case Persona::Novice:
      return kNoviceSkill;
    case Persona::Casual:
      return kCasualSkill;
    case Persona::Skilled:
      return kSkilledSkill;
    default:
      return std::nullopt;
  }
}

namespace {

// Matches of a burnt group that count towards goals still open, each goal counting no more
// than it still needs.
int neededIn(const rules::Board& b, const std::vector<int>& group,
             const std::vector<GoalState>& goals) {
  int needed = 0;
  for (const GoalState& goal : goals) {
    if (goal.left <= 0) continue;
    int n = 0;
    for (int g : group)
      if (b.at(g).colorNumber == goal.colorNumber) ++n;
    needed += std::min(n, goal.left);
  }
  return needed;
}

std::vector<int> settledCells(const rules::Board& b) {
  std::vector<int> out;
  for (int g = 0; g < b.size(); ++g)
    if (b.at(g).state == rules::State::Settled) out.push_back(g);
  return out;
}

// Whether a direct neighbour of cell g holds a match of its colour: contacts meet only the
// neighbouring cells, so without one the match can never be ready to burn.
bool hasNeighbourOfItsColour(const rules::Board& b, int g) {
  const int colour = b.at(g).colorNumber;
  const int row = g / kBoardColumns, column = g % kBoardColumns;
  auto same = [&](int h) { return b.holdsMatch(h) && b.at(h).colorNumber == colour; };
  return (row > 0 && same(g - kBoardColumns)) || same(g + kBoardColumns) ||
         (column > 0 && same(g - 1)) || (column + 1 < kBoardColumns && same(g + 1));
}

// valueOfTurn without a copy of the board: the match is turned in place and turned back.
TurnValue valueOfTurnIn(rules::Board& b, int g, const std::vector<GoalState>& goals) {
  TurnValue v{g, 0, 0};
  if (!b.holdsMatch(g) || b.at(g).state != rules::State::Settled || !hasNeighbourOfItsColour(b, g))
    return v;
  const int angle = b.at(g).angle;
  rules::turn(b, g);
  if (rules::readyToBurn(b, g)) {
    const std::vector<int> group = rules::burnGroup(b, g);
    v.burnt = static_cast<int>(group.size());
    v.needed = neededIn(b, group, goals);
  }
  b.at(g).angle = angle;
  return v;
}

}  // namespace

TurnValue valueOfTurn(const rules::Board& b, int g, const std::vector<GoalState>& goals) {
  rules::Board turned = b;
  return valueOfTurnIn(turned, g, goals);
}

std::vector<TurnValue> burningTurns(const rules::Board& b, const std::vector<GoalState>& goals) {
  std::vector<TurnValue> out;
  rules::Board turned = b;
  for (int g = 0; g < b.size(); ++g) {
    TurnValue v = valueOfTurnIn(turned, g, goals);
    if (v.burnt > 0) out.push_back(v);
  }
  std::stable_sort(out.begin(), out.end(), [](const TurnValue& x, const TurnValue& y) {
    if (x.needed != y.needed) return x.needed > y.needed;
    return x.burnt > y.burnt;
  });
  return out;
}

int randomCell(const rules::Board& b, eng::Random& rng) {
  const std::vector<int> cells = settledCells(b);
  if (cells.empty()) return -1;
  return cells[static_cast<std::size_t>(rng.range(0, static_cast<int>(cells.size())))];
}

int greedyTurn(const std::vector<TurnValue>& turns, const rules::Board& b, eng::Random& rng) {
  if (turns.empty()) return randomCell(b, rng);
  // Equal best turns are drawn among, so that a seed, not the cell order, decides.
  std::size_t ties = 1;
  while (ties < turns.size() && turns[ties].needed == turns[0].needed &&
         turns[ties].burnt == turns[0].burnt)
    ++ties;
  return turns[static_cast<std::size_t>(rng.range(0, static_cast<int>(ties)))].cell;
}

int humanTap(const Skill& s, const rules::Board& b, const std::vector<GoalState>& goals,
             eng::Random& rng) {
  if (s.slip > 0 && rng.range(0.0f, 1.0f) < s.slip) return randomCell(b, rng);
  std::vector<TurnValue> turns = burningTurns(b, goals);
  if (turns.empty()) return randomCell(b, rng);
  // The band of rows looked at first; only when nothing burns there does the look widen to
  // the whole board.
  const int rows = std::max(1, b.rows);
  const int band = std::clamp(static_cast<int>(std::lround(s.viewShare * rows)), 1, rows);
  if (band < rows) {
    const int top = rng.range(0, rows - band + 1);
    std::vector<TurnValue> seen;
    for (const TurnValue& v : turns) {
      const int row = v.cell / kBoardColumns;
      if (row >= top && row < top + band) seen.push_back(v);
    }
    if (!seen.empty()) turns = std::move(seen);
  }
  // A turn's worth: its goal matches, and a little for each match it burns.
  auto worth = [](const TurnValue& v) { return v.needed + kBurntWorth * v.burnt; };
  if (s.temperature <= 0) {
    std::size_t ties = 1;
    while (ties < turns.size() && worth(turns[ties]) == worth(turns[0])) ++ties;
    return turns[static_cast<std::size_t>(rng.range(0, static_cast<int>(ties)))].cell;
  }
  // Softmax over the turns seen; the sum is taken in a fixed order so the draw is the same on
  // every run.
  const double best = worth(turns.front());
  std::vector<double> weight;
  double total = 0;
  for (const TurnValue& v : turns) {
    weight.push_back(std::exp((worth(v) - best) / s.temperature));
    total += weight.back();
  }
  double pick = rng.range(0.0f, 1.0f) * total;
  for (std::size_t i = 0; i < turns.size(); ++i) {
    pick -= weight[i];
    if (pick < 0) return turns[i].cell;
  }
  return turns.back().cell;
}

int chooseTap(Persona p, const rules::Board& b, const std::vector<GoalState>& goals, int movesLeft,
              eng::Random& rng, const rules::RefillRules* refill) {
  switch (p) {
    case Persona::Random:
      return randomCell(b, rng);
    case Persona::Novice:
    case Persona::Casual:
    case Persona::Skilled:
      return humanTap(skillAt(*skillLevelOf(p)), b, goals, rng);
    case Persona::Greedy:
      return greedyTurn(burningTurns(b, goals), b, rng);
    case Persona::Planner:
      return plannerTap(b, goals, movesLeft, refill ? *refill : refillRulesOf(b), rng);
  }
  return -1;
}

GameResult playGame(const LevelFile& level, Persona p, std::uint32_t seed, bool unseen) {
  Player player(level, seed, unseen);
  // The bot's generator is apart from the game's and seeded differently from it.
  eng::Random rng(seed * 2654435761u + 0x9e3779b9u);
  const rules::RefillRules refill = player.refillRules();
  GameResult r;
  r.moves = player.moveCount();
  constexpr int kIdleTapLimit = 20;
  int idleTaps = 0;
  while (!player.over()) {
    const bool calm = player.waitSettled(kPatience);
    if (player.over()) break;
    if (player.frames() > kGameFrameLimit) {
      r.timedOut = true;
      break;
    }
    if (!calm) {
      // The board keeps burning by itself: a player taps on, on a match that stands still.
      if (player.movesLeft() <= 0 || !player.canTap()) continue;
      r.longSelfBurn = true;
    } else if (player.movesLeft() <= 0) {
      // With no move left and nothing burning, the delayed fail check is all that can follow.
      break;
    }
    const int cell = chooseTap(p, player.board(), player.goals(), player.movesLeft(), rng, &refill);
    if (cell < 0) break;
    const int before = player.movesLeft();
    player.tap(cell);
    // A tap that turned nothing (the scene pauses taps) would be tried for ever.
    if (player.movesLeft() == before && !player.over() && ++idleTaps > kIdleTapLimit) break;
  }
  player.endSelfBurn();
  r.won = player.won();
  r.movesLeft = player.movesLeft();
  r.movesUsed = r.moves - r.movesLeft;
  r.goalProgress = player.goalProgress();
  r.shuffles = player.shuffles();
  r.selfBurns = player.selfBurns();
  r.selfBurnFrames = player.selfBurnFrames();
  r.selfBurnSpells = player.selfBurnSpells();
  r.frames = player.frames();
  return r;
}

}  // namespace mf::bots
