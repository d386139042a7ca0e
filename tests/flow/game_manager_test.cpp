// Game manager and boot: stored counters, the win reward, the debug key and the choice of the
// level scene to load from a stored "LevelIndex".
#include "flow/game_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "flow/ui_manager.h"
#include "support/test_board.h"

namespace mf {
namespace {

using test::makeLevel;
using test::TestBoard;

// Runs the game on recording services and checks how stored counters choose a scene, fill the
// labels and change on a win. Each test fills the store before calling start, since the counters
// are read while the scene comes up, then steps frames or presses the win key and reads the store,
// labels and events back. start(0) goes through the start-up and boot scenes, while start(2)
// enters the first level scene directly. Two tests call the scene-choosing functions alone, with
// tables of numbers.
LevelFile quietLevel(int returnLevel = 5) {
  LevelFile l = makeLevel({"0h 1v 2h 0v 1h 2v 0h 1v", "2h 0v 1h 2v 0h 1v 2h 0v"});
  l.otoControl = false;
  l.returnLevel = returnLevel;
  return l;
}

// A build of `n` level scenes (scenes 2 .. n + 1) with a table row for each.
TestBoard buildOf(int n, int lastReturnLevel = 5) {
  std::vector<LevelFile> levels;
  LevelDataSO table;
  for (int i = 0; i < n; ++i) {
    // The return scene matters after the last level, so only that level gets the caller's value;
    // the others keep 5.
    levels.push_back(quietLevel(i == n - 1 ? lastReturnLevel : 5));
    levels.back().name = "00" + std::to_string(i + 1) + ".json";
    // The table row is derived from the same level, so table and scene files cannot disagree.
    table.levelDatas.push_back(tableFromLevel(levels.back()).levelDatas.at(0));
  }
  return TestBoard(std::move(levels), std::move(table));
}

int storedInt(TestBoard& g, const std::string& key) {
  // -999 stands for a missing key. No test expects that value, so a counter that was not written
  // fails its comparison.
  return g.s.store.getInt(key, -999);
}

std::vector<eng::AnalyticsEvent> eventsOf(TestBoard& g, const std::string& kind) {
  // The events are copied out, so the result is a snapshot that later events do not change.
  std::vector<eng::AnalyticsEvent> out;
  for (const auto& e : g.s.analytics.events)
    if (e.event == kind) out.push_back(e);
  return out;
}

TEST(Boot, FreshInstallRunsStartUpThenSceneTwo) {
  TestBoard g = buildOf(3);
  g.start(0);
  g.frames(3);
  EXPECT_EQ(g.world().sceneIndex(), 2);
  EXPECT_EQ(g.ui().lvlTxt->text, "LEVEL 1");
  EXPECT_EQ(g.grid().levelText->text, "Lv.1");
  EXPECT_FLOAT_EQ(g.gm().money, 0);
  EXPECT_EQ(g.ui().inGameMoneyTxt->text, "0");
  auto started = eventsOf(g, "started");
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].level, 1);
  // The event carries two numbers: level is the player's counter, which starts at 1, and
  // original_level_id is the scene index, which starts at 2 for levels.
  EXPECT_EQ(started[0].params, (eng::AnalyticsParams{{"original_level_id", 2}}));
  EXPECT_TRUE(g.s.ads.started());
  EXPECT_TRUE(g.s.store.writes.empty()) << "booting writes nothing";
}

// The two counters are independent: LevelIndex 3 picks the scene, while LEVEL 9 goes on both
// labels.
TEST(Boot, StoredCountersPickTheSceneAndTheLabels) {
  TestBoard g = buildOf(3);
  g.s.store.setInt("LevelIndex", 3);
  g.s.store.setInt("LEVEL", 9);
  g.s.store.setFloat("Player_Money", 40.5f);
  g.start(0);
  g.frames(3);
  EXPECT_EQ(g.world().sceneIndex(), 3);
  EXPECT_EQ(g.gm().currentLvl, 9);
  EXPECT_EQ(g.gm().currentLvlIndex, 3);
  EXPECT_EQ(g.ui().lvlTxt->text, "LEVEL 9");
  EXPECT_EQ(g.grid().levelText->text, "Lv.9");
  EXPECT_EQ(g.ui().inGameMoneyTxt->text, "40.5");
  EXPECT_EQ(g.grid().moneyText->text, "40.5");
}

TEST(Boot, PlayableLevelIndexTable) {
  struct Case {
    int stored, sceneCount, returnLevel, expected;
  };
  // With five scenes the level scenes are 2 to 4. A stored 5, exactly one past the last, takes the
  // return scene clamped into that range, so 9 becomes 4 and 0 becomes 2. Other values outside the
  // range fall back to 2, and -1 means there is no scene to load.
  const Case cases[] = {
      {2, 5, 5, 2},  {4, 5, 5, 4},  {5, 5, 3, 3},  // one past the last: the completion wrap
      {5, 5, 9, 4},  {5, 5, 0, 2},                 // ... clamped into the level scenes
      {6, 5, 3, 2},  {1, 5, 3, 2},  {0, 5, 3, 2},
      {-7, 5, 3, 2}, {3, 2, 5, -1},  // a build without level scenes
  };
  for (const Case& c : cases)
    EXPECT_EQ(PlayableLevelIndex(c.stored, c.sceneCount, c.returnLevel), c.expected)
        << "stored " << c.stored << ", scenes " << c.sceneCount << ", return " << c.returnLevel;
}

TEST(Boot, SceneOfLevelFollowsTheBuildThenWrapsToTheReturnScene) {
  // Ten levels (scenes 2 .. 11, twelve scenes), play going on at scene 5 after the last.
  const struct {
    // Held in 64 bits, since the scene sum for the largest 32-bit level starts from that level
    // plus one.
    std::int64_t level;
    int scene;
  } cases[] = {{1, 2},
               {3, 4},
               {10, 11},
               {11, 5},
               {17, 11},
               {18, 5},
               {2147483647, 5 + static_cast<int>((2147483648LL - 12) % 7)},
               {0, 2}};
  // Level n up to 10 uses scene n + 1. After that the seven scenes 5 to 11 repeat, so the scene is
  // 5 + (level - 11) % 7: level 17 gives 5 + 6 = 11 and level 18 starts again at 5. The largest
  // level leaves a remainder of 4 and lands on scene 9.
  for (const auto& c : cases) EXPECT_EQ(SceneOfLevel(c.level, 12, 5), c.scene) << c.level;
  EXPECT_EQ(SceneOfLevel(4, 3, 5), 2) << "one level: always its scene";
  EXPECT_EQ(SceneOfLevel(1, 2, 5), -1) << "no level scene";
}

TEST(Boot, BadStoredLevelIndexStartsAValidLevelAndKeepsTheCounters) {
  struct Case {
    int stored;
    int expectedScene;
  };
  // Three level scenes: scenes 2, 3, 4; five scenes in the build. Boot has returnLevel 5 by
  // default, which clamps to the last level scene.
  for (Case c : {Case{5, 4}, Case{1, 2}, Case{0, 2}, Case{42, 2}, Case{-3, 2}}) {
    SCOPED_TRACE("stored LevelIndex " + std::to_string(c.stored));
    TestBoard g = buildOf(3);
    g.s.store.setInt("LevelIndex", c.stored);
    g.s.store.setInt("LEVEL", 6);
    g.s.store.setInt("LevelNumber", 5);
    g.s.store.setFloat("Player_Money", 77);
    g.start(0);
    g.frames(3);
    EXPECT_EQ(g.world().sceneIndex(), c.expectedScene);
    // The corrected index is written back, so the bad value does not return at the next start; the
    // level counters and the money stay as they were.
    EXPECT_EQ(storedInt(g, "LevelIndex"), c.expectedScene);
    EXPECT_EQ(g.gm().currentLvlIndex, c.expectedScene);
    EXPECT_EQ(storedInt(g, "LEVEL"), 6);
    EXPECT_EQ(storedInt(g, "LevelNumber"), 5);
    EXPECT_FLOAT_EQ(g.s.store.getFloat("Player_Money", -1), 77);
    const auto& log = g.world().logLines();
    const auto notes = std::count_if(log.begin(), log.end(), [](const std::string& s) {
      return s.find("names no level scene") != std::string::npos;
    });
    // Exactly one note: the correction is logged, and not repeated when the level scene itself
    // starts.
    EXPECT_EQ(notes, 1);
  }
}

TEST(GameManagerWin, FirstWinOnFreshInstall) {
  TestBoard g(quietLevel());
  g.start(2);
  g.key(eng::Key::K);
  EXPECT_EQ(storedInt(g, "LevelIndex"), 3);
  EXPECT_EQ(storedInt(g, "LEVEL"), 2);
  EXPECT_EQ(storedInt(g, "LevelNumber"), 1);
  // The default of -1 lies below the range, so money that was never stored fails the next check.
  const float money = g.s.store.getFloat("Player_Money", -1);
  EXPECT_GE(money, 12);
  EXPECT_LE(money, 18);
  // The round trip through int proves that the reward is a whole number, which the label checks
  // below rely on.
  EXPECT_EQ(money, static_cast<float>(static_cast<int>(money)));
  EXPECT_EQ(g.ui().gainTxt->text, std::to_string(static_cast<int>(money)));
  EXPECT_EQ(g.ui().inGameMoneyTxt->text, std::to_string(static_cast<int>(money)));
  EXPECT_EQ(g.grid().moneyText->text, std::to_string(static_cast<int>(money)));
  EXPECT_EQ(g.gm().currentLvl, 2);
  EXPECT_EQ(g.gm().currentLvlIndex, 2) << "the running scene keeps its number";
  EXPECT_GE(g.gm().confettiFX->playCount(), 1);
  ASSERT_FALSE(g.s.haptics.plays.empty());
  EXPECT_EQ(g.s.haptics.plays.back().preset, eng::HapticPreset::Success);
}

// A second press in the same scene counts as a full second win. Both rewards are measured as
// differences from the money before them, and the gain label shows the latest reward, not the sum.
TEST(GameManagerWin, KeyTwicePaysTwiceAndAdvancesTwice) {
  TestBoard g(quietLevel());
  g.s.store.setInt("LevelIndex", 2);
  g.s.store.setInt("LEVEL", 4);
  g.s.store.setInt("LevelNumber", 3);
  g.s.store.setFloat("Player_Money", 10);
  g.start(2);
  g.key(eng::Key::K);
  const float afterOne = g.gm().money;
  g.frames(1);
  g.key(eng::Key::K);
  const float afterTwo = g.gm().money;
  EXPECT_GE(afterOne - 10, 12);
  EXPECT_LE(afterOne - 10, 18);
  EXPECT_GE(afterTwo - afterOne, 12);
  EXPECT_LE(afterTwo - afterOne, 18);
  EXPECT_FLOAT_EQ(g.s.store.getFloat("Player_Money", -1), afterTwo);
  EXPECT_EQ(storedInt(g, "LEVEL"), 6);
  EXPECT_EQ(storedInt(g, "LevelNumber"), 5);
  EXPECT_EQ(storedInt(g, "LevelIndex"), 4);
  EXPECT_EQ(g.ui().gainTxt->text, UIManager::AmountText(afterTwo - afterOne));
}

// Counters at the top of their 32-bit range stay there on a win instead of overflowing.
TEST(GameManagerWin, CountersAtTheirLargestValueStayThere) {
  constexpr int kMax = std::numeric_limits<int>::max();
  TestBoard g(quietLevel());
  g.s.store.setInt("LEVEL", kMax);
  g.s.store.setInt("LevelNumber", kMax);
  g.s.store.setInt("LevelIndex", kMax);
  // The scene is given directly, so the huge LevelIndex plays no part in choosing it and is met
  // only by the win.
  g.start(2);
  EXPECT_EQ(g.ui().lvlTxt->text, "LEVEL 2147483647");
  g.key(eng::Key::K);
  EXPECT_EQ(storedInt(g, "LEVEL"), kMax);
  EXPECT_EQ(storedInt(g, "LevelNumber"), kMax);
  EXPECT_EQ(storedInt(g, "LevelIndex"), kMax);
  EXPECT_EQ(g.gm().currentLvl, kMax);
}

TEST(GameManagerWin, RewardStaysWithinTwelveToEighteenAcrossSeeds) {
  // Indexed by the reward itself, so 19 entries are needed for 18 to fit. The two range asserts
  // must come before the write, because they stop the test before a bad index is used.
  std::vector<bool> seen(19, false);
  for (std::uint32_t seed = 1; seed <= 60; ++seed) {
    // A new board for each seed starts with no money, so the money after one win is the reward.
    TestBoard g(quietLevel(), seed);
    g.start(2);
    g.gm().CheckEndGame();
    const int reward = static_cast<int>(g.gm().money);
    ASSERT_GE(reward, 12) << "seed " << seed;
    ASSERT_LE(reward, 18) << "seed " << seed;
    seen[static_cast<std::size_t>(reward)] = true;
  }
  EXPECT_TRUE(seen[12] || seen[18]) << "the range reaches its ends";
}

TEST(ServiceStartup, StartsTheServiceAndLoadsTheBootScene) {
  TestBoard g = buildOf(1);
  g.start(0);
  // Scene loads take effect on the next frame: one step leads from start-up to boot, and one more
  // to the first level.
  EXPECT_EQ(g.world().sceneIndex(), 0);
  g.frames(1);
  EXPECT_EQ(g.world().sceneIndex(), 1);
  g.frames(1);
  EXPECT_EQ(g.world().sceneIndex(), 2);
  EXPECT_TRUE(std::any_of(g.s.ads.calls.begin(), g.s.ads.calls.end(), [](const eng::AdsCall& c) {
    return c.kind == eng::AdsCall::Kind::Start;
  }));
}

}  // namespace
}  // namespace mf
