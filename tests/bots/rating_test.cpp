// Level rating: the same report whatever the number of workers, runs that merge into the
// run they were split from, records that read back, and the shipped levels near their targets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "bots/rating.h"
#include "support/temp_dir.h"
#include "support/test_board.h"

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
  // The first level, and 017, one of the levels that keep the automatic scan, so that boards
  // burn by themselves.
  const std::vector<LevelFile> shipped = shippedLevels();
  const std::vector<LevelFile> levels = {shipped.at(0), shipped.at(16)};
  ASSERT_TRUE(levels[1].otoControl);
  bots::RateOptions opt;
  opt.games = 12;
  opt.workers = 1;
  const std::vector<bots::Rating> one = bots::rateLevels(levels, opt);
  opt.workers = 8;
  const std::vector<bots::Rating> eight = bots::rateLevels(levels, opt);
  EXPECT_EQ(linesOf(one), linesOf(eight));
  EXPECT_EQ(bots::reportSvg(one, nullptr), bots::reportSvg(eight, nullptr));

  // Every spell of burning by itself is counted at its length in whole seconds rounded up;
  // together they hold the frames the board burnt by itself.
  long spells = 0;
  for (const bots::Rating& r : one) {
    long upper = 0, lower = 0;
    for (std::size_t s = 0; s < r.selfBurnSeconds.size(); ++s) {
      spells += r.selfBurnSeconds[s];
      upper += static_cast<long>(s) * 60 * r.selfBurnSeconds[s];
      lower += static_cast<long>(s > 0 ? s - 1 : 0) * 60 * r.selfBurnSeconds[s];
    }
    // The last count holds every spell of the cap and longer.
    if (r.selfBurnSeconds.size() <= bots::kSelfBurnSecondsCap) {
      EXPECT_LE(r.selfBurnFrames, upper) << r.level;
    }
    EXPECT_GE(r.selfBurnFrames, lower) << r.level;
    const Expected<bots::Rating> back = bots::ratingFromJson(bots::toJson(r), "x");
    ASSERT_TRUE(back.ok());
    EXPECT_TRUE(back.value().selfBurnSpellsKept);
    EXPECT_EQ(bots::toJson(back.value()), bots::toJson(r));
  }
  EXPECT_GT(spells, 0);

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

// Slices of one rating merged in any order give the bytes of the run they were split from.
TEST(Rating, SlicesMergeToTheBytesOfOneRunInAnyOrder) {
  const std::vector<LevelFile> levels = firstLevels(2);
  bots::RateOptions opt;
  opt.personas = {bots::Persona::Greedy, bots::Persona::Random};  // not in persona order
  opt.games = 9;
  const std::vector<bots::Rating> whole = bots::rateLevels(levels, opt);
  std::vector<bots::RatingRecord> parts;
  for (int first : {6, 0, 3}) {  // slices handed over out of order
    opt.firstGame = first;
    opt.games = 3;
    for (const bots::Rating& r : bots::rateLevels(levels, opt)) {
      // Through the text of a part file, as a merge reads it.
      Expected<bots::Rating> back = bots::ratingFromJson(bots::toJson(r), "part");
      ASSERT_TRUE(back.ok()) << back.error().toString();
      parts.push_back({back.value(), "part"});
    }
  }
  EXPECT_TRUE(bots::sliceProblems(parts, 0, 9).empty());
  Expected<std::vector<bots::Rating>> merged = bots::mergeRecords(parts);
  ASSERT_TRUE(merged.ok()) << merged.error().toString();
  EXPECT_EQ(linesOf(merged.value()), linesOf(whole));
  EXPECT_EQ(bots::reportSvg(merged.value(), nullptr), bots::reportSvg(whole, nullptr));
}

// A merge names every slice that keeps a set from being each game once.
TEST(Rating, SliceProblemsNameMissingTwiceAndStrayGames) {
  struct Slice {
    bots::Persona persona;
    int first, games;
    std::uint32_t seed = 1;
  };
  struct Case {
    const char* what;
    std::vector<Slice> slices;
    std::vector<std::string> problems;  // each a whole line
  };
  const auto R = bots::Persona::Random, G = bots::Persona::Greedy;
  const std::vector<Case> cases = {
      {"whole", {{R, 0, 50}, {R, 50, 50}, {G, 50, 50}, {G, 0, 50}}, {}},
      {"a slice lost for both personas",
       {{R, 0, 25}, {R, 50, 50}, {G, 0, 25}, {G, 50, 50}},
       {"games 25 to 49 missing: a.json random, a.json greedy"}},
      {"the last slice lost", {{R, 0, 50}, {G, 0, 100}}, {"games 50 to 99 missing: a.json random"}},
      {"a slice given twice",
       {{R, 0, 50}, {R, 0, 50}, {R, 50, 50}, {G, 0, 100}},
       {"games 0 to 49 rated twice (r1, r2): a.json random"}},
      {"a stray slice",
       {{R, 0, 100}, {R, 100, 10}, {G, 0, 100}},
       {"games 100 to 109 outside the set (r2): a.json random"}},
      {"a persona with no games",
       {{R, 0, 100}, {G, 0, 0}},
       {"games 0 to 99 missing: a.json greedy"}},
      {"another seed", {{R, 0, 100}, {G, 0, 100, 7}}, {"r2: seed 7 where r1 has seed 1"}},
  };
  for (const Case& c : cases) {
    std::vector<bots::RatingRecord> records;
    for (const Slice& s : c.slices) {
      bots::Rating r;
      r.level = "a.json";
      r.persona = s.persona;
      r.firstGame = s.first;
      r.games = s.games;
      r.seed = s.seed;
      records.push_back({r, "r" + std::to_string(records.size() + 1)});
    }
    EXPECT_EQ(bots::sliceProblems(records, 0, 100), c.problems) << c.what;
  }
  EXPECT_EQ(bots::sliceProblems({}, 0, 100), std::vector<std::string>{"no rating records"});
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

  // A record written before the spells' lengths were kept reads, and stays without them.
  r.moves = 10;
  r.movesLeftOnWins.assign(11, 0);
  r.movesUsedAll.assign(12, 0);
  r.movesUsedAll[11] = 100;  // every game lost
  j = bots::toJson(r);
  j.erase("selfBurnSeconds");
  Expected<bots::Rating> old = bots::ratingFromJson(j, "x");
  ASSERT_TRUE(old.ok()) << old.error().toString();
  EXPECT_FALSE(old.value().selfBurnSpellsKept);
  EXPECT_FALSE(bots::toJson(old.value()).contains("selfBurnSeconds"));
  j["selfBurnSeconds"] = {1, -2};
  EXPECT_EQ(bots::ratingFromJson(j, "x").error().keyPath, "selfBurnSeconds");
}

// A record read back is held to what a run can write: numbers in range, histograms that add up
// to the games, no repeated key; so the picture and the sums never see an absurd value.
TEST(Rating, RecordsOutsideTheirBoundsAreRefused) {
  bots::RateOptions opt;
  opt.personas = {bots::Persona::Random};
  opt.games = 3;
  const nlohmann::json good = bots::toJson(bots::rateLevels(firstLevels(1), opt).front());
  ASSERT_TRUE(bots::ratingFromJson(good, "x").ok());
  const struct {
    const char* key;
    nlohmann::json value;
    const char* keyPath;
  } cases[] = {
      {"moves", 100000000, "moves"},
      {"moves", -1, "moves"},
      {"games", 5000000000LL, "games"},
      {"games", 0, "games"},
      {"wins", 4, "wins"},
      {"frames", -1, "frames"},
      {"shuffles", 1e9, "shuffles"},  // a fraction where a whole number belongs
      {"seed", 4294967296LL, "seed"},
      {"movesLeftOnWins", nlohmann::json::array({-1}), "movesLeftOnWins"},
      {"movesUsed", std::vector<int>(good["moves"].get<int>() + 3, 0), "movesUsed"},
      {"movesUsed", std::vector<int>(good["moves"].get<int>() + 2, 0), "movesUsed"},  // sums to 0
      {"lossProgressSum", 1e300, "lossProgressSum"},
      {"lossProgressSum", -0.5, "lossProgressSum"},
  };
  for (const auto& c : cases) {
    nlohmann::json j = good;
    j[c.key] = c.value;
    Expected<bots::Rating> r = bots::ratingFromJson(j, "x");
    ASSERT_FALSE(r.ok()) << c.key << " = " << c.value.dump();
    EXPECT_EQ(r.error().keyPath, c.keyPath) << r.error().toString();
  }

  const eng::test::TempDir scratch;
  const std::filesystem::path file = scratch.path() / "r.jsonl";
  auto readBack = [&](const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
    return bots::readRatings({file.string()});
  };
  // Runs of one level and persona that would add up past 2^31 - 1 games.
  nlohmann::json huge = good;
  huge["games"] = 2147483647;
  huge["wins"] = 0;
  huge["movesLeftOnWins"] = std::vector<int>(good["moves"].get<int>() + 1, 0);
  std::vector<int> used(good["moves"].get<int>() + 2, 0);
  used.back() = 2147483647;
  huge["movesUsed"] = used;
  huge["lossProgressSum"] = 0;
  ASSERT_TRUE(bots::ratingFromJson(huge, "x").ok())
      << bots::ratingFromJson(huge, "x").error().toString();
  Expected<std::vector<bots::Rating>> merged = readBack(huge.dump() + "\n" + huge.dump() + "\n");
  ASSERT_FALSE(merged.ok());
  EXPECT_EQ(merged.error().file, file.string() + ":2");
  EXPECT_NE(merged.error().message.find("add up to more than 2147483647 games"), std::string::npos);
  // Nothing to draw, a key given twice, a line that is no JSON.
  EXPECT_EQ(readBack("\n  \n").error().toString(), file.string() + ": holds no rating record");
  EXPECT_EQ(readBack(R"({"games": 1, "games": 2})").error().toString(),
            file.string() + ":1: games: duplicate key");
  EXPECT_NE(readBack("{\"level\": ").error().message.find("invalid JSON"), std::string::npos);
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
