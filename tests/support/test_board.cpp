// The tests' board fixture: text boards, level scenes run headless, held boards.
#include "support/test_board.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "board/palette.h"
#include "scenes/level_scene.h"
#include "scenes/match_template.h"
#include "scenes/resources.h"

namespace mf::test {

namespace {

// Held boards burn in a blink: the burn tests wait for the group's outcome, not for the flame.
constexpr float kHeldBurnSeconds = 0.001f;

// Returns -1 for a letter that is no angle, which parseBoard tests for. Capitals are the
// lower-case angle plus 180.
int angleOf(char mark) {
  switch (mark) {
    case 'h':
      return 0;
    case 'v':
      return 90;
    case 'H':
      return 180;
    case 'V':
      return 270;
    default:
      return -1;
  }
}

}  // namespace

std::vector<LevelCell> parseBoard(const std::vector<std::string>& rows, bool allowEmpty) {
  std::vector<LevelCell> cells;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const std::string& row = rows[r];
    // Only builds the exception; the throw stays at the place of the check, and each message
    // carries the row number and its text.
    auto bad = [&](const std::string& why) {
      return std::invalid_argument("board row " + std::to_string(r) + " \"" + row + "\": " + why);
    };
    // Eight cells of two characters and seven spaces make 23. Checking this first keeps the
    // indexing below in range: the last cell starts at 21 and ends at 22.
    if (row.size() != kBoardColumns * 3 - 1) throw bad("needs eight cells split by single spaces");
    for (int c = 0; c < kBoardColumns; ++c) {
      const std::size_t at = static_cast<std::size_t>(c) * 3;
      if (c > 0 && row[at - 1] != ' ') throw bad("cells are split by single spaces");
      const std::string token = row.substr(at, 2);
      if (token == "--") {
        cells.push_back({1 + (static_cast<int>(r) + c) % 2, 90});
      } else if (token == "..") {
        if (!allowEmpty) throw bad("an empty cell on a board that fills every cell");
        // Colour -1 marks the cell as empty; hold() skips such cells when it places the matches.
        cells.push_back({-1, 0});
      } else if (token[0] >= '0' && token[0] <= '9' && angleOf(token[1]) >= 0) {
        cells.push_back({token[0] - '0', angleOf(token[1])});
      } else {
        throw bad("\"" + token + "\" is no cell (0h, 1v, 2H, 3V, -- or ..)");
      }
    }
  }
  return cells;
}

std::vector<std::string> uniformBoard(int rows, const std::string& cell) {
  std::string row = cell;
  for (int c = 1; c < kBoardColumns; ++c) row += " " + cell;
  return std::vector<std::string>(static_cast<std::size_t>(rows), row);
}

// Parses without allowEmpty, so a \"..\" cell throws here, and the row count is taken from the
// text.
LevelFile makeLevel(const std::vector<std::string>& rows, int moves, int colours,
                    std::vector<LevelGoal> goals) {
  LevelFile l;
  l.name = "test.json";
  l.rows = static_cast<int>(rows.size());
  l.cells = parseBoard(rows);
  LevelMission m;
  m.moveCount = moves;
  m.colorCount = colours;
  m.matchGoals = std::move(goals);
  l.missions.push_back(m);
  return l;
}

// Each row repeats colours 0, 1, 2 and the second starts one colour later, so neighbours differ
// both along a row and between the rows.
LevelFile stillTwoRowLevel() {
  LevelFile l = makeLevel({"0h 1v 2H 0V 1h 2v 0H 1V", "1v 2h 0V 1H 2v 0h 1V 2H"}, 20, 3, {{0, 10}});
  l.otoControl = false;
  return l;
}

std::vector<LevelFile> shippedLevels() {
  auto b = loadBuildList(std::string(MATCHFIRE_SOURCE_DIR) + "/levels/build.json");
  if (!b.ok()) throw std::runtime_error(b.error().toString());
  return b.value().files;
}

LevelDataSO shippedTable() {
  auto t = loadLevelTable(std::string(MATCHFIRE_SOURCE_DIR) + "/levels/table.json");
  if (!t.ok()) throw std::runtime_error(t.error().toString());
  return t.value();
}

// A held board returns early and leaves game null, which is how world() later tells the two kinds
// apart.
TestBoard::TestBoard(const std::vector<std::string>& rows, BoardOptions options)
    : step_(options.step) {
  if (options.held) {
    hold(rows, options);
    return;
  }
  LevelFile level = makeLevel(rows, options.moves, options.colours, options.goals);
  level.otoControl = options.otoControl;
  // Seeded before the Game is built, so whatever it draws from the generator repeats for the same
  // seed.
  s.random.seed(options.seed);
  // The table has to be made before the next statement moves the level away.
  LevelDataSO table = tableFromLevel(level);
  game = std::make_unique<Game>(s.services(), std::vector<LevelFile>{std::move(level)},
                                std::move(table));
  // Hooked up before start(), so the lines of the scene's start-up reach log. The callback holds
  // this, one reason the fixture can't be copied.
  game->world().setLogEcho([this](const std::string& line) { log.push_back(line); });
}

TestBoard::TestBoard(LevelFile level, std::uint32_t seed) {
  s.random.seed(seed);
  LevelDataSO table = tableFromLevel(level);
  game = std::make_unique<Game>(s.services(), std::vector<LevelFile>{std::move(level)},
                                std::move(table));
  game->world().setLogEcho([this](const std::string& line) { log.push_back(line); });
}

TestBoard::TestBoard(std::vector<LevelFile> levels, LevelDataSO table, std::uint32_t seed) {
  s.random.seed(seed);
  game = std::make_unique<Game>(s.services(), std::move(levels), std::move(table));
  game->world().setLogEcho([this](const std::string& line) { log.push_back(line); });
}

// Members go in reverse order of declaration, so the held world and the game are destroyed while
// the log and the services they use still exist.
TestBoard::~TestBoard() = default;

void TestBoard::hold(const std::vector<std::string>& rows, const BoardOptions& options) {
  // Parsed first, so a malformed board throws before a world is made.
  const std::vector<LevelCell> cells = parseBoard(rows, true);
  rows_ = static_cast<int>(rows.size());
  s.random.seed(options.seed);
  s.haptics.setEnabled(true);
  heldWorld_ = std::make_unique<eng::World>(s.services());
  eng::World& w = *heldWorld_;
  w.setLogEcho([this](const std::string& line) { log.push_back(line); });
  // On a board without rows the controller, effect and sound pointers stay null, so grid(),
  // effects() and sound() are not for use there.
  if (rows_ == 0) return;
  loadGameResources(w.resources());

  // The cells as a level scene lays them: a floor on the cell layer that a falling match lands on.
  std::vector<GridBox*> boxes;
  for (int g = 0; g < rows_ * kBoardColumns; ++g) {
    eng::Object* o = w.createObject("Grid_" + std::to_string(g));
    o->layer = kLayerGrid;
    o->localPosition = cellPosition(g, rows_);
    auto* box = o->addComponent<eng::BoxCollider>();
    // The floor's top lies 0.3 below the cell's position: centre -0.5 plus half of the 0.4 height.
    box->center = {0, -0.5f, 0};
    box->size = {2.3f, 0.4f, 2.3f};
    auto* cell = o->addComponent<GridBox>();
    cell->gridNumber = g;
    boxes.push_back(cell);
  }
  eng::Object* gco = w.createObject("GridController");
  // Switched off before the component is added, so the controller is never active, not even for
  // awakeNew() below. Its fields are filled by hand instead.
  gco->setActive(false);
  heldGrid_ = gco->addComponent<GridController>();
  GridController& gc = *heldGrid_;
  for (GridBox* c : boxes) gc.gridBoxList.emplace_back(c);
  gc.matchObjectList.push_back(makeMatchTemplate());
  gc.rotationList = {0, 90, 180, 270};
  // Materials are loaded for the whole palette, while colorNumberInLevel below gets only the
  // level's colours; with colours = 3 it is 0, 1, 2.
  for (int c = 0; c < kPaletteSize; ++c) {
    gc.matList.push_back(w.resources().material("Side_" + std::to_string(c)));
    gc.matListFront.push_back(w.resources().material("Front_" + std::to_string(c)));
  }
  gc.maxColorCount = options.colours;
  for (int c = 0; c < options.colours; ++c) gc.colorNumberInLevel.push_back(c);
  gc.moveCount = options.moves;
  gc.otoControl = options.otoControl;
  gc.burnedSpeed = kHeldBurnSeconds;
  gc.burnedDestroyedTime = kHeldBurnSeconds;

  sound_ = w.createObject("SoundManager")->addComponent<SoundManager>();
  effects_ = w.createObject("EffectManager")->addComponent<EffectManager>();
  // The factories build bare objects with a particle component, enough for the manager to have
  // something to spawn.
  effects_->fireEffect = {"FireEffect", {}, [](eng::World& ww) {
                            eng::Object* o = ww.createObject("FireEffect");
                            o->addComponent<eng::ParticleEffect>();
                            return o;
                          }};
  effects_->startEffect = {"StarEffect", {}, [](eng::World& ww) {
                             eng::Object* o = ww.createObject("StarEffect");
                             o->addComponent<eng::ParticleEffect>()->kind = "star";
                             return o;
                           }};
  w.awakeNew();
  // The reverse of gridBoxList: for two rows it runs from cell 15 down to cell 0. Neighbours are
  // assigned only now, when all cells exist and have been woken.
  gc.gridBoxOrjinalList.assign(gc.gridBoxList.rbegin(), gc.gridBoxList.rend());
  for (auto& c : gc.gridBoxOrjinalList) c->AssignNeighbourGridBox();

  // Comes last because put() finds its cell through gridBoxList and passes the controller, with
  // its material lists, to SetColor.
  for (std::size_t g = 0; g < cells.size(); ++g)
    if (cells[g].colorNumber >= 0)
      put(static_cast<int>(g), cells[g].colorNumber, static_cast<float>(cells[g].angle));
}

eng::World& TestBoard::world() {
  return game ? game->world() : *heldWorld_;
}

// The held controller is used directly; for a level scene the instance is looked up on each call,
// so the scene must have been started.
GridController& TestBoard::grid() {
  return heldGrid_ ? *heldGrid_ : *GridController::instance;
}

void TestBoard::start(int scene) {
  game->start(scene);
  stepFrame();
}

// Input set before the call is seen by exactly this step, then endFrame() closes the frame. That
// is why press(), release() and key() each run one frame themselves.
void TestBoard::stepFrame() {
  world().step(step_);
  world().input().endFrame();
  ++frames_;
}

void TestBoard::frames(int n) {
  for (int i = 0; i < n; ++i) stepFrame();
}

// The small subtraction absorbs rounding: 2 s at 1/60 stays 120 frames even if the quotient lands
// a hair above 120. A time of 0.01 s still gives one frame.
void TestBoard::seconds(double sec) {
  frames(static_cast<int>(std::ceil(sec / step_ - 1e-9)));
}

// Needs a main camera, which hold() doesn't create.
eng::Vec2 TestBoard::screenOf(int g) {
  eng::Vec3 p = cell(g).object().position();
  eng::Vec3 s3 = world().mainCamera()->worldToScreenPoint(p);
  return {s3.x, s3.y};
}

void TestBoard::press(int g) {
  auto& in = world().input();
  in.pointer = screenOf(g);
  in.pressed = true;
  in.held = true;
  stepFrame();
}

// Leaves the pointer where press() put it, so the release lands on the same spot.
void TestBoard::release() {
  auto& in = world().input();
  in.released = true;
  in.held = false;
  stepFrame();
}

void TestBoard::key(eng::Key k) {
  auto& in = world().input();
  in.keysDown.insert(k);
  in.keysHeld.insert(k);
  stepFrame();
  in.keysHeld.erase(k);
}

// Checks before each step, so a board already at rest uses no frames, and once more after the last
// one.
bool TestBoard::settle(int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (game->settled()) return true;
    stepFrame();
  }
  return game->settled();
}

// Counts lines that contain the text, not occurrences: a line holding it twice counts once.
int TestBoard::logCount(const std::string& part) const {
  return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const std::string& l) {
    return l.find(part) != std::string::npos;
  }));
}

// Note log.size() before an action and pass it here to get only the lines that followed. A start
// at or past the end gives an empty list.
std::vector<std::string> TestBoard::logSince(std::size_t from) const {
  if (from >= log.size()) return {};
  return {log.begin() + static_cast<std::ptrdiff_t>(from), log.end()};
}

eng::Object* TestBoard::canvas() {
  eng::Object* c = world().createObject("Canvas");
  c->addComponent<eng::Canvas>();
  return c;
}

Match* TestBoard::putAt(eng::Vec3 position, int colour, float angle) {
  eng::Object* o = world().instantiate(makeMatchTemplate(), position, {0, angle, 0});
  auto* m = o->getComponent<Match>();
  m->SetColor(colour, grid());
  // The recorded angle must agree with the rotation given to instantiate above, since the two are
  // stored separately.
  m->rotationYAxis = angle;
  m->gridNumber = -1;
  m->clickOn = true;
  return m;
}

// Expects an empty cell: a match already there loses its slot but is not destroyed, so call
// remove() first. The cell number and clickOn set by putAt() are overwritten here.
Match* TestBoard::put(int g, int colour, float angle, bool settled) {
  Match* m = putAt(cell(g).object().position(), colour, angle);
  m->gridNumber = g;
  m->object().name = "M_" + std::to_string(g);
  GridBox& c = cell(g);
  c.match = m;
  c.isFull = true;
  m->clickOn = settled;
  if (settled) {
    c.activeMatch = m;
    grid().sceneMatchList.emplace_back(m);
  }
  return m;
}

// The pointer is read before the slots are cleared, and the match leaves sceneMatchList before it
// is destroyed. On an empty cell only the slots are reset.
void TestBoard::remove(int g) {
  GridBox& c = cell(g);
  Match* m = c.match.get();
  c.isFull = false;
  c.activeMatch = nullptr;
  c.match = nullptr;
  if (!m) return;
  std::erase_if(grid().sceneMatchList, [m](const eng::Ref<Match>& r) { return r.get() == m; });
  world().destroy(&m->object());
}

// Returns true at once when nothing is burning, so the burn must have begun before the call.
bool TestBoard::burnOut(int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (grid().activeBurnedCount <= 0) return true;
    stepFrame();
  }
  return grid().activeBurnedCount <= 0;
}

}  // namespace mf::test
