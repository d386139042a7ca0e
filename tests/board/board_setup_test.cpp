// Board set-up: neighbour slots, colours in play, floor materials, the starting board, the
// shuffle reserve, burn tuning, the remote level table override and the goal widgets.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/goal_object.h"
#include "board/grid_controller.h"
#include "flow/game_manager.h"
#include "pieces/match.h"
#include "support/test_board.h"

namespace mf {
namespace {

using test::makeLevel;
using test::TestBoard;

// A board of `rows` rows whose colours cycle 0, 1, 2 along the cells, all lying flat.
std::vector<std::string> cycleRows(int rows) {
  std::vector<std::string> out;
  for (int r = 0; r < rows; ++r) {
    std::string row;
    for (int c = 0; c < 8; ++c) {
      if (c) row += ' ';
      // The colour runs on across row ends, so row 0 reads 0 1 2 0 1 2 0 1 and row 1 begins at 8 %
      // 3 = 2. Cells 1, 2, 8 and 16 apart differ by 1, 2, 2 and 1 modulo 3, never 0, so no cell
      // shares its colour with a cell in its eight neighbour slots. The remainder stays below 10,
      // which lets one character hold it.
      row += static_cast<char>('0' + (r * 8 + c) % 3);
      row += (c % 2) ? 'v' : 'h';
    }
    out.push_back(row);
  }
  return out;
}

// A level that never burns by itself, so that set-up state can be read after a few frames.
LevelFile quietLevel(int rows) {
  LevelFile l = makeLevel(cycleRows(rows));
  l.otoControl = false;
  return l;
}

// Finds a cell by identity, not by name or position. The two negative results must stay distinct:
// -1 is an empty slot and appears in the expected tables, while -2 matches no expected entry, so a
// slot that points off the board fails instead of passing for a board edge.
int cellNumberOf(GridController& gc, const GridBox* box) {
  if (!box) return -1;
  for (std::size_t i = 0; i < gc.gridBoxList.size(); ++i)
    if (gc.gridBoxList[i].get() == box) return static_cast<int>(i);
  return -2;  // a cell that is not on the board
}

// Keeps the order of the slots, because the tests compare them position by position. The number g
// is not checked here, so it must be a valid index into gridBoxList.
std::vector<int> slotsOf(GridController& gc, int g) {
  std::vector<int> out;
  for (auto& n : gc.gridBoxList[static_cast<std::size_t>(g)]->neighbourGridBox)
    out.push_back(cellNumberOf(gc, n.get()));
  return out;
}

// The slot table written in cell numbers: g+1, g-8, g-1, g+8, then the same two cells away.
std::vector<int> expectedSlots(int g, int n) {
  // Sideways slots are decided by the column and the others by the cell number. The column is
  // needed because cell 7 plus 1 is 8, a real cell but in the next row. For g = 7 and n = 64 the
  // column is 7, which gives -1, -1, 6, 15, -1, -1, 5, 23. For g = 6 the slot one to the side is
  // 7, but the slot two to the side is -1, since 8 would wrap.
  const int c = g % 8;
  return {c != 7 ? g + 1 : -1,    g >= 8 ? g - 8 : -1,     c != 0 ? g - 1 : -1,
          g + 8 < n ? g + 8 : -1, c <= 5 ? g + 2 : -1,     g >= 16 ? g - 16 : -1,
          c >= 2 ? g - 2 : -1,    g + 16 < n ? g + 16 : -1};
}

// These lists are written out by hand, so they also guard against a mistake in expectedSlots that
// the board code might share. Cells 0 and 63 are opposite corners and cell 7 ends the first row.
TEST(BoardSetup, NeighbourSlotsOfNamedCellsOn64Cells) {
  TestBoard g(quietLevel(8));
  g.start(2);
  auto& gc = g.grid();
  ASSERT_EQ(gc.gridBoxList.size(), 64u);
  EXPECT_EQ(slotsOf(gc, 0), (std::vector<int>{1, -1, -1, 8, 2, -1, -1, 16}));
  EXPECT_EQ(slotsOf(gc, 7), (std::vector<int>{-1, -1, 6, 15, -1, -1, 5, 23}));
  EXPECT_EQ(slotsOf(gc, 63), (std::vector<int>{-1, 55, 62, -1, -1, 47, 61, -1}));
}

TEST(BoardSetup, EveryCellHasEightSlotsMatchingTheTable) {
  // The row counts cover different edges. With 2 rows no cell has a neighbour two rows away; with
  // 3 rows the first row has one at g + 16, the last row at g - 16 and the middle row has neither;
  // with 8 rows the inner cells have both.
  for (int rows : {2, 3, 8}) {
    SCOPED_TRACE("rows " + std::to_string(rows));
    TestBoard g(quietLevel(rows));
    g.start(2);
    auto& gc = g.grid();
    const int n = rows * 8;
    ASSERT_EQ(static_cast<int>(gc.gridBoxOrjinalList.size()), n);
    // The first entry of one list is the last of the other. Just this pair is compared, not the
    // order of the whole list.
    EXPECT_EQ(gc.gridBoxOrjinalList.front().get(), gc.gridBoxList.back().get());
    for (int cell = 0; cell < n; ++cell) {
      ASSERT_EQ(gc.gridBoxList[static_cast<std::size_t>(cell)]->neighbourGridBox.size(), 8u)
          << "cell " << cell;
      EXPECT_EQ(slotsOf(gc, cell), expectedSlots(cell, n)) << "cell " << cell;
    }
  }
}

TEST(BoardSetup, ColoursInPlayInOrderOfFirstAppearance) {
  // Colour 2 comes first and colour 3 not before cell 8, so the expected 2, 0, 1, 3 would fail for
  // a sorted list as well as for a scan that stops after the first row.
  LevelFile l = makeLevel({"2h 0h 2h 1h 0h 2h 1h 0h", "3h 2h 0h 1h 3h 2h 0h 1h"});
  l.otoControl = false;
  TestBoard g(l);
  g.start(2);
  EXPECT_EQ(g.grid().colorNumberInLevel, (std::vector<int>{2, 0, 1, 3}));
}

TEST(BoardSetup, FloorMaterialsAndRenderersPerCell) {
  TestBoard g(quietLevel(2));
  g.start(2);
  auto& gc = g.grid();
  const Stalemate& hints = g.stalemate();
  ASSERT_EQ(hints.matOrijinals.size(), 16u);
  ASSERT_EQ(hints.gridBoxRend.size(), 16u);
  // SetUp stores null materials when there is no game manager, and two null or equal materials
  // would make the alternation check below pass without showing anything. Both conditions are
  // therefore settled before the loop.
  ASSERT_TRUE(g.gm().one && g.gm().two);
  ASSERT_NE(g.gm().one, g.gm().two);
  for (std::size_t j = 0; j < 16; ++j) {
    EXPECT_EQ(hints.matOrijinals[j], j % 2 == 0 ? g.gm().one : g.gm().two) << "cell " << j;
    // SetUp takes the renderer on the cell's own object and looks among its children only when
    // there is none. The test expects the first of these.
    EXPECT_EQ(hints.gridBoxRend[j].get(), gc.gridBoxList[j]->object().getComponent<eng::Renderer>())
        << "cell " << j;
  }
  EXPECT_EQ(hints.tempMat, g.world().resources().material("TempMat"));
  // The comparison above would also hold if both sides were null, so the material has to be shown
  // to exist.
  EXPECT_TRUE(hints.tempMat);
}

TEST(BoardSetup, StartingBoardFollowsTheDesignEntries) {
  LevelFile l = makeLevel({"2h 0v 1H 2V 0h 1v 2H 0V", "1h 1v 1H 1V 2h 2v 2H 2V"});
  l.otoControl = false;
  TestBoard g(l);
  g.start(2);
  auto& gc = g.grid();
  // The loop indexes this list by cell number, so a wrong size has to end the test here.
  ASSERT_EQ(gc.sceneMatchList.size(), 16u);
  EXPECT_TRUE(gc.burnControlActive);
  for (int a = 0; a < 16; ++a) {
    SCOPED_TRACE("cell " + std::to_string(a));
    Match* m = gc.sceneMatchList[static_cast<std::size_t>(a)].get();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->object().name, "M_" + std::to_string(a));
    EXPECT_EQ(m->gridNumber, a);
    EXPECT_TRUE(m->clickOn);
    // Colour and angle are checked against the level file, while the position is checked against
    // startMatchList, the layout the controller holds.
    EXPECT_EQ(m->colorNumber, l.cells[static_cast<std::size_t>(a)].colorNumber);
    EXPECT_FLOAT_EQ(m->object().eulerAngles().y,
                    static_cast<float>(l.cells[static_cast<std::size_t>(a)].angle));
    EXPECT_TRUE(eng::approxEqual(m->object().position(),
                                 gc.startMatchList[static_cast<std::size_t>(a)].position));
    GridBox& cell = g.cell(a);
    // After set-up a cell refers to its matchstick through both match and activeMatch and counts
    // as full. MoveControl returns without judging the board while any cell it reaches lacks
    // activeMatch or isFull.
    EXPECT_EQ(cell.match.get(), m);
    EXPECT_EQ(cell.activeMatch.get(), m);
    EXPECT_TRUE(cell.isFull);
  }
}

TEST(BoardSetup, HiddenShuffleReserveCopiesTheStartingBoard) {
  LevelFile l = makeLevel({"2h 0v 1H 2V 0h 1v 2H 0V", "1h 1v 1H 1V 2h 2v 2H 2V"});
  l.otoControl = false;
  TestBoard g(l);
  g.start(2);
  auto& gc = g.grid();
  const Stalemate& reserve = g.stalemate();
  // SetUp skips a cell it cannot copy, which would shift every later entry. Sixteen entries for
  // sixteen cells mean that index a in the reserve belongs to cell a.
  ASSERT_EQ(reserve.shuffles.size(), 16u);
  ASSERT_EQ(reserve.shuffles2.size(), 16u);
  for (int a = 0; a < 16; ++a) {
    SCOPED_TRACE("cell " + std::to_string(a));
    Match* m = reserve.shuffles[static_cast<std::size_t>(a)].get();
    ASSERT_NE(m, nullptr);
    // SetUp puts the same copy into both lists. This holds only until a shuffle has finished:
    // CreateNewShuffle refills shuffles2 with new copies and leaves shuffles as it was.
    EXPECT_EQ(reserve.shuffles2[static_cast<std::size_t>(a)].get(), m);
    EXPECT_FALSE(m->object().activeSelf());
    EXPECT_EQ(m->gridNumber, a);
    EXPECT_TRUE(m->clickOn);
    // SetUp colours the copy from the matchstick already placed in the cell, so the starting board
    // has to exist before the reserve is built.
    EXPECT_EQ(m->colorNumber, g.cell(a).match->colorNumber);
    EXPECT_FLOAT_EQ(m->object().eulerAngles().y,
                    static_cast<float>(l.cells[static_cast<std::size_t>(a)].angle));
    EXPECT_TRUE(eng::approxEqual(m->object().position(), g.cell(a).object().position()));
    // The reserve is no part of the board.
    EXPECT_EQ(std::count_if(gc.sceneMatchList.begin(), gc.sceneMatchList.end(),
                            [m](const eng::Ref<Match>& r) { return r.get() == m; }),
              0);
  }
}

TEST(BoardSetup, CameraAndLevelLabel) {
  TestBoard g(quietLevel(2));
  // The value is stored before start so that set-up can read it for the label. This key is
  // separate from "LevelIndex", which the remote table tests use.
  g.s.store.setInt("LEVEL", 7);
  g.start(2);
  EXPECT_FLOAT_EQ(g.world().mainCamera()->orthographicSize, 18.17f);
  EXPECT_EQ(g.grid().levelText->text, "Lv.7");
}

TEST(BoardSetup, BurnTuningFromRemoteOrDefaults) {
  {
    TestBoard g(quietLevel(2));
    // With no remote values set, both settings fall back to 0.001.
    g.start(2);
    EXPECT_FLOAT_EQ(g.grid().burnedSpeed, 0.001f);
    EXPECT_FLOAT_EQ(g.grid().burnedDestroyedTime, 0.001f);
  }
  {
    TestBoard g(quietLevel(2));
    g.s.remote.setFloat("BurnedSpeed", 0.05f);
    g.s.remote.setFloat("BurnedDestroyedTime", 0.3f);
    g.start(2);
    EXPECT_FLOAT_EQ(g.grid().burnedSpeed, 0.05f);
    EXPECT_FLOAT_EQ(g.grid().burnedDestroyedTime, 0.3f);
  }
  // A served value outside its range is ignored with one line, like a bad table row: a burn
  // step every 1e30 s would keep the level burning for good.
  const struct {
    // The rows sit on and just past the limits. A speed of 0 is refused while a destroyed time of
    // 0 is taken; a speed of 1 and a time of 10 are still accepted, and 10.5 is not. The third row
    // breaks both limits and expects two lines, the speed's first.
    float speed, destroyed;
    std::vector<std::string> lines;
  } cases[] = {
      {1e30f, 10, {"BurnedSpeed ignored: 1e+30 is not above 0 and at most 1; 0.001 used"}},
      {0, 0, {"BurnedSpeed ignored: 0 is not above 0 and at most 1; 0.001 used"}},
      {-0.5f,
       -1,
       {"BurnedSpeed ignored: -0.5 is not above 0 and at most 1; 0.001 used",
        "BurnedDestroyedTime ignored: -1 is outside 0 to 10; 0.001 used"}},
      {1, 10.5f, {"BurnedDestroyedTime ignored: 10.5 is outside 0 to 10; 0.001 used"}},
  };
  for (const auto& c : cases) {
    TestBoard g(quietLevel(2));
    g.s.remote.setFloat("BurnedSpeed", c.speed);
    g.s.remote.setFloat("BurnedDestroyedTime", c.destroyed);
    g.start(2);
    // The speed range excludes its lower end and the destroyed time range includes both of its
    // ends. Each value is judged alone, so a refused speed of 1e30 leaves the time of 10 in force.
    const bool speedOk = c.speed > 0 && c.speed <= 1;
    const bool destroyedOk = c.destroyed >= 0 && c.destroyed <= 10;
    EXPECT_FLOAT_EQ(g.grid().burnedSpeed, speedOk ? c.speed : 0.001f) << c.speed;
    EXPECT_FLOAT_EQ(g.grid().burnedDestroyedTime, destroyedOk ? c.destroyed : 0.001f);
    // Collects every log line that reports something ignored and compares the whole list, so an
    // extra line, a missing one or a changed order fails.
    std::vector<std::string> ignored;
    for (const std::string& l : g.world().logLines())
      if (l.find(" ignored: ") != std::string::npos) ignored.push_back(l);
    EXPECT_EQ(ignored, c.lines);
  }
}

// ---------------------------------------------------------------- remote level table

struct OverrideCase {
  // Also becomes the suffix of the generated test name, so it must be unique and made of letters,
  // digits or underscores. The test body compares it with "Malformed" and "WrongType", and
  // renaming either case would silently drop its extra check.
  const char* name;
  std::vector<LevelMission> missions;  // the scene's missions
  // Picks which of the missions is played; the remote row goes into the first mission whatever
  // this is.
  int levelNumber;
  // Decides which remote row applies. The one-row tables here have a row for index 2 and none for
  // 3.
  int storedLevelIndex;
  std::string remote;  // "LevelDataSettings"
  // expected afterwards
  int mission0Moves;
  // The whole goal list in order, including entries that the override appended.
  std::vector<MatchGoals> mission0Goals;
  // Differs from the first mission's moves when another mission is played: 15 against 33 in the
  // case with level number 1.
  int playedMoves;  // the board controller's moveCount
  int shownWidgets;
  bool logsIgnored;  // one "LevelDataSettings ignored" line
};

LevelMission mission(int moves, int colours, std::vector<LevelGoal> goals) {
  LevelMission m;
  m.moveCount = moves;
  m.colorCount = colours;
  m.matchGoals = std::move(goals);
  return m;
}

// The adjacent raw literals join into one JSON text: a single row with 33 moves, 4 colours and the
// targets 5 of colour 2, 6 of colour 1 and 7 of colour 3.
const char* kRowThreeTargets =
    R"({"levelDatas":[{"level":1,"moveCount":33,"colorCount":4,"matchTargets":[)"
    R"({"colorNumber":2,"goal":5},{"colorNumber":1,"goal":6},{"colorNumber":3,"goal":7}]}]})";

// Compares by position, so the same goals in another order count as different. The size check
// comes first because the loop indexes b by the length of a.
bool sameGoals(const std::vector<MatchGoals>& a, const std::vector<MatchGoals>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].colorNumber != b[i].colorNumber || a[i].goal != b[i].goal) return false;
  return true;
}

class RemoteOverride : public ::testing::TestWithParam<OverrideCase> {};

TEST_P(RemoteOverride, WritesTheRowIntoTheFirstMissionOrLeavesItAlone) {
  const OverrideCase& c = GetParam();
  LevelFile l = quietLevel(2);
  l.missions = c.missions;
  l.levelNumber = c.levelNumber;
  TestBoard g(l);
  g.s.store.setInt("LevelIndex", c.storedLevelIndex);
  g.s.remote.setString("LevelDataSettings", c.remote);
  // Copied before start, since start may write the remote table over this one and the checks below
  // need the earlier state.
  const LevelDataSO before = g.game->table();
  g.start(2);
  auto& gc = g.grid();

  EXPECT_EQ(g.gm().str, levelTableToJson(before)) << "str holds the table as it was";
  EXPECT_EQ(gc.missionList[0].moveCount, c.mission0Moves);
  EXPECT_TRUE(sameGoals(gc.missionList[0].matchGoals, c.mission0Goals));
  EXPECT_EQ(gc.moveCount, c.playedMoves);
  EXPECT_EQ(gc.moveCountText->text, std::to_string(c.playedMoves));
  int shown = 0;
  // Walks every widget, so one that should have stayed hidden raises the count.
  for (auto& w : gc.goalObjectList) shown += w->object().activeSelf() ? 1 : 0;
  EXPECT_EQ(shown, c.shownWidgets);
  const auto& log = g.world().logLines();
  const auto ignored = std::count_if(log.begin(), log.end(), [](const std::string& s) {
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    return s.rfind("LevelDataSettings ignored: ", 0) == 0;
  });
  EXPECT_EQ(ignored, c.logsIgnored ? 1 : 0);
  // The name is wrapped in a string because comparing two character pointers would compare
  // addresses. Other refused rows, such as a table without a row for the scene, parse correctly,
  // and for those the table's contents are not checked.
  if (std::string(c.name) == "Malformed" || std::string(c.name) == "WrongType") {
    EXPECT_EQ(levelTableToJson(g.game->table()), levelTableToJson(before))
        << "a table that does not parse leaves the table as it was";
  }
}

// The goal counts follow one pattern: a row with targets appends one entry fewer than it has
// targets, then overwrites from the front. One goal and three targets give 1 + 2 = 3 entries. Two
// goals give 2 + 2 = 4, whose last entry stays {0, 0} and still shows a widget. With no goal entry
// at all the row is refused, and with no targets the goals stay while the moves change to 9.
INSTANTIATE_TEST_SUITE_P(
    Cases, RemoteOverride,
    ::testing::Values(
        OverrideCase{"Empty", {mission(20, 3, {{0, 10}})}, 0, 2, "", 20, {{0, 10}}, 20, 1, false},
        OverrideCase{
            "Malformed", {mission(20, 3, {{0, 10}})}, 0, 2, "not json", 20, {{0, 10}}, 20, 1, true},
        OverrideCase{"WrongType",
                     {mission(20, 3, {{0, 10}})},
                     0,
                     2,
                     R"({"levelDatas":[{"moveCount":"many"}]})",
                     20,
                     {{0, 10}},
                     20,
                     1,
                     true},
        OverrideCase{
            "NoTargetsKeepsGoals",
            {mission(20, 3, {{0, 10}, {1, 4}})},
            0,
            2,
            R"({"levelDatas":[{"level":1,"moveCount":9,"colorCount":2,"matchTargets":[]}]})",
            9,
            {{0, 10}, {1, 4}},
            9,
            2,
            false},
        OverrideCase{"OneGoalThreeTargets",
                     {mission(20, 3, {{0, 10}})},
                     0,
                     2,
                     kRowThreeTargets,
                     33,
                     {{2, 5}, {1, 6}, {3, 7}},
                     33,
                     3,
                     false},
        OverrideCase{"TwoGoalsThreeTargetsAppendsTwo",
                     {mission(20, 3, {{0, 10}, {4, 8}})},
                     0,
                     2,
                     kRowThreeTargets,
                     33,
                     {{2, 5}, {1, 6}, {3, 7}, {0, 0}},
                     33,
                     4,
                     false},
        OverrideCase{"LevelNumberNotZeroPlaysItsOwnMission",
                     {mission(20, 3, {{0, 10}}), mission(15, 2, {{1, 3}})},
                     1,
                     2,
                     kRowThreeTargets,
                     33,
                     {{2, 5}, {1, 6}, {3, 7}},
                     15,
                     1,
                     false},
        OverrideCase{"NoRowForTheScene",
                     {mission(20, 3, {{0, 10}})},
                     0,
                     3,
                     kRowThreeTargets,
                     20,
                     {{0, 10}},
                     20,
                     1,
                     true},
        OverrideCase{"TargetsButNoGoalEntry",
                     {mission(20, 3, {})},
                     0,
                     2,
                     kRowThreeTargets,
                     20,
                     {},
                     20,
                     0,
                     true}),
    [](const ::testing::TestParamInfo<OverrideCase>& i) { return std::string(i.param.name); });

TEST(RemoteOverrideLog, NamesTheMissingRow) {
  LevelFile l = quietLevel(2);
  TestBoard g(l);
  // Index 7 has no row in the one-row table; the expected line names both the index and the
  // table's size.
  g.s.store.setInt("LevelIndex", 7);
  g.s.remote.setString("LevelDataSettings", kRowThreeTargets);
  g.start(2);
  const auto& log = g.world().logLines();
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "LevelDataSettings ignored: no row for level scene 7 (table has 1 rows)"),
            log.end());
}

// A remote row that breaks a rule the level loader enforces on a file is ignored as a whole,
// with one line naming the row, the key and the fault; the scene's mission plays unchanged.
TEST(RemoteOverrideLog, RowsBreakingALevelFileRuleAreIgnoredWhole) {
  // The values arrive as text and are pasted in unquoted, so a case can supply any number or a
  // list of targets joined by commas.
  const auto row = [](const std::string& moves, const std::string& colours,
                      const std::string& targets) {
    return R"({"levelDatas":[{"level":1,"moveCount":)" + moves + R"(,"colorCount":)" + colours +
           R"(,"matchTargets":[)" + targets + "]}]}";
  };
  const std::string one = R"({"colorNumber":1,"goal":5})";
  // Each case has a single fault, which makes the reported line predictable. The index in the line
  // is that of the faulty target: with a good target first, colour 77 is reported at
  // matchTargets[1]. The duplicate key case is written out in full because the helper writes each
  // key once.
  const struct {
    std::string remote;
    std::string line;
  } cases[] = {
      {row("-5", "3", one), "levelDatas[0].moveCount: must not be negative"},
      {row("9", "0", one), "levelDatas[0].colorCount: 0 is outside 1 to the palette size 6"},
      {row("9", "-3", one), "levelDatas[0].colorCount: -3 is outside 1 to the palette size 6"},
      {row("9", "40", one), "levelDatas[0].colorCount: 40 is outside 1 to the palette size 6"},
      {row("9", "99", one), "levelDatas[0].colorCount: 99 is outside 1 to the palette size 6"},
      {row("9", "3", R"({"colorNumber":9,"goal":5})"),
       "levelDatas[0].matchTargets[0].colorNumber: colour 9 is outside the palette (0 to 5)"},
      {row("9", "3", one + R"(,{"colorNumber":77,"goal":5})"),
       "levelDatas[0].matchTargets[1].colorNumber: colour 77 is outside the palette (0 to 5)"},
      {row("9", "3", R"({"colorNumber":-1,"goal":5})"),
       "levelDatas[0].matchTargets[0].colorNumber: colour -1 is outside the palette (0 to 5)"},
      {row("9", "3", one + "," + one + "," + one + "," + one + "," + one),
       "levelDatas[0].matchTargets: 5 goals are more than the 4 goal widgets"},
      {row("9", "3", R"({"colorNumber":1,"goal":0})"),
       "levelDatas[0].matchTargets[0].goal: goal 0 is below 1"},
      {row("9", "3", R"({"colorNumber":1,"goal":-5})"),
       "levelDatas[0].matchTargets[0].goal: goal -5 is below 1"},
      {R"({"levelDatas":[{"moveCount":9,"moveCount":99}]})",
       "levelDatas[0].moveCount: duplicate key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.remote);
    TestBoard g(quietLevel(2));
    g.s.remote.setString("LevelDataSettings", c.remote);
    g.start(2);
    const auto& log = g.world().logLines();
    // Exactly one line with the prefix is allowed, and the next check then requires its full text.
    // Together they rule out a second complaint about the same row.
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) {
                              return l.rfind("LevelDataSettings ignored: ", 0) == 0;
                            }),
              1);
    EXPECT_NE(std::find(log.begin(), log.end(), "LevelDataSettings ignored: " + c.line), log.end());
    // These are the values of the level's own mission. Checking moves, colours and goals together
    // shows that no part of a refused row was applied, not even its valid fields.
    EXPECT_EQ(g.grid().moveCount, 20);
    EXPECT_EQ(g.grid().maxColorCount, 3);
    EXPECT_TRUE(sameGoals(g.grid().missionList[0].matchGoals, {{0, 10}}));
    EXPECT_EQ(std::count(log.begin(), log.end(), "  !!!!!! PROBLEM"), 0);
  }
  // Four targets fill the four widgets exactly and are taken.
  TestBoard g(quietLevel(2));
  // The counterpart of the five-target case above. All four targets name colour 1, so repeated
  // colours are accepted too.
  g.s.remote.setString("LevelDataSettings", row("9", "3", one + "," + one + "," + one + "," + one));
  g.start(2);
  EXPECT_EQ(g.grid().missionList[0].matchGoals.size(), 4u);
  EXPECT_EQ(g.grid().moveCount, 9);
}

// ---------------------------------------------------------------- goal widgets

struct GoalCase {
  // The first two fields are the input, the goal given to the widget and the number of AddCount
  // calls; the rest is the state expected afterwards.
  int start;
  int burns;
  int goal;
  bool isTrue;
  const char* text;
};

TEST(GoalObjectCount, CountsDownAndStaysReached) {
  // The number keeps falling once the goal is reached, while the text stays at "0": from 1, three
  // burns give 0, -1, -2. A start at or below zero is brought to 0 by its first burn and falls
  // from there, so -4 gives 0 after one burn and -1 after two.
  const GoalCase cases[] = {
      {3, 1, 2, false, "2"}, {3, 3, 0, true, "0"},  {1, 1, 0, true, "0"},   {1, 3, -2, true, "0"},
      {0, 1, 0, true, "0"},  {-4, 1, 0, true, "0"}, {-4, 2, -1, true, "0"},
  };
  TestBoard g(quietLevel(2));
  g.start(2);
  GoalObject& w = *g.grid().goalObjectList[0];
  for (const GoalCase& c : cases) {
    SCOPED_TRACE("start " + std::to_string(c.start) + ", burns " + std::to_string(c.burns));
    // One widget serves all the cases, so the flag is cleared by hand and a goal reached in one
    // case cannot leak into the next.
    w.isTrue = false;
    w.SetGoalObject(g.grid().matchSpriteList[1], 1, c.start);
    // Before the first burn the text shows the start value as it is, even -4; the floor of "0"
    // applies only to the text after a burn.
    EXPECT_EQ(w.goalText->text, std::to_string(c.start));
    EXPECT_EQ(w.image->sprite, g.grid().matchSpriteList[1]);
    for (int i = 0; i < c.burns; ++i) w.AddCount();
    EXPECT_EQ(w.goal, c.goal);
    EXPECT_EQ(w.isTrue, c.isTrue);
    EXPECT_EQ(w.goalText->text, c.text);
  }
}

TEST(GoalObjectCount, MissionShowsOneWidgetPerGoal) {
  LevelFile l = quietLevel(2);
  l.missions = {mission(12, 3, {{2, 4}, {0, 9}})};
  TestBoard g(l);
  g.start(2);
  auto& gc = g.grid();
  EXPECT_TRUE(gc.matchUI->activeSelf());
  EXPECT_EQ(gc.maxColorCount, 3);
  // The third widget is read below to show that it stays hidden, so the list must hold at least
  // three even though the mission has two goals.
  ASSERT_GE(gc.goalObjectList.size(), 3u);
  EXPECT_TRUE(gc.goalObjectList[0]->object().activeSelf());
  EXPECT_EQ(gc.goalObjectList[0]->colorNumber, 2);
  EXPECT_EQ(gc.goalObjectList[0]->goalText->text, "4");
  // The sprite is looked up by colour number, not by widget position: widget 0 shows sprite 2
  // because the mission's first goal is for colour 2.
  EXPECT_EQ(gc.goalObjectList[0]->image->sprite, gc.matchSpriteList[2]);
  EXPECT_TRUE(gc.goalObjectList[1]->object().activeSelf());
  EXPECT_EQ(gc.goalObjectList[1]->goalText->text, "9");
  EXPECT_FALSE(gc.goalObjectList[2]->object().activeSelf());
}

}  // namespace
}  // namespace mf
