// The shipped levels: the build list, every level and the table load, agree with each other
// and give boards that start without a burnable group but with moves to make.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <vector>

#include "board/level_data.h"
#include "board/level_file.h"

namespace mf {
namespace {

const std::filesystem::path kLevels = std::filesystem::path(MATCHFIRE_SOURCE_DIR) / "levels";

bool horizontal(int angle) {
  return angle == 0 || angle == 180;
}

// Same-coloured direct neighbours touch: in a row unless both lie vertical, in a column
// unless both lie horizontal.
bool touches(const std::vector<LevelCell>& b, int x, int y) {
  if (b[x].colorNumber != b[y].colorNumber) return false;
  const bool hx = horizontal(b[x].angle), hy = horizontal(b[y].angle);
  return (y - x == 1 || x - y == 1) ? (hx || hy) : (!hx || !hy);
}

std::vector<int> directNeighbours(int g, int n) {
  std::vector<int> out;
  if (g % kBoardColumns != kBoardColumns - 1) out.push_back(g + 1);
  if (g % kBoardColumns != 0) out.push_back(g - 1);
  if (g >= kBoardColumns) out.push_back(g - kBoardColumns);
  if (g + kBoardColumns < n) out.push_back(g + kBoardColumns);
  return out;
}

std::set<int> touchingGroup(const std::vector<LevelCell>& b, int g) {
  std::set<int> seen{g};
  std::vector<int> todo{g};
  while (!todo.empty()) {
    const int x = todo.back();
    todo.pop_back();
    for (int y : directNeighbours(x, static_cast<int>(b.size())))
      if (!seen.count(y) && touches(b, x, y)) seen.insert(y), todo.push_back(y);
  }
  return seen;
}

TEST(ShippedLevels, BuildListAndTableAgree) {
  Expected<BuildList> build = loadBuildList(kLevels / "build.json");
  ASSERT_TRUE(build.ok()) << build.error().toString();
  Expected<LevelDataSO> table = loadLevelTable(kLevels / "table.json");
  ASSERT_TRUE(table.ok()) << table.error().toString();
  const auto& files = build.value().files;
  const auto& rows = table.value().levelDatas;
  ASSERT_EQ(files.size(), 10u);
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
    EXPECT_GE(m.moveCount, 15) << level.name;
    EXPECT_LE(m.moveCount, 30) << level.name;
    EXPECT_GE(m.matchGoals.size(), 1u) << level.name;
    EXPECT_LE(m.matchGoals.size(), 3u) << level.name;

    // The board shows exactly the colours 0 .. colorCount - 1, which new matches also take.
    std::set<int> colours;
    for (const LevelCell& c : b) colours.insert(c.colorNumber);
    EXPECT_EQ(static_cast<int>(colours.size()), m.colorCount) << level.name;
    EXPECT_EQ(*colours.rbegin(), m.colorCount - 1) << level.name;

    int turnsThatBurn = 0;
    for (int g = 0; g < n; ++g) {
      EXPECT_LT(touchingGroup(b, g).size(), 3u) << level.name << " cell " << g << " burns at start";
      std::vector<LevelCell> turned = b;
      turned[g].angle = (turned[g].angle + 90) % 360;
      if (touchingGroup(turned, g).size() >= 3) ++turnsThatBurn;
    }
    EXPECT_GE(turnsThatBurn, 5) << level.name;

    // The stalemate check needs a cell with two same-coloured direct neighbours, or the
    // starting layout would be shuffled back onto itself for ever.
    int passing = 0;
    for (int g = 0; g < n; ++g) {
      const int c = b[g].colorNumber, col = g % kBoardColumns;
      const bool s0 = g + 1 < n && col != 7 && b[g + 1].colorNumber == c;
      const bool s1 = g >= 8 && b[g - 8].colorNumber == c;
      const bool s2 = g + 8 < n && col != 0 && b[g - 1].colorNumber == c;
      const bool s3 = g >= 8 && g + 8 < n && b[g + 8].colorNumber == c;
      const int count = s0 + s1 + s2 + s3;
      if (count >= 2 && !(count == 2 && s1 && s3 && col == 7)) ++passing;
    }
    EXPECT_GE(passing, 3) << level.name;
  }
}

TEST(ShippedLevels, TutorialPointsAtATurnThatBurns) {
  Expected<LevelFile> level = loadLevelFile(kLevels / "002.json");
  ASSERT_TRUE(level.ok()) << level.error().toString();
  ASSERT_TRUE(level.value().tutorial.has_value());
  const std::vector<int>& cells = level.value().tutorial->steps.at(0).gridNumberList;
  ASSERT_GE(cells.size(), 3u);
  std::vector<LevelCell> b = level.value().cells;
  b[cells[0]].angle = (b[cells[0]].angle + 90) % 360;
  const std::set<int> group = touchingGroup(b, cells[0]);
  EXPECT_EQ(group, std::set<int>(cells.begin(), cells.end()));
}

}  // namespace
}  // namespace mf
