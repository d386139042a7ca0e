// Cost of one whole refill: an eight-row board whose bottom three rows burnt out, the gravity
// pass that lets five rows fall three cells each, then 24 new matches coloured, turned and
// started on their drops; and the frames until the last of them has landed.
#include <benchmark/benchmark.h>

#include <algorithm>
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
constexpr int kRows = 8;
constexpr int kBurntRows = 3;

struct RefillServices {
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

// Three colours in diagonal stripes, all upright; the scan stays off so nothing burns by itself.
mf::LevelFile stripedLevel() {
  mf::LevelFile l;
  l.name = "refill_bench.json";
  l.rows = kRows;
  for (int g = 0; g < kRows * 8; ++g) l.cells.push_back({(g / 8 + g % 8) % 3, 90});
  mf::LevelMission m;
  m.moveCount = 1000;
  m.colorCount = 3;
  m.matchGoals = {{0, 100000}};
  l.missions.push_back(m);
  l.otoControl = false;
  return l;
}

// A started level with its bottom rows taken off the board as burnt-out matches are.
struct BurntBoard {
  RefillServices s;
  std::unique_ptr<mf::Game> game;
  explicit BurntBoard(const mf::LevelFile& l) {
    game = std::make_unique<mf::Game>(s.services(), std::vector<mf::LevelFile>{l},
                                      mf::tableFromLevel(l));
    game->start(2);
    for (int i = 0; i < 3; ++i) game->step(kFrame);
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
    game->step(kFrame);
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
      board->game->step(kFrame);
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
