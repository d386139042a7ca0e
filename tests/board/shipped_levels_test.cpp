// The shipped levels: the build list, every level and the table load, agree with each other
// and give boards that start without a burnable group but with moves to make.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <vector>

#include "board/level_data.h"
#include "board/level_file.h"
#include "board/rules.h"

namespace mf {
namespace {

const std::filesystem::path kLevels = std::filesystem::path(MATCHFIRE_SOURCE_DIR) / "levels";

TEST(ShippedLevels, BuildListAndTableAgree) {
  Expected<BuildList> build = loadBuildList(kLevels / "build.json");
  ASSERT_TRUE(build.ok()) << build.error().toString();
  Expected<LevelDataSO> table = loadLevelTable(kLevels / "table.json");
  ASSERT_TRUE(table.ok()) << table.error().toString();
  const auto& files = build.value().files;
  const auto& rows = table.value().levelDatas;
  ASSERT_EQ(files.size(), 40u);
  ASSERT_EQ(rows.size(), files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    const LevelMission& m = files[i].missions.front();
    EXPECT_EQ(rows[i].level, static_cast<int>(i) + 1);
    EXPECT_EQ(rows[i].moveCount, m.moveCount) << files[i].name;
    EXPECT_EQ(rows[i].colorCount, m.colorCount) << files[i].name;
    ASSERT_EQ(rows[i].matchTargets.size(), m.matchGoals.size()) << files[i].name;
    for (std::size_t k = 0; k < m.matchGoals.size(); ++k) {
      EXPECT_EQ(rows[i].matchTargets[k].colorNumber, m.matchGoals[k].colorNumber);
      EXPECT_EQ(rows[i].matchTargets[k].goal, m.matchGoals[k].goal);
    }
  }
  EXPECT_TRUE(files[0].hand);
  EXPECT_EQ(files[0].rows, 8);
  EXPECT_EQ(files[0].missions[0].colorCount, 3);
  ASSERT_TRUE(files[1].tutorial.has_value());
  EXPECT_EQ(files[1].tutorial->tutorialNumber, 0);
  // Only turns and the spreading of their burns set matches burning, so that the player's
  // choices, not the refill's cascades, win a level and no board burns on by itself after a
  // tap; the levels after the harder ones (017, 027, 037) keep the automatic scan as relief.
  for (const LevelFile& level : files) {
    const bool relief =
        level.name == "017.json" || level.name == "027.json" || level.name == "037.json";
    EXPECT_EQ(level.otoControl, relief) << level.name;
  }
}

TEST(ShippedLevels, BoardsStartCalmButOfferMoves) {
  Expected<BuildList> build = loadBuildList(kLevels / "build.json");
  ASSERT_TRUE(build.ok()) << build.error().toString();
  for (const LevelFile& level : build.value().files) {
    const std::vector<LevelCell>& b = level.cells;
    const int n = static_cast<int>(b.size());
    const LevelMission& m = level.missions[level.levelNumber];
    EXPECT_GE(level.rows, 8) << level.name;
    EXPECT_LE(level.rows, 10) << level.name;
    // The first level is won by the one turn its hand shows; the budget leaves two to spare.
    EXPECT_GE(m.moveCount, 3) << level.name;
    EXPECT_LE(m.moveCount, 50) << level.name;
    EXPECT_GE(m.matchGoals.size(), 1u) << level.name;
    EXPECT_LE(m.matchGoals.size(), 3u) << level.name;

    // The board shows exactly the colours 0 .. colorCount - 1, which new matches also take.
    std::set<int> colours;
    for (const LevelCell& c : b) colours.insert(c.colorNumber);
    EXPECT_EQ(static_cast<int>(colours.size()), m.colorCount) << level.name;
    EXPECT_EQ(*colours.rbegin(), m.colorCount - 1) << level.name;

    const rules::Board board = rules::boardOf(level);
    EXPECT_EQ(rules::readyCells(board), std::vector<int>{}) << level.name << " burns at start";
    int turnsThatBurn = 0;
    for (int g = 0; g < n; ++g) {
      rules::Board turned = board;
      rules::turn(turned, g);
      if (rules::readyToBurn(turned, g)) ++turnsThatBurn;
    }
    EXPECT_GE(turnsThatBurn, 5) << level.name;

    // The stalemate check needs a cell that passes the move test, or the starting layout
    // would be shuffled back onto itself for ever.
    int passing = 0;
    for (int g = 0; g < n; ++g) passing += rules::passesMoveTest(board, g) ? 1 : 0;
    EXPECT_GE(passing, 3) << level.name;
  }
}

TEST(ShippedLevels, TutorialPointsAtATurnThatBurns) {
  Expected<LevelFile> level = loadLevelFile(kLevels / "002.json");
  ASSERT_TRUE(level.ok()) << level.error().toString();
  ASSERT_TRUE(level.value().tutorial.has_value());
  const std::vector<int>& cells = level.value().tutorial->steps.at(0).gridNumberList;
  ASSERT_GE(cells.size(), 3u);
  rules::Board b = rules::boardOf(level.value());
  rules::turn(b, cells[0]);
  EXPECT_TRUE(rules::readyToBurn(b, cells[0]));
  const std::vector<int> burnt = rules::burnGroup(b, cells[0]);
  const std::set<int> group(burnt.begin(), burnt.end());
  EXPECT_EQ(group, std::set<int>(cells.begin(), cells.end()));
}

}  // namespace
}  // namespace mf
