// The level table's JSON form: written in field order, read over a table in place, refused
// whole when any part is wrong.
#include "board/level_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace mf {

// Field-wise equality of the table records, for comparing whole tables.
bool operator==(const MatchTargets& a, const MatchTargets& b) {
  // The operators stand in mf, outside the unnamed namespace below, because std::vector's equality
  // looks up an element's operator in the element's own namespace. Moved below, comparing whole
  // matchTargets or levelDatas vectors would stop compiling.
  return a.colorNumber == b.colorNumber && a.goal == b.goal;
}
bool operator==(const LevelData& a, const LevelData& b) {
  return a.level == b.level && a.moveCount == b.moveCount && a.colorCount == b.colorCount &&
         a.matchTargets == b.matchTargets;
}

namespace {

// The outer braces are the struct, the next its levelDatas, then one group per row: level,
// moveCount, colorCount, matchTargets. The rows differ in every field and in their number of
// targets, so swapped fields or rows show up in a comparison.
LevelDataSO twoRows() {
  return {{{1, 20, 3, {{0, 10}}}, {2, 25, 4, {{1, 8}, {3, 12}}}}};
}

TEST(LevelTable, WritesCompactJsonInFieldOrder) {
  EXPECT_EQ(levelTableToJson(twoRows()),
            R"({"levelDatas":[{"level":1,"moveCount":20,"colorCount":3,)"
            R"("matchTargets":[{"colorNumber":0,"goal":10}]},)"
            R"({"level":2,"moveCount":25,"colorCount":4,"matchTargets":)"
            R"([{"colorNumber":1,"goal":8},{"colorNumber":3,"goal":12}]}]})");
  // A table without rows still writes its key with an empty array, so the text holds the
  // levelDatas key that loadLevelTable asks for.
  EXPECT_EQ(levelTableToJson({}), R"({"levelDatas":[]})");
}

TEST(LevelTable, WrittenTextReadsBackToTheSameTable) {
  LevelDataSO read;
  // The reader returns its error text as an optional, so nullopt means success; the rows come back
  // through the first argument.
  ASSERT_EQ(readLevelTableOver(read, levelTableToJson(twoRows())), std::nullopt);
  EXPECT_EQ(read.levelDatas, twoRows().levelDatas);
}

TEST(LevelTable, ReadOverKeepsAbsentKeysAndReplacesArrays) {
  const struct {
    const char* what;
    const char* text;
    LevelDataSO expected;
  } cases[] = {
      {"empty object changes nothing", "{}", twoRows()},
      {"unknown keys are skipped", R"({"version": 3})", twoRows()},
      {"an array replaces every row; absent row keys default",
       R"({"levelDatas": [{"moveCount": 7}]})",
       {{{0, 7, 0, {}}}}},
      {"an empty array empties the table", R"({"levelDatas": []})", {}},
      {"targets are fresh too",
       R"({"levelDatas": [{"matchTargets": [{"goal": 4}, {}]}]})",
       {{{0, 0, 0, {{0, 4}, {0, 0}}}}}},
  };
  for (const auto& c : cases) {
    // Each case needs its own filled table. For moveCount 7 the expected row is 0, 7, 0 with no
    // targets, which proves that level 1 and colorCount 3 of the old first row do not shine
    // through.
    LevelDataSO t = twoRows();
    ASSERT_EQ(readLevelTableOver(t, c.text), std::nullopt) << c.what;
    EXPECT_EQ(t.levelDatas, c.expected.levelDatas) << c.what;
  }
}

// Row indexes count from 0, so the fourth row is levelDatas[3]. 2147483648 is one past the largest
// 32-bit integer and -2147483649 one below the smallest. The goal key beside the first of them is
// unknown in a row, but reading here is not strict, so the range fault is the one reported.
TEST(LevelTable, FaultsNameTheKeyPathAndLeaveTheTableAlone) {
  const struct {
    std::string text;
    const char* message;  // the start of the message
  } cases[] = {
      {R"({"levelDatas": [{}, {}, {}, {"moveCount": "x"}]})",
       "levelDatas[3].moveCount: expected an integer"},
      {R"({"levelDatas": [{"level": 1}, 5]})", "levelDatas[1]: expected an object"},
      {R"({"levelDatas": {"level": 1}})", "levelDatas: expected an array"},
      {R"({"levelDatas": [{"colorCount": 2.5}]})", "levelDatas[0].colorCount: expected an integer"},
      {R"({"levelDatas": [{"goal": 1, "moveCount": 2147483648}]})",
       "levelDatas[0].moveCount: integer 2147483648 is out of the 32-bit range"},
      {R"({"levelDatas": [{"moveCount": -2147483649}]})", "levelDatas[0].moveCount: integer"},
      {R"({"levelDatas": [{"matchTargets": [{"colorNumber": true}]}]})",
       "levelDatas[0].matchTargets[0].colorNumber: expected an integer, got a boolean"},
      {R"({"levelDatas": [{"matchTargets": null}]})",
       "levelDatas[0].matchTargets: expected an array"},
      {R"([1, 2])", "expected an object"},
      {R"({"levelDatas": [)", "invalid JSON"},
      {"", "invalid JSON"},
      {std::string(33, '[') + std::string(33, ']'), "nesting deeper than 32"},
      {"{\"levelDatas\": [" + std::string(1024 * 1024, ' ') + "]}", "text of"},
  };
  for (const auto& c : cases) {
    LevelDataSO t = twoRows();
    std::optional<std::string> error = readLevelTableOver(t, c.text);
    // The printed text is cut because one case is over a megabyte long.
    ASSERT_TRUE(error.has_value()) << c.text.substr(0, 80);
    // Searching backwards from position 0 can match at the very start alone, so this is a prefix
    // test that leaves the rest of the wording free.
    EXPECT_EQ(error->rfind(c.message, 0), 0u) << *error;
    EXPECT_EQ(t.levelDatas, twoRows().levelDatas) << c.text.substr(0, 80);
  }
}

TEST(LevelTable, DepthAndRowLimitsSitExactlyAtTheirBounds) {
  // 32 levels of nesting pass the depth check (and then fail on their shape, not their depth).
  LevelDataSO t;
  std::optional<std::string> deep =
      readLevelTableOver(t, std::string(32, '[') + std::string(32, ']'));
  ASSERT_TRUE(deep.has_value());
  EXPECT_EQ(deep->find("nesting"), std::string::npos) << *deep;
  // Brackets inside strings are text, not nesting.
  EXPECT_EQ(readLevelTableOver(t, "{\"note\": \"" + std::string(100, '[') + "\"}"), std::nullopt);

  // A comma goes before each row but the first: rows(2) gives {"levelDatas": [{},{}]}.
  auto rows = [](int n) {
    std::string s = R"({"levelDatas": [)";
    for (int i = 0; i < n; ++i) s += i ? ",{}" : "{}";
    return s + "]}";
  };
  ASSERT_EQ(readLevelTableOver(t, rows(kMaxTableRows)), std::nullopt);
  EXPECT_EQ(t.levelDatas.size(), static_cast<std::size_t>(kMaxTableRows));
  // The expected message spells out 10001, so a change of kMaxTableRows has to change that text
  // too.
  std::optional<std::string> tooMany = readLevelTableOver(t, rows(kMaxTableRows + 1));
  ASSERT_TRUE(tooMany.has_value());
  EXPECT_EQ(tooMany->rfind("levelDatas: 10001 rows are over the limit", 0), 0u) << *tooMany;
  // These are still the rows of the accepted read; the refusal neither emptied nor extended the
  // table.
  EXPECT_EQ(t.levelDatas.size(), static_cast<std::size_t>(kMaxTableRows));
}

TEST(LevelTable, StrictReadingRefusesUnknownKeys) {
  LevelDataSO t = twoRows();
  // With strictKeys left out, the misspelt key would be skipped and the read would succeed with
  // one default row.
  std::optional<std::string> e =
      readLevelTableOver(t, R"({"levelDatas": [{"moveCont": 3}]})", /*strictKeys=*/true);
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(*e, "levelDatas[0].moveCont: unknown key");
  EXPECT_EQ(t.levelDatas, twoRows().levelDatas);
}

TEST(LevelTable, LoadNamesTheFile) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("matchfire-level-table-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before it is loaded.
  std::ofstream(dir / "good.json") << levelTableToJson(twoRows());
  std::ofstream(dir / "typo.json") << R"({"levelDatas": [{"matchTargets": [{"gaol": 1}]}]})";
  // An empty object is fine when reading over a table, but a load starts without one, so here
  // levelDatas is required.
  std::ofstream(dir / "none.json") << "{}";

  Expected<LevelDataSO> good = loadLevelTable(dir / "good.json");
  ASSERT_TRUE(good.ok()) << good.error().toString();
  EXPECT_EQ(good.value().levelDatas, twoRows().levelDatas);

  // The misspelt goal key is refused, which shows that loading a file reads strictly.
  Expected<LevelDataSO> typo = loadLevelTable(dir / "typo.json");
  ASSERT_FALSE(typo.ok());
  EXPECT_EQ(typo.error().file, (dir / "typo.json").string());
  EXPECT_EQ(typo.error().keyPath, "levelDatas[0].matchTargets[0].gaol");

  Expected<LevelDataSO> none = loadLevelTable(dir / "none.json");
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().keyPath, "levelDatas");

  EXPECT_FALSE(loadLevelTable(dir / "absent.json").ok());
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace mf
