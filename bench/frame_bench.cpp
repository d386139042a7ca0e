// Frame cost of a level scene: an idle board (every match casts its indicator rays each
// frame) from 8 to 16 rows, and frames while a chain burns through a whole board.
#include <benchmark/benchmark.h>

#include <memory>

#include "board/grid_controller.h"
#include "board/level_file.h"
#include "engine/services/ads.h"
#include "engine/services/analytics.h"
#include "engine/services/device.h"
#include "engine/services/haptics.h"
#include "engine/services/random.h"
#include "engine/services/remote_config.h"
#include "engine/services/store.h"
#include "pieces/match.h"
#include "scenes/game.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct BenchServices {
  eng::MemoryStore store;
  eng::MemoryRemoteConfig remote;
  eng::RecordingAnalytics analytics;
  eng::RecordingAds ads;
  eng::NullHaptics haptics;
  eng::SimDevice device;
  eng::Random random{1};
  eng::Services services() {
    return {&store, &remote, &analytics, &ads, &haptics, &device, &random};
  }
};

// `rows` rows of eight. Quiet: colours 1 and 2 like a chequerboard, all upright, so no two
// matches of a colour touch. Burnable: all colour 0, turns alternating like a chequerboard,
// so every match touches all four neighbours and the whole board is one group.
mf::LevelFile boardLevel(int rows, bool burnable) {
  mf::LevelFile l;
  l.name = "bench.json";
  l.rows = rows;
  for (int g = 0; g < rows * 8; ++g) {
    int r = g / 8, c = g % 8;
    if (burnable)
      l.cells.push_back({0, (r + c) % 2 == 0 ? 0 : 90});
    else
      l.cells.push_back({1 + (r + c) % 2, 90});
  }
  mf::LevelMission m;
  m.moveCount = 1000;
  m.colorCount = 3;
  m.matchGoals = {{0, 100000}};
  l.missions.push_back(m);
  l.otoControl = false;
  return l;
}

struct Level {
  BenchServices s;
  std::unique_ptr<mf::Game> game;
  explicit Level(const mf::LevelFile& l) {
    mf::LevelDataSO table = mf::tableFromLevel(l);
    game = std::make_unique<mf::Game>(s.services(), std::vector<mf::LevelFile>{l}, table);
    game->start(2);
    for (int i = 0; i < 3; ++i) game->step(kFrame);
  }
  void frame() {
    game->step(kFrame);
    game->world().input().endFrame();
  }
};

void BM_IdleFrame(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  Level level(boardLevel(rows, false));
  std::int64_t rays = level.game->world().raycastCount();
  for (auto _ : state) level.frame();
  state.counters["matches"] = rows * 8;
  state.counters["rays/frame"] =
      benchmark::Counter(static_cast<double>(level.game->world().raycastCount() - rays) /
                         static_cast<double>(state.iterations()));
  state.SetComplexityN(rows * 8);
}
BENCHMARK(BM_IdleFrame)->DenseRange(8, 16, 2)->Complexity(benchmark::oN);

void BM_ChainFrame(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const mf::LevelFile file = boardLevel(rows, true);
  std::unique_ptr<Level> level;
  auto light = [&] {
    level = std::make_unique<Level>(file);
    mf::Match* first = mf::GridController::instance->gridBoxList[0]->activeMatch.get();
    first->startRoutine(first->BurnMatch(first->endingDirection));
  };
  light();
  for (auto _ : state) {
    if (mf::GridController::instance->activeBurnedCount <= 0) {
      state.PauseTiming();
      light();
      state.ResumeTiming();
    }
    level->frame();
  }
  state.counters["matches"] = rows * 8;
}
BENCHMARK(BM_ChainFrame)->Arg(10)->Arg(16);

}  // namespace
