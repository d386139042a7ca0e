// Level file and build list loading: every fault names its key path; the shipped levels load.
#include "board/level_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "board/palette.h"
#include "support/temp_dir.h"

namespace mf {
namespace {

using nlohmann::json;

// A valid two-row level: 16 cells, one mission with one goal.
json tinyLevel() {
  json cells = json::array();
  // Two rows of eight cells, each a pair of colour and angle. Colours run through 0, 1, 2 and
  // angles through 0, 90, 180, 270, so cell 5 is colour 5 % 3 = 2 at angle (5 % 4) * 90 = 90; the
  // next test relies on those values.
  for (int g = 0; g < 16; ++g) cells.push_back({g % 3, (g % 4) * 90});
  // In nlohmann's brace form a list of pairs that each start with a string becomes an object, and
  // one more pair of braces around it makes an array of objects. That is why missions and
  // matchGoals carry an extra level: dropping it would turn the array into a plain object and the
  // level would no longer parse.
  return {{"rows", 2},
          {"cells", cells},
          {"missions",
           {{{"moveCount", 10},
             {"colorCount", 3},
             {"matchGoals", {{{"colorNumber", 1}, {"goal", 5}}}}}}}};
}

// The tiny level gives just the required keys, so most of these checks pin the defaults. Changing
// a default in the parser changes what every level file without that key means, and this test is
// where it shows.
TEST(LevelFile, TinyLevelLoadsWithDefaults) {
  Expected<LevelFile> r = parseLevel(tinyLevel(), "tiny.json");
  ASSERT_TRUE(r.ok()) << r.error().toString();
  const LevelFile& l = r.value();
  // The name is the second argument of parseLevel, taken as it stands; the JSON itself holds no
  // name.
  EXPECT_EQ(l.name, "tiny.json");
  EXPECT_EQ(l.rows, 2);
  ASSERT_EQ(l.cells.size(), 16u);
  EXPECT_EQ(l.cells[5].colorNumber, 2);
  EXPECT_EQ(l.cells[5].angle, 90);
  EXPECT_EQ(l.levelNumber, 0);
  EXPECT_EQ(l.rotationList, (std::vector<float>{0, 90, 180, 270}));
  EXPECT_TRUE(l.otoControl);
  EXPECT_FALSE(l.waiting);
  EXPECT_EQ(l.goalWidgets, 4);
  EXPECT_TRUE(l.isSettingsEnabled);
  EXPECT_EQ(l.returnLevel, 5);
  EXPECT_FALSE(l.hand);
  EXPECT_FALSE(l.tutorial.has_value());
  // Leaving extras out does not mean having none: the default is four components, while a given
  // list replaces them, as the next test shows with one.
  EXPECT_EQ(l.extras.size(), 4u);
  ASSERT_EQ(l.missions.size(), 1u);
  EXPECT_FALSE(l.missions[0].donat);
  ASSERT_EQ(l.missions[0].matchGoals.size(), 1u);
  EXPECT_EQ(l.missions[0].matchGoals[0].goal, 5);
}

TEST(LevelFile, OptionalKeysAreRead) {
  json j = tinyLevel();
  // The second mission makes levelNumber 1 valid, since that number is an index into missions. It
  // also leaves out matchGoals, which is allowed and gives an empty list, and its moveCount of 0
  // is the smallest accepted value.
  j["missions"].push_back({{"moveCount", 0}, {"colorCount", 6}, {"donat", true}});
  j["levelNumber"] = 1;
  // Five entries with repeats: the list needs at least four multiples of 90, but they may recur
  // and need not be in order.
  j["rotationList"] = {90, 270, 90, 270, 180};
  j["otoControl"] = false;
  j["waiting"] = true;
  j["goalWidgets"] = 2;
  j["ui"] = {{"isSettingsEnabled", false}, {"returnLevel", 3}, {"hand", true}};
  // Step numbers count from 0, so tutorialNumber 1 needs two steps. Cell 15 is the last of the 16
  // on this board, and the second step, an empty object, stands for a step without cells.
  j["tutorial"] = {{"tutorialNumber", 1},
                   {"steps", {{{"gridNumberList", {0, 15}}}, json::object()}}};
  j["extras"] = {"BannerUI"};
  Expected<LevelFile> r = parseLevel(j, "full.json");
  ASSERT_TRUE(r.ok()) << r.error().toString();
  const LevelFile& l = r.value();
  EXPECT_EQ(l.levelNumber, 1);
  EXPECT_TRUE(l.missions[1].donat);
  EXPECT_TRUE(l.missions[1].matchGoals.empty());
  EXPECT_EQ(l.rotationList.size(), 5u);
  EXPECT_FALSE(l.otoControl);
  EXPECT_TRUE(l.waiting);
  EXPECT_EQ(l.goalWidgets, 2);
  EXPECT_FALSE(l.isSettingsEnabled);
  EXPECT_EQ(l.returnLevel, 3);
  EXPECT_TRUE(l.hand);
  ASSERT_TRUE(l.tutorial.has_value());
  EXPECT_EQ(l.tutorial->tutorialNumber, 1);
  EXPECT_EQ(l.tutorial->steps[0].gridNumberList, (std::vector<int>{0, 15}));
  EXPECT_TRUE(l.tutorial->steps[1].gridNumberList.empty());
  EXPECT_EQ(l.extras, std::vector<std::string>{"BannerUI"});
}

// One way to damage the tiny level, with the error it must produce. The key path is compared
// whole, the message in part, so wording can be tuned while the place of the fault stays fixed.
struct BadLevel {
  const char* what;
  // Works in place on a fresh copy of the tiny level, so a case lists just its own damage and
  // cannot affect the next one.
  std::function<void(json&)> spoil;
  const char* keyPath;
  const char* message;  // a part of the message
};

// Each case should break one rule and leave the others intact, or the error could come from a
// different check than the one named. Some values are chosen to catch shortcuts: rows 4294967298
// is 2^32 + 2, which would look like the valid 2 if it were cut to 32 bits before the range check.
// A tutorial without steps fails at tutorialNumber even though the key is absent, because its
// default 0 already lies outside an empty list.
TEST(LevelFile, EachFaultNamesItsKeyPath) {
  const BadLevel cases[] = {
      {"top level not an object", [](json& j) { j = json::array(); }, "", "expected an object"},
      {"unknown top key", [](json& j) { j["colours"] = 3; }, "colours", "unknown key"},
      {"rows missing", [](json& j) { j.erase("rows"); }, "rows", "missing key"},
      {"cells missing", [](json& j) { j.erase("cells"); }, "cells", "missing key"},
      {"missions missing", [](json& j) { j.erase("missions"); }, "missions", "missing key"},
      {"rows a string", [](json& j) { j["rows"] = "2"; }, "rows", "expected an integer"},
      {"rows fractional", [](json& j) { j["rows"] = 2.5; }, "rows", "expected an integer"},
      {"rows below 2",
       [](json& j) {
         // The cells are trimmed to eight as well, which is the right number for one row.
         // Otherwise the cell count would be wrong too and the case would not isolate the lower
         // bound of rows.
         j["rows"] = 1;
         while (j["cells"].size() > 8) j["cells"].erase(8);
       },
       "rows", "outside"},
      {"rows over 32 bits", [](json& j) { j["rows"] = 4294967298LL; }, "rows", "32-bit"},
      {"one cell short", [](json& j) { j["cells"].erase(15); }, "cells", "holds 15 entries"},
      {"one cell too many",
       [](json& j) {
         // A well-formed extra pair, so the count of 17 is the fault and not the content of the
         // cell.
         j["cells"].push_back({0, 0});
       },
       "cells", "holds 17"},
      {"cell not a pair",
       [](json& j) {
         j["cells"][3] = {1, 90, 0};
       },
       "cells[3]", "pair"},
      {"cell an object", [](json& j) { j["cells"][4] = json::object(); }, "cells[4]", "pair"},
      {"colour a string", [](json& j) { j["cells"][2][0] = "red"; }, "cells[2][0]", "integer"},
      {"colour past palette", [](json& j) { j["cells"][7][0] = kPaletteSize; }, "cells[7][0]",
       "outside the palette"},
      {"colour negative", [](json& j) { j["cells"][0][0] = -1; }, "cells[0][0]", "palette"},
      {"angle 45", [](json& j) { j["cells"][9][1] = 45; }, "cells[9][1]", "multiple of 90"},
      {"angle 360", [](json& j) { j["cells"][9][1] = 360; }, "cells[9][1]", "one of 0, 90"},
      {"angle fractional", [](json& j) { j["cells"][1][1] = 90.5; }, "cells[1][1]", "integer"},
      {"missions empty", [](json& j) { j["missions"] = json::array(); }, "missions", "at least"},
      {"mission not an object", [](json& j) { j["missions"][0] = 3; }, "missions[0]", "object"},
      {"unknown mission key", [](json& j) { j["missions"][0]["moves"] = 3; }, "missions[0].moves",
       "unknown key"},
      {"moveCount missing", [](json& j) { j["missions"][0].erase("moveCount"); },
       "missions[0].moveCount", "missing key"},
      {"moveCount negative", [](json& j) { j["missions"][0]["moveCount"] = -1; },
       "missions[0].moveCount", "negative"},
      {"colorCount 0", [](json& j) { j["missions"][0]["colorCount"] = 0; },
       "missions[0].colorCount", "outside"},
      {"colorCount past palette",
       [](json& j) { j["missions"][0]["colorCount"] = kPaletteSize + 1; }, "missions[0].colorCount",
       "outside"},
      {"donat a number", [](json& j) { j["missions"][0]["donat"] = 1; }, "missions[0].donat",
       "boolean"},
      {"goals not an array", [](json& j) { j["missions"][0]["matchGoals"] = json::object(); },
       "missions[0].matchGoals", "array"},
      {"unknown goal key", [](json& j) { j["missions"][0]["matchGoals"][0]["count"] = 1; },
       "missions[0].matchGoals[0].count", "unknown key"},
      {"goal colour past palette",
       [](json& j) { j["missions"][0]["matchGoals"][0]["colorNumber"] = 9; },
       "missions[0].matchGoals[0].colorNumber", "palette"},
      {"goal a string", [](json& j) { j["missions"][0]["matchGoals"][0]["goal"] = "5"; },
       "missions[0].matchGoals[0].goal", "integer"},
      {"goal 0", [](json& j) { j["missions"][0]["matchGoals"][0]["goal"] = 0; },
       "missions[0].matchGoals[0].goal", "goal 0 is below 1"},
      {"goal negative", [](json& j) { j["missions"][0]["matchGoals"][0]["goal"] = -5; },
       "missions[0].matchGoals[0].goal", "goal -5 is below 1"},
      {"more goals than widgets",
       [](json& j) {
         // With the default of four widgets two goals would be fine; lowering the number to 1
         // makes the second goal one too many. The error points at the mission's goals, not at
         // goalWidgets.
         j["goalWidgets"] = 1;
         j["missions"][0]["matchGoals"].push_back({{"colorNumber", 0}, {"goal", 1}});
       },
       "missions[0].matchGoals", "more than the 1 goal widgets"},
      {"levelNumber past missions", [](json& j) { j["levelNumber"] = 1; }, "levelNumber",
       "outside the 1 missions"},
      {"levelNumber negative", [](json& j) { j["levelNumber"] = -1; }, "levelNumber", "outside"},
      {"rotationList short",
       [](json& j) {
         j["rotationList"] = {0, 90, 180};
       },
       "rotationList", "at least four"},
      {"rotationList 45",
       [](json& j) {
         // Four entries satisfy the length rule, so the check reaches the single bad angle and
         // names its index, 2.
         j["rotationList"] = {0, 90, 45, 270};
       },
       "rotationList[2]", "multiple of 90"},
      {"rotationList a string",
       [](json& j) {
         j["rotationList"] = {0, 90, "x", 270};
       },
       "rotationList[2]", "number"},
      {"otoControl a string", [](json& j) { j["otoControl"] = "yes"; }, "otoControl", "boolean"},
      {"waiting null", [](json& j) { j["waiting"] = nullptr; }, "waiting", "got null"},
      {"goalWidgets negative", [](json& j) { j["goalWidgets"] = -1; }, "goalWidgets", "outside"},
      {"ui not an object", [](json& j) { j["ui"] = true; }, "ui", "object"},
      {"unknown ui key",
       [](json& j) {
         j["ui"] = {{"hands", true}};
       },
       "ui.hands", "unknown key"},
      {"ui.hand a number",
       [](json& j) {
         j["ui"] = {{"hand", 1}};
       },
       "ui.hand", "boolean"},
      {"ui.returnLevel a string",
       [](json& j) {
         j["ui"] = {{"returnLevel", "5"}};
       },
       "ui.returnLevel", "integer"},
      {"unknown tutorial key",
       [](json& j) {
         j["tutorial"] = {{"step", 0}};
       },
       "tutorial.step", "unknown key"},
      {"tutorialNumber past steps",
       [](json& j) {
         // One step leaves 0 as the sole valid tutorialNumber, so 1 is the first value past the
         // end.
         j["tutorial"] = {{"tutorialNumber", 1}, {"steps", {json::object()}}};
       },
       "tutorial.tutorialNumber", "outside the 1 steps"},
      {"tutorial without steps", [](json& j) { j["tutorial"] = json::object(); },
       "tutorial.tutorialNumber", "outside the 0 steps"},
      {"unknown step key",
       [](json& j) {
         j["tutorial"] = {{"steps", {{{"grid", {1}}}}}};
       },
       "tutorial.steps[0].grid", "unknown key"},
      {"step cell past board",
       [](json& j) {
         // Cell 3 is valid and 16 is one past the last cell, so the path must end in index 1. The
         // limit follows the board's size, here 2 * 8 cells.
         j["tutorial"] = {{"steps", {{{"gridNumberList", {3, 16}}}}}};
       },
       "tutorial.steps[0].gridNumberList[1]", "outside the board"},
      {"step cell negative",
       [](json& j) {
         j["tutorial"] = {{"steps", {{{"gridNumberList", {-1}}}}}};
       },
       "tutorial.steps[0].gridNumberList[0]", "outside the board"},
      {"unknown extra",
       [](json& j) {
         // The first name is a known one, so the error has to point at the second; the message
         // quotes the unknown name to make a typing slip easy to spot.
         j["extras"] = {"BannerUI", "AdManagr"};
       },
       "extras[1]", "unknown component \"AdManagr\""},
      {"extra twice",
       [](json& j) {
         // The second mention is the one blamed, as the first is valid when it is read.
         j["extras"] = {"BannerUI", "BannerUI"};
       },
       "extras[1]", "twice"},
      {"extra not a string", [](json& j) { j["extras"] = {7}; }, "extras[0]", "component name"},
  };
  // A failed ASSERT ends the whole test, while a failed EXPECT lets the remaining cases run. The
  // error may be read once ok() is known to be false, so that check has to be the ASSERT.
  for (const BadLevel& c : cases) {
    json j = tinyLevel();
    c.spoil(j);
    Expected<LevelFile> r = parseLevel(j, "bad.json");
    ASSERT_FALSE(r.ok()) << c.what;
    EXPECT_EQ(r.error().file, "bad.json") << c.what;
    // Compared in full, so a fault reported at the enclosing key, such as cells in place of
    // cells[3], fails the case.
    EXPECT_EQ(r.error().keyPath, c.keyPath) << c.what << ": " << r.error().toString();
    EXPECT_NE(r.error().message.find(c.message), std::string::npos)
        << c.what << ": " << r.error().toString();
  }
}

// Writes files into a fresh folder under the system's temporary folder.
class LevelFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test's name keep tests that run at the same time, in one build or
    // several, out of each other's folders.
    dir_ = std::filesystem::temp_directory_path() /
           (std::string("matchfire-levels-") + std::to_string(::getpid()) + "-" + info->name());
    // Process ids are reused, so a folder left by an earlier run may be in the way; clearing it
    // first keeps old files from being read.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Creates or replaces a file in the test's folder and returns its path, so the call can stand
  // directly inside a load. A name may hold a subfolder, but that folder must exist already, since
  // a file stream does not create it.
  std::filesystem::path write(const std::string& name, const std::string& text) {
    // Binary mode keeps the bytes as given, which the tests with damaged UTF-8 and exact sizes
    // depend on. The temporary stream closes at the end of the statement, before the path is
    // handed out.
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return dir_ / name;
  }

  std::filesystem::path dir_;
};

TEST_F(LevelFiles, BrokenJsonNamesTheFileLineAndColumn) {
  // The stray comma stands on the third line of the text, which is the line the message must name.
  const auto file = write("broken.json", "{\n  \"rows\": 2,\n  \"cells\": [,]\n}");
  Expected<LevelFile> r = loadLevelFile(file);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().file, file.string());
  // Broken syntax is found before there is a document to walk, so the position goes into the
  // message and the key path stays empty.
  EXPECT_EQ(r.error().keyPath, "");
  EXPECT_NE(r.error().message.find("line 3"), std::string::npos) << r.error().toString();
  EXPECT_NE(r.error().message.find("column"), std::string::npos) << r.error().toString();
}

TEST(PrintableText, EscapesInvalidUtf8AndControlCharacters) {
  // Well-formed multi-byte characters pass unchanged, while a byte that is no part of one is
  // written as \x and two upper-case hex digits. Control characters are escaped even when
  // correctly encoded: \xC2\x9B is valid UTF-8 but a control code, so both bytes are spelt out.
  // The literal with the A is split in two because a hex escape in C++ takes as many hex digits as
  // follow, and A is one.
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain 002.json", "plain 002.json"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x94\xA5", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x94\xA5"},
      {"\xFF\xFE", "\\xFF\\xFE"},
      {"cut \xC3", "cut \\xC3"},
      {"\xC2"
       "A",
       "\\xC2"
       "A"},
      {"overlong \xC0\xAF", "overlong \\xC0\\xAF"},
      {"surrogate \xED\xA0\x80", "surrogate \\xED\\xA0\\x80"},
      {"\x1B[2J bell\a tab\t del\x7F", "\\x1B[2J bell\\x07 tab\\x09 del\\x7F"},
      {"c1 \xC2\x9B", "c1 \\xC2\\x9B"},
  };
  for (const auto& c : cases) EXPECT_EQ(printableText(c.in), c.out) << c.out;
}

TEST_F(LevelFiles, ErrorsNeverEchoRawBytesOfTheFile) {
  const struct {
    const char* name;
    std::string text;
    const char* shows;
  } cases[] = {
      {"bad_utf8.json", "{\"rows\": 2, \"\xFF\x1B[31m\": 1}", "\\xFF"},
      {"control_key.json", "{\"rows\": 2, \"\\u001b[2J\": 1}", "\\x1B[2J"},
  };
  for (const auto& c : cases) {
    Expected<LevelFile> r = loadLevelFile(write(c.name, c.text));
    ASSERT_FALSE(r.ok()) << c.name;
    const std::string line = r.error().toString();
    EXPECT_NE(line.find(c.shows), std::string::npos) << line;
    // The whole printed line is scanned, key path and message alike, since either could carry text
    // from the file to a terminal.
    for (char ch : line) {
      EXPECT_NE(ch, '\x1B') << line;
      EXPECT_NE(ch, '\xFF') << line;
    }
  }
}

TEST_F(LevelFiles, UntrustedLimitsRefuseTheFile) {
  // The first file is a single byte over 1 MiB. The long token is 900,000 letters, below that
  // limit, so it gets past the size check and tests the parser's message instead: the excerpt is
  // cut to 80 characters, the opening quote and 79 letters, followed by three dots.
  const struct {
    const char* name;
    std::string text;
    std::string message;
  } cases[] = {
      {"huge.json", std::string(1024 * 1024 + 1, ' '), "over the limit"},
      {"deep.json", std::string(40, '[') + std::string(40, ']'), "nesting deeper than 32"},
      {"empty.json", "", "invalid JSON"},
      // The parser quotes the token it stopped in; a token may be most of the file.
      {"long_token.json", "{\"rows\": \"" + std::string(900 * 1000, 'a') + "\x01\"}",
       "last read: '\"" + std::string(79, 'a') + "...'"},
  };
  for (const auto& c : cases) {
    Expected<LevelFile> r = loadLevelFile(write(c.name, c.text));
    ASSERT_FALSE(r.ok()) << c.name;
    EXPECT_NE(r.error().message.find(c.message), std::string::npos) << r.error().toString();
  }
  // The files from the first loop are still in the folder, so they are loaded again by name. That
  // loop has already shown that each one fails, which is what allows error() to be called without
  // asking first.
  for (const auto& c : cases) {
    const std::string line = loadLevelFile(dir_ / c.name).error().toString();
    // The bound holds for the complete line with its path, so a huge token cannot flood the
    // output.
    EXPECT_LT(line.size(), 400u) << c.name;
  }
  Expected<LevelFile> missing = loadLevelFile(dir_ / "absent.json");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message, "no such file");
}

// A key given twice is refused wherever it stands, naming its path: the reader never picks one.
TEST_F(LevelFiles, RepeatedKeysAreRefusedWithTheirKeyPath) {
  // The dump starts with an opening brace. The first case cuts it off with substr(1) and puts its
  // own brace and a rows key in front, which gives a complete level with rows in it twice.
  const std::string level = tinyLevel().dump();
  // Most of these texts lack required keys or have cells of the wrong shape, and yet the repeat is
  // what gets reported. So repeats have to be detected before the level's content is checked; a
  // parsed nlohmann object holds each key once and could not show them any more.
  const struct {
    std::string text;
    const char* keyPath;
  } cases[] = {
      {"{\"rows\": 3, " + level.substr(1), "rows"},
      {R"({"missions": [{"moveCount": 1, "moveCount": 2}]})", "missions[0].moveCount"},
      {R"({"cells": [[0, 0], {"a": 1, "b": {"c": 1, "c": 2}}]})", "cells[1].b.c"},
      {R"({"ui": {"hand": true}, "tutorial": {"steps": [{}, {"gridNumberList": [],
           "gridNumberList": [1]}]}})",
       "tutorial.steps[1].gridNumberList"},
      {"{\"" + std::string(200, 'k') + "\": 1, \"" + std::string(200, 'k') + "\": 2}",
       nullptr},  // the path is the key cut at 80 bytes
  };
  for (const auto& c : cases) {
    Expected<LevelFile> r = loadLevelFile(write("dup.json", c.text));
    ASSERT_FALSE(r.ok()) << c.text;
    // A null keyPath marks the case with the 200-letter key, whose path is its first 80 letters
    // and three dots.
    const std::string want = c.keyPath ? c.keyPath : std::string(80, 'k') + "...";
    EXPECT_EQ(r.error().keyPath, want) << r.error().toString();
    EXPECT_EQ(r.error().message, "duplicate key");
  }
  // Equal keys in different objects are no repeat.
  EXPECT_TRUE(loadLevelFile(write("ok.json", level)).ok());
}

TEST_F(LevelFiles, LoadedLevelIsNamedAfterItsFile) {
  Expected<LevelFile> r = loadLevelFile(write("007.json", tinyLevel().dump()));
  ASSERT_TRUE(r.ok()) << r.error().toString();
  // Just the file's own name, without the folder it was loaded from.
  EXPECT_EQ(r.value().name, "007.json");
}

TEST_F(LevelFiles, BuildListLoadsEveryLevelInOrder) {
  write("a.json", tinyLevel().dump());
  json second = tinyLevel();
  // A different moveCount makes the two files distinguishable, so a mix-up between a name and its
  // content would be noticed.
  second["missions"][0]["moveCount"] = 33;
  write("b.json", second.dump());
  // The list names b before a, the reverse of both the alphabet and the order of writing, so
  // sorting or scanning the folder would give a different result. Entries are looked up in the
  // folder that holds the build list.
  Expected<BuildList> r = loadBuildList(write("build.json", R"({"levels": ["b.json", "a.json"]})"));
  ASSERT_TRUE(r.ok()) << r.error().toString();
  EXPECT_EQ(r.value().dir, dir_);
  EXPECT_EQ(r.value().levels, (std::vector<std::string>{"b.json", "a.json"}));
  ASSERT_EQ(r.value().files.size(), 2u);
  EXPECT_EQ(r.value().files[0].name, "b.json");
  EXPECT_EQ(r.value().files[0].missions[0].moveCount, 33);
  EXPECT_EQ(r.value().files[1].missions[0].moveCount, 10);
}

TEST_F(LevelFiles, BadBuildListsNameTheEntry) {
  // A valid level to stand first in many of the lists, so that loading has to get past entry 0
  // before it meets the fault at entry 1.
  write("a.json", tinyLevel().dump());
  json broken = tinyLevel();
  broken["cells"][12][1] = 100;
  write("broken.json", broken.dump());
  std::filesystem::create_directory(dir_ / "folder.json");
  // Where the entry itself is at fault, the error names build.json and the entry's index; where
  // the entry exists but its content is bad, it names that level file and the path inside it.
  // Entries that leave the list's folder are refused, whether absolute or relative:
  // sub/../../a.json goes one folder down and two up, so it ends outside.
  const struct {
    const char* text;
    const char* file;  // which file the error names
    const char* keyPath;
    const char* message;
  } cases[] = {
      {R"({"levels": ["a.json", "gone.json"]})", "build.json", "levels[1]", "missing file"},
      {R"({"levels": []})", "build.json", "levels", "names no level"},
      {R"({})", "build.json", "levels", "missing key"},
      {R"(["a.json"])", "build.json", "", "expected an object"},
      {R"({"levels": "a.json"})", "build.json", "levels", "expected an array"},
      {R"({"levels": ["a.json", 3]})", "build.json", "levels[1]", "file name"},
      {R"({"levels": ["a.json"], "table": "t.json"})", "build.json", "table", "unknown key"},
      {R"({"levels": ["a.json", "broken.json"]})", "broken.json", "cells[12][1]", "multiple of 90"},
      {R"({"levels": ["gone.json"], "levels": ["a.json"]})", "build.json", "levels",
       "duplicate key"},
      {R"({"levels": ["../a.json"]})", "build.json", "levels[0]", "outside the build list"},
      {R"({"levels": ["sub/../../a.json"]})", "build.json", "levels[0]", "outside the build list"},
      {R"({"levels": ["/etc/passwd"]})", "build.json", "levels[0]", "outside the build list"},
      {R"({"levels": ["a.json", "folder.json"]})", "build.json", "levels[1]",
       "which is a directory, not a level file"},
  };
  for (const auto& c : cases) {
    // Each round overwrites build.json, while the level files and the folder beside it stay for
    // the next one.
    Expected<BuildList> r = loadBuildList(write("build.json", c.text));
    ASSERT_FALSE(r.ok()) << c.text;
    // The error carries a longer path in a temporary folder, so just its last part is compared.
    EXPECT_EQ(std::filesystem::path(r.error().file).filename(), c.file) << c.text;
    EXPECT_EQ(r.error().keyPath, c.keyPath) << r.error().toString();
    EXPECT_NE(r.error().message.find(c.message), std::string::npos) << r.error().toString();
  }
}

TEST_F(LevelFiles, ABuildListEntryThatIsAFifoIsNamedSo) {
  MATCHFIRE_SKIP_WITHOUT_FIFOS();
  // Opening a FIFO for reading normally waits until something opens it for writing. Nobody does
  // here, so the kind of file has to be checked before it is opened, or the test would hang.
  ASSERT_EQ(::mkfifo((dir_ / "fifo.json").c_str(), 0600), 0);
  Expected<BuildList> r = loadBuildList(write("build.json", R"({"levels": ["fifo.json"]})"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().keyPath, "levels[0]");
  EXPECT_NE(r.error().message.find("which is a FIFO, not a level file"), std::string::npos)
      << r.error().toString();
}

TEST_F(LevelFiles, BuildListEntriesMayNameSubfolders) {
  std::filesystem::create_directory(dir_ / "pack");
  write("pack/a.json", tinyLevel().dump());
  Expected<BuildList> r = loadBuildList(write("build.json", R"({"levels": ["pack/a.json"]})"));
  ASSERT_TRUE(r.ok()) << r.error().toString();
  // A level from a build list keeps the entry as written, subfolder included, so files of the same
  // name in two subfolders stay distinct.
  EXPECT_EQ(r.value().files[0].name, "pack/a.json");
}

// A level named directly that is no regular file says what it is.
TEST_F(LevelFiles, ALevelThatIsAFolderIsNamedSo) {
  std::filesystem::create_directory(dir_ / "003.json");
  Expected<LevelFile> r = loadLevelFile(dir_ / "003.json");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message, "not a regular file but a directory");
}

TEST(LevelFile, TableFromLevelTakesTheFirstMission) {
  json j = tinyLevel();
  // A second mission with other numbers, and levelNumber pointing at it: the table must still have
  // one row made from missions[0], so 10 moves and not 99.
  j["missions"].push_back({{"moveCount", 99}, {"colorCount", 5}});
  j["missions"][0]["matchGoals"].push_back({{"colorNumber", 2}, {"goal", 7}});
  j["levelNumber"] = 1;
  Expected<LevelFile> l = parseLevel(j, "t.json");
  ASSERT_TRUE(l.ok()) << l.error().toString();
  LevelDataSO t = tableFromLevel(l.value());
  ASSERT_EQ(t.levelDatas.size(), 1u);
  EXPECT_EQ(t.levelDatas[0].moveCount, 10);
  EXPECT_EQ(t.levelDatas[0].colorCount, 3);
  ASSERT_EQ(t.levelDatas[0].matchTargets.size(), 2u);
  EXPECT_EQ(t.levelDatas[0].matchTargets[1].colorNumber, 2);
  EXPECT_EQ(t.levelDatas[0].matchTargets[1].goal, 7);
}

TEST(LevelFile, LoadErrorReadsFileKeyPathMessage) {
  EXPECT_EQ((LoadError{"001.json", "cells[3]", "bad"}).toString(), "001.json: cells[3]: bad");
  // An empty key path drops out together with its colon, so the line has two parts instead of
  // three.
  EXPECT_EQ((LoadError{"001.json", "", "no such file"}).toString(), "001.json: no such file");
}

// The palette's side shade must stay darker than the front, and the hint tint must stand out
// on both floor tones, or a hinted cell would not be seen.
TEST(LevelFile, PaletteShadesAndHintContrast) {
  // Brightness as the eye weighs it: the Rec. 709 weights, in which green counts most and blue
  // least. They add up to 1, so a grey keeps its own value and the bounds below are on the same
  // scale as the colour channels.
  auto luma = [](PaletteColor c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; };
  for (int c = 0; c < kPaletteSize; ++c) {
    EXPECT_LT(luma(paletteSide(c)), luma(paletteFront(c))) << paletteName(c);
    // Starting at c + 1 compares each pair of names once and no name with itself. The names are C
    // strings, so their text has to be compared, not their pointers.
    for (int d = c + 1; d < kPaletteSize; ++d) EXPECT_STRNE(paletteName(c), paletteName(d));
  }
  // The two floor tones must differ enough to be told apart, by more than 0.02, but stay within
  // 0.15 so that the floor does not compete with the cells.
  EXPECT_GT(std::abs(luma(floorOne()) - luma(floorTwo())), 0.02f);
  EXPECT_LT(std::abs(luma(floorOne()) - luma(floorTwo())), 0.15f);
  // Measured from the darker of the two tones, so the hint is at least that much darker than
  // either.
  EXPECT_GT(std::min(luma(floorOne()), luma(floorTwo())) - luma(tempMat()), 0.25f);
}

}  // namespace
}  // namespace mf

namespace mf {
namespace {

// Byte-level damage to a valid level file must end in a value, ok or an error, never in a
// throw or a crash (run under the sanitizer build to see memory faults too).
TEST_F(LevelFiles, DamagedFilesNeverThrow) {
  json j = tinyLevel();
  j["tutorial"] = {{"steps", {{{"gridNumberList", {1, 2}}}}}};
  j["ui"] = {{"hand", true}};
  const std::string good = j.dump();
  // Characters that occur in JSON syntax, numbers and literals, so an edit often gives text that
  // is almost valid and gets deeper into the parser than random bytes would.
  const char alphabet[] = "{}[],:\"0123456789-.etrufalsn \\";
  // A fixed seed gives the same sequence of numbers on every run, so a failing round can be
  // repeated.
  std::mt19937 rng(7);
  int refused = 0;
  for (int round = 0; round < 400; ++round) {
    std::string text = good;
    // One to four edits by round: round 4 makes one, round 7 makes four. The level's text is far
    // longer than that, so erasing cannot empty it and the remainder by text.size() below is well
    // defined.
    for (int k = 0; k < 1 + round % 4; ++k) {
      const std::size_t at = rng() % text.size();
      switch (rng() % 3) {
        case 0:
          // The array ends in a zero byte that sizeof counts; the - 1 keeps it from being picked.
          text[at] = alphabet[rng() % (sizeof alphabet - 1)];
          break;
        case 1:
          text.erase(at, 1);
          break;
        default:
          text.insert(at, 1, alphabet[rng() % (sizeof alphabet - 1)]);
          break;
      }
    }
    const auto file = write("damaged.json", text);
    // Declared with a placeholder value outside the macro, because the load is an assignment
    // inside ASSERT_NO_THROW and its result is needed afterwards.
    Expected<LevelFile> r = LevelFile{};
    ASSERT_NO_THROW(r = loadLevelFile(file)) << text;
    // Acceptance is a valid outcome too: an edit may turn one digit into another and leave a
    // correct level.
    if (!r.ok()) {
      ++refused;
      EXPECT_FALSE(r.error().message.empty()) << text;
    }
  }
  // More than half of the 400 rounds must be refused, or the edits would be too mild to exercise
  // the error paths.
  EXPECT_GT(refused, 200);
}

}  // namespace
}  // namespace mf
