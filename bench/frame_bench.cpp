// Frame cost of a level scene: an idle board (every match casts its indicator rays each
// frame) from 8 to 16 rows, and frames while a chain burns through a whole board.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench_game.h"
#include "board/grid_controller.h"
#include "board/level_file.h"
#include "pieces/match.h"
#include "scenes/game.h"

namespace {

// `rows` rows of eight. Quiet: colours 1 and 2 like a chequerboard, all upright, so no two
// matches of a colour touch. Burnable: all colour 0, turns alternating like a chequerboard,
// so every match touches all four neighbours and the whole board is one group.
mf::LevelFile boardLevel(int rows, bool burnable) {
  return bench::benchLevel("bench.json", rows, [burnable](int g) {
    int r = g / 8, c = g % 8;
    return burnable ? mf::LevelCell{0, (r + c) % 2 == 0 ? 0 : 90}
                    : mf::LevelCell{1 + (r + c) % 2, 90};
  });
}

using Level = bench::BenchGame;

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
