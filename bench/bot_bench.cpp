// Cost of one bot game on a shipped level, as `matchfire-levels rate` plays it: an unseen
// world, the level built, played to its end by the persona, and torn down. Each iteration plays
// the next of a fixed run of seeds, so the mean covers short and long games alike; "frames" is
// the game frames per game played. Beside it, the part of a game that does not depend on the
// play: the world built to the level's first frame and torn down.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "board/level_file.h"
#include "bots/bots.h"
#include "bots/player.h"
#include "bots/rating.h"

namespace {

const std::vector<mf::LevelFile>& shippedLevels() {
  static const std::vector<mf::LevelFile> levels = [] {
    const auto list = std::filesystem::path(MATCHFIRE_SOURCE_DIR) / "levels" / "build.json";
    mf::Expected<mf::BuildList> b = mf::loadBuildList(list);
    return b ? b.value().files : std::vector<mf::LevelFile>{};
  }();
  return levels;
}

// The shipped level at range(0), its place in the build list (0 is 001); none, and the
// benchmark skipped, when the list did not load or is shorter.
const mf::LevelFile* levelOf(benchmark::State& state) {
  const std::vector<mf::LevelFile>& levels = shippedLevels();
  const auto index = static_cast<std::size_t>(state.range(0));
  if (index < levels.size()) return &levels[index];
  state.SkipWithError("levels/build.json did not load, or has fewer levels");
  return nullptr;
}

// range(1): the persona's place on the ladder (0 random, 4 greedy).
void BM_BotGame(benchmark::State& state) {
  const mf::LevelFile* level = levelOf(state);
  if (!level) return;
  const int index = static_cast<int>(state.range(0));
  const mf::bots::Persona persona =
      mf::bots::allPersonas()[static_cast<std::size_t>(state.range(1))];
  constexpr int kSeeds = 64;
  int game = 0;
  long frames = 0;
  for (auto _ : state) {
    const std::uint32_t seed = mf::bots::gameSeed(1, index, game);
    game = (game + 1) % kSeeds;
    const mf::bots::GameResult r = mf::bots::playGame(*level, persona, seed);
    frames += r.frames;
    benchmark::DoNotOptimize(r.won);
  }
  state.SetLabel(level->name + " " + mf::bots::personaName(persona));
  state.counters["frames"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
// 007 opens the rated ladder after the teaching run; 020 and 040 are the middle and the end.
BENCHMARK(BM_BotGame)
    ->ArgsProduct({{6, 19, 39}, {0, 4}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// The part of every game that does not depend on the play: the level's world built and run to
// its first settled board, then torn down.
void BM_BotGameSetUp(benchmark::State& state) {
  const mf::LevelFile* level = levelOf(state);
  if (!level) return;
  const int index = static_cast<int>(state.range(0));
  int game = 0;
  for (auto _ : state) {
    mf::bots::Player player(*level, mf::bots::gameSeed(1, index, game++));
    benchmark::DoNotOptimize(player.movesLeft());
  }
  state.SetLabel(level->name);
}
BENCHMARK(BM_BotGameSetUp)->Arg(6)->Arg(39)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
