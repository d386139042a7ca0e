// Level rating: the same report whatever the number of workers, runs that merge into the
// run they were split from, records that read back, and the shipped levels near their targets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "bots/rating.h"
#include "support/temp_dir.h"
#include "support/test_game.h"

namespace mf::test {
namespace {

std::string linesOf(const std::vector<bots::Rating>& ratings) {
  std::string s;
  for (const bots::Rating& r : ratings) s += bots::toJson(r).dump() + "\n";
  return s;
}

std::vector<LevelFile> firstLevels(std::size_t n) {
  std::vector<LevelFile> all = shippedLevels();
  all.resize(std::min(n, all.size()));
  return all;
}

TEST(Rating, SameBytesWithOneOrManyWorkersAndSplitRunsMerge) {
  const std::vector<LevelFile> levels = firstLevels(2);
  bots::RateOptions opt;
  opt.games = 12;
  opt.workers = 1;
  const std::vector<bots::Rating> one = bots::rateLevels(levels, opt);
  opt.workers = 8;
  const std::vector<bots::Rating> eight = bots::rateLevels(levels, opt);
  EXPECT_EQ(linesOf(one), linesOf(eight));
  EXPECT_EQ(bots::reportSvg(one, nullptr), bots::reportSvg(eight, nullptr));

  // The same games rated in two runs (as two machines would) and merged from their lines.
  const eng::test::TempDir scratch;
  const std::filesystem::path& dir = scratch.path();
  opt.games = 5;
  const std::string first = linesOf(bots::rateLevels(levels, opt));
  opt.firstGame = 5;
  opt.games = 7;
  const std::string second = linesOf(bots::rateLevels(levels, opt));
  std::ofstream(dir / "a.jsonl") << first;
  std::ofstream(dir / "b.jsonl") << second;
  Expected<std::vector<bots::Rating>> merged =
      bots::readRatings({(dir / "a.jsonl").string(), (dir / "b.jsonl").string()});
  ASSERT_TRUE(merged.ok()) << merged.error().toString();
  ASSERT_EQ(merged.value().size(), one.size());
  for (std::size_t i = 0; i < one.size(); ++i) {
    EXPECT_EQ(merged.value()[i].games, one[i].games);
    EXPECT_EQ(merged.value()[i].wins, one[i].wins);
    EXPECT_EQ(merged.value()[i].movesLeftOnWins, one[i].movesLeftOnWins);
    EXPECT_EQ(merged.value()[i].frames, one[i].frames);
  }
}

// Bot games skip the upkeep only the picture reads; every shipped level rates to the same
// bytes with and without the skip, on one worker and on eight.
TEST(Rating, UnseenGamesRateEveryShippedLevelToTheSameBytes) {
  const std::vector<LevelFile> levels = shippedLevels();
  bots::RateOptions opt;
  opt.games = 1;
  opt.workers = 8;
  opt.unseen = false;
  const std::string seen = linesOf(bots::rateLevels(levels, opt));
  opt.unseen = true;
  EXPECT_EQ(linesOf(bots::rateLevels(levels, opt)), seen);
  opt.workers = 1;
  EXPECT_EQ(linesOf(bots::rateLevels(levels, opt)), seen);
}

TEST(Rating, IntervalsAndBadRecords) {
  bots::Rating r;
  r.games = 100;
  r.wins = 50;
  const auto [lo, hi] = r.interval();
  EXPECT_NEAR(lo, 0.404, 0.002);
  EXPECT_NEAR(hi, 0.596, 0.002);
  r.wins = 0;
  EXPECT_EQ(r.interval().first, 0.0);
  EXPECT_GT(r.interval().second, 0.0);

  nlohmann::json j = bots::toJson(r);
  j["persona"] = "lucky";
  Expected<bots::Rating> bad = bots::ratingFromJson(j, "r.jsonl:3");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(
      bad.error().toString(),
      "r.jsonl:3: persona: one of random, novice, casual, skilled, greedy, planner is needed");
  j = bots::toJson(r);
  j.erase("games");
  EXPECT_EQ(bots::ratingFromJson(j, "x").error().keyPath, "games");
}

// A few shipped levels with a small sample keep to their written targets within a wide band
// (the full check is `matchfire-levels rate` with 1,000 games a level).
TEST(Rating, ShippedLevelsKeepNearTheirTargets) {
  Expected<bots::Targets> targets =
      bots::loadTargets(std::string(MATCHFIRE_SOURCE_DIR) + "/levels/targets.json");
  ASSERT_TRUE(targets.ok()) << targets.error().toString();
  const std::vector<LevelFile> all = shippedLevels();
  for (std::size_t index : {2u, 19u, 30u}) {
    ASSERT_LT(index, all.size());
    bots::RateOptions opt;
    opt.personas = {targets.value().persona};
    opt.games = 40;
    opt.firstIndex = static_cast<int>(index);
    const bots::Rating r = bots::rateLevels({all[index]}, opt).front();
    const double target = targets.value().byLevel.at(all[index].name);
    EXPECT_NEAR(r.winRate(), target, 0.25) << all[index].name;
  }
}

}  // namespace
}  // namespace mf::test
