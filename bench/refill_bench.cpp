// Cost of one whole refill: an eight-row board whose bottom three rows burnt out, the gravity
// pass that lets five rows fall three cells each, then 24 new matches coloured, turned and
// started on their drops; and the frames until the last of them has landed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "bench_game.h"
#include "board/grid_controller.h"
#include "board/level_file.h"
#include "pieces/match.h"
#include "scenes/game.h"

namespace {

constexpr int kRows = 8;
constexpr int kBurntRows = 3;

// Three colours in diagonal stripes, all upright; the scan stays off so nothing burns by itself.
mf::LevelFile stripedLevel() {
  return bench::benchLevel("refill_bench.json", kRows, [](int g) {
    return mf::LevelCell{(g / 8 + g % 8) % 3, 90};
  });
}

// A started level with its bottom rows taken off the board as burnt-out matches are.
struct BurntBoard : bench::BenchGame {
  explicit BurntBoard(const mf::LevelFile& l) : BenchGame(l) {
    mf::GridController& gc = *mf::GridController::instance;
    for (int g = (kRows - kBurntRows) * 8; g < kRows * 8; ++g) {
      mf::GridBox* cell = gc.gridBoxList[static_cast<std::size_t>(g)].get();
      mf::Match* m = cell->match.get();
      cell->isFull = false;
      cell->activeMatch = nullptr;
      cell->match = nullptr;
      std::erase_if(gc.sceneMatchList, [m](const eng::Ref<mf::Match>& r) { return r.get() == m; });
      game->world().destroy(&m->object());
    }
    game->step(bench::kFrame);
  }
};

void BM_RefillThreeBurntRows(benchmark::State& state) {
  const mf::LevelFile file = stripedLevel();
  for (auto _ : state) {
    state.PauseTiming();
    auto board = std::make_unique<BurntBoard>(file);
    state.ResumeTiming();
    mf::GridController::instance->PositionControl();
    state.PauseTiming();
    board.reset();
    state.ResumeTiming();
  }
  state.counters["new matches"] = kBurntRows * 8;
}
BENCHMARK(BM_RefillThreeBurntRows)->Unit(benchmark::kMicrosecond);

// The refill and every frame until the last new match has landed.
void BM_RefillUntilLanded(benchmark::State& state) {
  const mf::LevelFile file = stripedLevel();
  int frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto board = std::make_unique<BurntBoard>(file);
    state.ResumeTiming();
    mf::GridController& gc = *mf::GridController::instance;
    gc.PositionControl();
    frames = 0;
    while (gc.activeDownCount > 0 && frames < 600) {
      board->game->step(bench::kFrame);
      ++frames;
    }
    state.PauseTiming();
    board.reset();
    state.ResumeTiming();
  }
  state.counters["frames"] = frames;
}
BENCHMARK(BM_RefillUntilLanded)->Unit(benchmark::kMillisecond);

}  // namespace
