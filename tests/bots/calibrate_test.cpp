// Calibration from analytics logs: synthetic players of a known mix of personas play a few
// small levels (retrying a lost level, giving up after three losses), their games write the
// logs the game's analytics sink writes, and the fit recovers the mix; bad logs are refused
// with the file, the line and the key.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <thread>

#include "bots/calibrate.h"
#include "engine/services/analytics.h"
#include "support/temp_dir.h"
#include "support/test_board.h"

namespace mf::test {
namespace {

// A small board of seeded colours and turns, no automatic burn scan: the player's taps do the
// work, so the personas' skill shows.
LevelFile smallLevel(const char* name, std::uint32_t seed, int rows, int moves, int goal) {
  eng::Random rng(seed);
  const char turns[] = {'h', 'v', 'H', 'V'};
  std::vector<std::string> board;
  for (int r = 0; r < rows; ++r) {
    std::string row;
    for (int c = 0; c < 8; ++c) {
      if (c) row += ' ';
      row += static_cast<char>('0' + rng.range(0, 3));
      row += turns[rng.range(0, 4)];
    }
    board.push_back(row);
  }
  LevelFile l = makeLevel(board, moves, 3, {{1, goal}});
  l.name = name;
  l.otoControl = false;
  return l;
}

// Three levels that part the rungs (win rates over 100 games): random wins next to none;
// casual three in five, two in five and one in two; greedy nine in ten or more.
std::vector<LevelFile> smallLevels() {
  return {smallLevel("s1.json", 14, 4, 5, 9), smallLevel("s2.json", 11, 4, 6, 12),
          smallLevel("s3.json", 14, 4, 6, 12)};
}

// One player's games: per level, whether each attempt was won (three tries, then the player
// gives up and plays no further level).
std::vector<std::vector<bool>> playOnePlayer(const std::vector<LevelFile>& levels,
                                             bots::Persona persona, int player) {
  constexpr int kTries = 3;
  std::vector<std::vector<bool>> out;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    out.emplace_back();
    bool won = false;
    for (int a = 0; a < kTries && !won; ++a) {
      won = bots::playGame(levels[i], persona,
                           bots::gameSeed(97, static_cast<int>(i), player * kTries + a))
                .won;
      out.back().push_back(won);
    }
    if (!won) break;
  }
  return out;
}

// Players of the mix (counts per persona) play the levels in order, on every core, and their
// logs are written through the game's analytics sink, one file per player; returns the files.
std::vector<std::string> playPlayers(const std::vector<LevelFile>& levels,
                                     const std::vector<std::pair<bots::Persona, int>>& mix,
                                     const std::filesystem::path& dir) {
  std::vector<bots::Persona> personas;
  for (const auto& [persona, count] : mix) personas.insert(personas.end(), count, persona);
  std::vector<std::vector<std::vector<bool>>> games(personas.size());
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t p; (p = next++) < personas.size();)
      games[p] = playOnePlayer(levels, personas[p], static_cast<int>(p));
  };
  std::vector<std::thread> pool;
  try {
    for (unsigned w = 0; w < std::max(1u, std::thread::hardware_concurrency()); ++w)
      pool.emplace_back(work);
  } catch (const std::system_error&) {
    // No threads (WebAssembly under node): this one plays the rest.
  }
  work();
  for (std::thread& t : pool) t.join();

  std::vector<std::string> files;
  for (std::size_t player = 0; player < personas.size(); ++player) {
    const std::filesystem::path file = dir / ("player" + std::to_string(player) + ".jsonl");
    files.push_back(file.string());
    auto log = eng::JsonLinesAnalytics::open(file, {});
    int shown = 1;  // the level number the game shows
    for (std::size_t i = 0; i < games[player].size(); ++i) {
      const eng::AnalyticsParams id{{"original_level_id", static_cast<int>(i) + 2}};
      // Now and then a player leaves a level before its end, and other events come in.
      if (player % 7 == 3) log->levelStarted(shown, id);
      if (player % 5 == 1) log->custom("banner_load_called", shown, {});
      for (bool won : games[player][i]) {
        log->levelStarted(shown, id);
        if (won)
          log->levelCompleted(shown, id);
        else
          log->levelFailed(shown, id);
      }
      ++shown;
    }
  }
  return files;
}

TEST(Calibrate, RecoversAKnownMixOfPersonasFromTheirLogs) {
  const std::vector<LevelFile> levels = smallLevels();
  const std::vector<bots::Persona> ladder = {bots::Persona::Random, bots::Persona::Casual,
                                             bots::Persona::Greedy};
  bots::RateOptions opt;
  opt.personas = ladder;
  opt.games = 150;
  const std::vector<bots::Rating> ratings = bots::rateLevels(levels, opt);

  const eng::test::TempDir scratch;
  const std::vector<std::pair<bots::Persona, int>> mix = {
      {bots::Persona::Random, 60}, {bots::Persona::Casual, 100}, {bots::Persona::Greedy, 80}};
  const std::vector<std::string> files = playPlayers(levels, mix, scratch.path());
  std::vector<bots::PlayerLog> logs;
  for (const std::string& f : files) {
    Expected<bots::PlayerLog> log = bots::readAnalyticsLog(f);
    ASSERT_TRUE(log.ok()) << log.error().toString();
    logs.push_back(log.value());
  }
  bots::CalibrateOptions copt;
  copt.bootstrap = 50;
  Expected<bots::Calibration> c = bots::calibrate(logs, ratings, copt);
  ASSERT_TRUE(c.ok()) << c.error().toString();
  const std::string text = bots::calibrationText(c.value());
  ASSERT_EQ(c.value().personas, ladder);
  EXPECT_EQ(c.value().players, 240) << text;
  // Each share within 10 points of the true one. (Over 12 seeds of the players' games and the
  // ratings the largest miss was 7.5 points, much of it the ratings' own noise, which the
  // interval over players does not hold.)
  for (std::size_t s = 0; s < ladder.size(); ++s) {
    const double truth = mix[s].second / 240.0;
    EXPECT_NEAR(c.value().mix[s], truth, 0.10) << bots::personaName(ladder[s]) << "\n" << text;
    EXPECT_LE(c.value().mixInterval[s].first, c.value().mix[s]) << text;
    EXPECT_GE(c.value().mixInterval[s].second, c.value().mix[s]) << text;
  }
  // Every level predicted within 8 points of what the players showed.
  ASSERT_EQ(c.value().levels.size(), levels.size());
  for (const bots::LevelFit& f : c.value().levels) {
    EXPECT_TRUE(f.fitted);
    EXPECT_NEAR(f.predicted, f.observed, 0.08) << f.level << "\n" << text;
    EXPECT_GE(f.started, f.attempts);
  }
}

TEST(Calibrate, BadLogsNameTheFileTheLineAndTheKey) {
  const eng::test::TempDir scratch;
  const std::string good = R"({"event":"started","level":1,"params":{"original_level_id":2}})";
  const struct {
    const char* what;
    std::string line;
    std::string error;  // after "FILE:2: "
  } cases[] = {
      {"not JSON", "{\"event\":", "not a JSON event: "},
      {"not an object", "[1, 2]", "an event must be a JSON object"},
      {"no event name", R"({"level":1,"params":{}})", "event: the event's name is needed"},
      {"no params", R"({"event":"failed","level":1})",
       "params: an object with original_level_id is needed"},
      {"no level id", R"({"event":"completed","level":1,"params":{}})",
       "params.original_level_id: the level's scene number is needed"},
      {"a level id in words", R"({"event":"failed","level":1,"params":{"original_level_id":"2"}})",
       "params.original_level_id: "},
      {"a scene before the levels",
       R"({"event":"failed","level":1,"params":{"original_level_id":1}})",
       "params.original_level_id: scene 1 is not a level scene (levels start at 2)"},
  };
  for (const auto& c : cases) {
    const std::string file = (scratch.path() / "bad.jsonl").string();
    std::ofstream(file) << good << "\n" << c.line << "\n" << good << "\n";
    Expected<bots::PlayerLog> log = bots::readAnalyticsLog(file);
    ASSERT_FALSE(log.ok()) << c.what;
    EXPECT_EQ(log.error().toString().rfind(file + ":2: " + c.error, 0), 0u)
        << c.what << ": " << log.error().toString();
  }
  // Other events pass; a last line cut short by a crash is skipped with a warning.
  const std::string file = (scratch.path() / "cut.jsonl").string();
  std::ofstream(file) << good << "\n"
                      << R"({"event":"custom","name":"x","level":1,"params":{}})"
                      << "\n"
                      << R"({"event":"privacy","level":0,"params":{}})"
                      << "\n"
                      << R"({"event":"failed","level":1,"params":{"original_level_id":2}})"
                      << "\n"
                      << R"({"event":"comp)";
  Expected<bots::PlayerLog> log = bots::readAnalyticsLog(file);
  ASSERT_TRUE(log.ok()) << log.error().toString();
  ASSERT_EQ(log.value().warnings.size(), 1u);
  EXPECT_EQ(log.value().warnings[0].rfind(file + ":5: the last line is cut short", 0), 0u)
      << log.value().warnings[0];
  EXPECT_EQ(log.value().levels.at(0).started, 1);
  EXPECT_EQ(log.value().levels.at(0).losses, 1);
  EXPECT_EQ(log.value().levels.at(0).wins, 0);
  EXPECT_FALSE(bots::readAnalyticsLog((scratch.path() / "none.jsonl").string()).ok());
}

}  // namespace
}  // namespace mf::test
