// One headless game played through taps on cells; see player.h.
#include "bots/player.h"

#include "board/grid_controller.h"
#include "pieces/match.h"

namespace mf::bots {

rules::Board readBoard(const GridController& gc) {
  rules::Board b;
  readBoard(gc, b);
  return b;
}

void readBoard(const GridController& gc, rules::Board& b) {
  b.rows = static_cast<int>(gc.gridBoxList.size()) / kBoardColumns;
  b.cells.assign(gc.gridBoxList.size(), rules::Cell{0, 0, rules::State::Empty});
  for (std::size_t g = 0; g < gc.gridBoxList.size(); ++g) {
    const GridBox* cell = gc.gridBoxList[g].get();
    if (!cell) continue;
    rules::Cell& out = b.cells[g];
    const Match* m = cell->activeMatch.get();
    if (!m && cell->isFull && cell->match && cell->match->burn) m = cell->match.get();
    if (!m) continue;
    out.colorNumber = m->colorNumber;
    out.angle = static_cast<int>(m->YAngle());
    out.state = m->burn ? rules::State::Burning : rules::State::Settled;
    out.recorded = m->rotationYAxis;
  }
}

Player::Player(const LevelFile& level, std::uint32_t seed, bool unseen) {
  svc_.random.seed(seed);
  game_ =
      std::make_unique<Game>(svc_.services(), std::vector<LevelFile>{level}, tableFromLevel(level));
  game_->world().setUnseen(unseen);
  game_->start(2);
  frame();
  startMoves_ = grid().moveCount;
}

Player::~Player() = default;

GridController& Player::grid() const {
  return *GridController::instance;
}

void Player::frame() {
  game_->step(kFrame);
  game_->world().input().endFrame();
  ++frames_;
  watch();
}

void Player::watch() {
  GridController& gc = grid();
  if (!decided_ && gc.gameEnd) {
    // The win sets gameEnd at the burn that reaches the last goal; a loss sets it with a
    // goal still open.
    decided_ = true;
    won_ = rules::won(goals());
    // The outcome ends the wait: a win can come in the middle of a cascade.
    endSelfBurn();
  }
  if (gc.shuffle && !wasShuffling_) ++shuffles_;
  wasShuffling_ = gc.shuffle;
  // The scan runs only while no turn is under way, so a burn that starts without one is the
  // board burning by itself.
  if (gc.activeBurnedCount > 0 && burningBefore_ == 0 && !gc.rotatingObject) {
    ++selfBurns_;
    if (selfBurnStart_ < 0 && !decided_) selfBurnStart_ = frames_;
  }
  burningBefore_ = gc.activeBurnedCount;
}

void Player::tap(int cell) {
  GridController& gc = grid();
  eng::World& w = game_->world();
  eng::FrameInput& in = w.input();
  if (cell < 0 || cell >= static_cast<int>(gc.gridBoxList.size())) return;
  const eng::Vec3 p = gc.gridBoxList[static_cast<std::size_t>(cell)]->object().position();
  const eng::Vec3 s = w.mainCamera()->worldToScreenPoint(p);
  in.pointer = {s.x, s.y};
  in.pressed = true;
  in.held = true;
  frame();
  in.released = true;
  in.held = false;
  frame();
}

bool Player::settled() const {
  if (!game_->settled()) return false;
  const GridController& gc = grid();
  if (gc.rotatingObject || gc.shuffle) return false;
  rules::Board& b = settledBoard_;
  readBoard(gc, b);
  // A group the refill formed burns at the scan's next pass; a player sees it coming.
  if (gc.otoControl && !rules::readyCells(b).empty()) return false;
  // A full board where no cell passes the move test is shuffled at the next move check; a
  // turn now would race the shuffle.
  for (int g = 0; g < b.size(); ++g)
    if (rules::passesMoveTest(b, g)) return true;
  for (const rules::Cell& c : b.cells)
    if (c.state != rules::State::Settled) return true;
  return false;
}

bool Player::waitSettled(int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (decided_) return true;
    if (settled()) {
      endSelfBurn();
      return true;
    }
    frame();
  }
  return decided_ || settled();
}

void Player::endSelfBurn() {
  if (selfBurnStart_ < 0) return;
  selfBurnFrames_ += frames_ - selfBurnStart_;
  selfBurnSpells_.push_back(frames_ - selfBurnStart_);
  selfBurnStart_ = -1;
}

bool Player::canTap() const {
  const GridController& gc = grid();
  if (gc.shuffle || gc.gameEnd) return false;
  for (const auto& cell : gc.gridBoxList)
    if (const Match* m = cell ? cell->activeMatch.get() : nullptr)
      if (!m->rotating && !m->controlOn && !m->burn) return true;
  return false;
}

rules::Board Player::board() const {
  return readBoard(grid());
}

rules::RefillRules Player::refillRules() const {
  return grid().refillRules();
}

int Player::movesLeft() const {
  return grid().moveCount;
}

std::vector<GoalState> Player::goals() const {
  std::vector<GoalState> out;
  const GridController& gc = grid();
  const MatchMission& m = gc.missionList[static_cast<std::size_t>(gc.levelNumber)];
  for (std::size_t i = 0; i < m.matchGoals.size() && i < gc.goalObjectList.size(); ++i) {
    const GoalObject* w = gc.goalObjectList[i].get();
    if (!w) continue;
    const int left = w->isTrue ? 0 : std::max(0, w->goal);
    out.push_back({w->colorNumber, m.matchGoals[i].goal, left});
  }
  return out;
}

double Player::goalProgress() const {
  int total = 0, done = 0;
  for (const GoalState& g : goals()) {
    total += std::max(0, g.start);
    done += std::max(0, g.start) - g.left;
  }
  return total > 0 ? static_cast<double>(done) / total : 1.0;
}

}  // namespace mf::bots
