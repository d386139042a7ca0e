// Frame cost of a level scene: an idle board that keeps a move (every match keeps its contact
// indicators each frame), from 8 to 16 rows, beside a lower bound that answers the same
// indicator questions by direct lookup on flat arrays; a board without a move that shuffles
// every 101st frame, for a fixed number of frames; frames while a chain burns through a
// whole board; and headless random play of a whole shipped level.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench_game.h"
#include "board/grid_controller.h"
#include "board/level_file.h"
#include "pieces/match.h"
#include "scenes/game.h"
#include "sim/runner.h"

namespace {

// `rows` rows of eight. Idle: colours 1 and 2 in row stripes, turns alternating like a
// chequerboard: every match touches its row neighbours, many indicators show and every cell
// offers a move, so the board never shuffles. Quiet: colours 1 and 2 like a chequerboard, all
// upright, so no two matches of a colour touch and the board has no move. Burnable: all colour
// 0, turns alternating like a chequerboard, so the whole board is one group.
enum class Board { Idle, Quiet, Burnable };
mf::LevelFile boardLevel(int rows, Board kind) {
  return bench::benchLevel("bench.json", rows, [kind](int g) {
    int r = g / 8, c = g % 8;
    switch (kind) {
      case Board::Idle:
        return mf::LevelCell{1 + r % 2, (r + c) % 2 == 0 ? 0 : 90};
      case Board::Quiet:
        return mf::LevelCell{1 + (r + c) % 2, 90};
      default:
        return mf::LevelCell{0, (r + c) % 2 == 0 ? 0 : 90};
    }
  });
}

using Level = bench::BenchGame;

// The board as flat arrays, and the indicator question of every match asked of them: a centre
// point's ray meets the neighbour on its side when that one lies across (not parallel), and
// the indicator shows when the neighbour has the same colour and is not turning.
struct FlatBoard {
  int rows = 0;
  std::vector<int> colour, angle;
  std::vector<unsigned char> turning, shown;
  explicit FlatBoard(const mf::LevelFile& l) : rows(l.rows) {
    for (const auto& c : l.cells) {
      colour.push_back(c.colorNumber);
      angle.push_back(static_cast<int>(c.angle) % 360);
    }
    turning.assign(colour.size(), 0);
    shown.assign(colour.size() * 2, 0);
  }
  int frame() {
    int count = 0;
    const int n = rows * 8;
    for (int g = 0; g < n; ++g) {
      const bool upright = angle[static_cast<std::size_t>(g)] % 180 != 0;
      // Centre points look across the stick: an upright one to the sides, a lying one up and
      // down.
      const int col = g % 8;
      const int side[2] = {upright ? (col < 7 ? g + 1 : -1) : g - 8,
                           upright ? (col > 0 ? g - 1 : -1) : g + 8};
      for (int k = 0; k < 2; ++k) {
        const int h = side[k];
        bool s = h >= 0 && h < n && (angle[static_cast<std::size_t>(h)] % 180 != 0) != upright &&
                 !turning[static_cast<std::size_t>(h)] &&
                 colour[static_cast<std::size_t>(h)] == colour[static_cast<std::size_t>(g)];
        shown[static_cast<std::size_t>(g * 2 + k)] = s;
        count += s;
      }
    }
    return count;
  }
};

int shownIndicators() {
  int n = 0;
  for (auto& cell : mf::GridController::instance->gridBoxList)
    if (mf::Match* m = cell->activeMatch.get())
      for (std::size_t i = 2; i < m->centerRendList.size(); ++i) n += m->IndicatorShown(i);
  return n;
}

void BM_IdleFrame(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  Level level(boardLevel(rows, Board::Idle));
  const std::int64_t rays = level.game->world().raycastCount();
  const std::int64_t start = level.game->world().frame();
  for (auto _ : state) level.frame();
  const auto frames = static_cast<double>(level.game->world().frame() - start);
  state.counters["matches"] = rows * 8;
  state.counters["indicators"] = shownIndicators();
  state.counters["bound agrees"] =
      shownIndicators() == FlatBoard(boardLevel(rows, Board::Idle)).frame();
  state.counters["rays/frame"] =
      static_cast<double>(level.game->world().raycastCount() - rays) / frames;
  state.counters["shuffled"] = mf::GridController::instance->shuffle;
  state.SetComplexityN(rows * 8);
}
BENCHMARK(BM_IdleFrame)->DenseRange(8, 16, 2)->Complexity(benchmark::oN);

void BM_IdleFrameBound(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  FlatBoard board(boardLevel(rows, Board::Idle));
  for (auto _ : state) benchmark::DoNotOptimize(board.frame());
  state.counters["indicators"] = board.frame();
}
BENCHMARK(BM_IdleFrameBound)->DenseRange(8, 16, 2);

// A board without a move shuffles every 101st frame and keeps the retired matches hidden; the
// cost per frame is taken over a fixed number of frames from the start of the level, so it
// does not depend on how long the benchmark runs.
void BM_ShufflingFrame(benchmark::State& state) {
  constexpr int kFrames = 3000;
  const mf::LevelFile file = boardLevel(10, Board::Quiet);
  std::size_t objects = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto level = std::make_unique<Level>(file);
    state.ResumeTiming();
    for (int i = 0; i < kFrames; ++i) level->frame();
    state.PauseTiming();
    objects = level->game->world().objects().size();
    level.reset();
    state.ResumeTiming();
  }
  state.counters["frame"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFrames,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["objects at end"] = static_cast<double>(objects);
}
BENCHMARK(BM_ShufflingFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ChainFrame(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const mf::LevelFile file = boardLevel(rows, Board::Burnable);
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
BENCHMARK(BM_ChainFrame)->Arg(8)->Arg(10)->Arg(16);

// A minute of random play on a shipped level through the headless runner: a tap on a seeded
// random cell about twice a second. "x real time" is game seconds per second of wall time.
std::string playScenario(int scene, int rows, double seconds) {
  std::ostringstream s;
  const auto levels = std::filesystem::path(MATCHFIRE_SOURCE_DIR) / "levels" / "build.json";
  s << R"({"seed": 7, "levels": )" << nlohmann::json(levels.string()).dump() << R"(, "start": )"
    << scene << R"(, "steps": [)";
  std::uint32_t x = 12345;
  int frames = 0;
  bool first = true;
  while (frames < seconds * 60) {
    x = x * 1664525u + 1013904223u;
    const int cell = static_cast<int>((x >> 8) % static_cast<std::uint32_t>(rows * 8));
    const int wait = 20 + static_cast<int>((x >> 20) % 20);
    s << (first ? "" : ",") << R"({"tap": )" << cell << R"(}, {"frames": )" << wait << "}";
    frames += 2 + wait;
    first = false;
  }
  s << "]}";
  return s.str();
}

void BM_HeadlessPlay(benchmark::State& state) {
  constexpr double kSeconds = 60;
  const int scene = static_cast<int>(state.range(0));
  const std::string text = playScenario(scene, 8, kSeconds);
  for (auto _ : state) {
    std::ostringstream out, err;
    if (mf::sim::runScenarioText(text, "play.json", out, err) != mf::sim::kExitRan) {
      state.SkipWithError(err.str().c_str());
      return;
    }
  }
  state.counters["x real time"] = benchmark::Counter(
      kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// Level 007 is scene 8.
BENCHMARK(BM_HeadlessPlay)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
