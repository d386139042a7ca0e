// A level scene running on recording services for the benchmarks, and the quiet boards they use.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/level_file.h"
#include "engine/services/recording.h"
#include "scenes/game.h"

namespace bench {

constexpr double kFrame = 1.0 / 60.0;

// `rows` rows of eight with the cell of each number from `cell`; moves and goals that never run
// out, and the automatic burn scan off so that nothing burns unless the benchmark says so.
inline mf::LevelFile benchLevel(const std::string& name, int rows,
                                const std::function<mf::LevelCell(int g)>& cell) {
  mf::LevelFile l;
  l.name = name;
  l.rows = rows;
  for (int g = 0; g < rows * 8; ++g) l.cells.push_back(cell(g));
  mf::LevelMission m;
  m.moveCount = 1000;
  m.colorCount = 3;
  m.matchGoals = {{0, 100000}};
  l.missions.push_back(m);
  l.otoControl = false;
  return l;
}

// The level started and run through its first frames.
struct BenchGame {
  eng::RecordingServices s;
  std::unique_ptr<mf::Game> game;
  explicit BenchGame(const mf::LevelFile& l) {
    game = std::make_unique<mf::Game>(s.services(), std::vector<mf::LevelFile>{l},
                                      mf::tableFromLevel(l));
    game->start(2);
    for (int i = 0; i < 3; ++i) frame();
  }
  void frame() {
    game->step(kFrame);
    game->world().input().endFrame();
  }
};

}  // namespace bench
