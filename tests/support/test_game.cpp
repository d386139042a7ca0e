// The headless test game: recording services, a level scene and scripted input.
#include "test_game.h"

#include <cmath>
#include <stdexcept>

namespace mf::test {

// Builds level data from text and drives a Game frame by frame for tests. Board rows become cells,
// makeLevel wraps them in a level with one mission, and a constructor seeds the random service
// before handing services and levels to a Game. Every helper that passes time goes through
// stepFrame, so input set by press, release or key is in place before the step that reads it. A
// token is a colour digit and a letter: 2H gives colour 2 at 180 degrees. A row without exactly 8
// tokens throws.
std::vector<LevelCell> parseBoard(const std::vector<std::string>& rows) {
  std::vector<LevelCell> cells;
  for (const auto& row : rows) {
    std::size_t i = 0;
    int n = 0;
    while (i < row.size()) {
      while (i < row.size() && row[i] == ' ') ++i;
      if (i + 1 >= row.size() + 1 || i >= row.size()) break;
      int colour = row[i] - '0';
      // A lone digit at the end of a row counts as h, angle 0.
      char t = i + 1 < row.size() ? row[i + 1] : 'h';
      int angle = t == 'v' ? 90 : t == 'H' ? 180 : t == 'V' ? 270 : 0;
      cells.push_back({colour, angle});
      i += 2;
      ++n;
    }
    if (n != 8) throw std::invalid_argument("board row needs 8 tokens: " + row);
  }
  return cells;
}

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

TestGame::TestGame(LevelFile level, std::uint32_t seed) {
  s.random.seed(seed);
  // Built before level is moved from in the next statement.
  LevelDataSO table = tableFromLevel(level);
  game = std::make_unique<Game>(s.services(), std::vector<LevelFile>{std::move(level)},
                                std::move(table));
  // The callback holds this, so the object must keep its address while the game can log.
  game->world().setLogEcho([this](const std::string& line) { log.push_back(line); });
}

TestGame::TestGame(std::vector<LevelFile> levels, LevelDataSO table, std::uint32_t seed) {
  s.random.seed(seed);
  game = std::make_unique<Game>(s.services(), std::move(levels), std::move(table));
  game->world().setLogEcho([this](const std::string& line) { log.push_back(line); });
}

void TestGame::start(int scene) {
  game->start(scene);
  stepFrame();
}

void TestGame::stepFrame() {
  game->step(1.0 / 60.0);
  world().input().endFrame();
  ++frames_;
}

void TestGame::frames(int n) {
  for (int i = 0; i < n; ++i) stepFrame();
}

void TestGame::seconds(double sec) {
  // Part frames round up: 0.51 s is 30.6, so 31 frames. The 1e-9 stops rounding noise just above a
  // whole number from adding one.
  frames(static_cast<int>(std::ceil(sec * 60 - 1e-9)));
}

eng::Vec2 TestGame::screenOf(int g) {
  eng::Vec3 p = cell(g).object().position();
  eng::Vec3 s3 = world().mainCamera()->worldToScreenPoint(p);
  return {s3.x, s3.y};
}

void TestGame::press(int g) {
  auto& in = world().input();
  in.pointer = screenOf(g);
  in.pressed = true;
  in.held = true;
  stepFrame();
}

void TestGame::release() {
  auto& in = world().input();
  in.released = true;
  in.held = false;
  stepFrame();
}

void TestGame::key(eng::Key k) {
  auto& in = world().input();
  in.keysDown.insert(k);
  in.keysHeld.insert(k);
  stepFrame();
  // Erased only after the step, so the key is held for that one frame.
  in.keysHeld.erase(k);
}

bool TestGame::settle(int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    // Tested before stepping, so a settled game uses no frames.
    if (game->settled()) return true;
    stepFrame();
  }
  return game->settled();
}

}  // namespace mf::test
