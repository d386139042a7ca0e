// Remote configuration: the local file reader on good, missing, malformed and hostile input.
#include "engine/services/remote_config.h"

#include <gtest/gtest.h>

#include <optional>

#include "support/temp_dir.h"

namespace eng {
namespace {

// Drives the JSON remote configuration through a table of file contents and compares the values
// served and the warnings given. Each case is written to a fresh temporary folder, opened with a
// callback that collects warnings, and checked against the expected maps and at most one line.
// Further tests cover lookups, an unreadable path, the length of a warning, the depth counter and
// the in-memory double that logs its lookups.
struct RemoteCase {
  const char* name;
  std::optional<std::string> text;  // nullopt: no file
  std::map<std::string, std::string> strings;
  std::map<std::string, float> floats;
  const char* warning;  // nullptr: nothing may be warned; else a part of the one line
};

// GoogleTest finds this by argument type and prints the case name, not the content, which can run
// to 200000 characters.
void PrintTo(const RemoteCase& c, std::ostream* os) {
  *os << c.name;
}

// Two strengths of refusal are mixed here. A fault in the structure or a repeated key drops
// everything: in "sectionNotObject" the sound HintTime of 5 is lost too. A wrong type or an
// unknown key drops just that entry: "B" and "D" survive, while 1e300 goes because it does not fit
// a float.
std::vector<RemoteCase> remoteCases() {
  std::string tooLarge = "{\"string\": {}}" + std::string(kMaxRemoteBytes, ' ');
  // Well-formed and 41 levels deep, the object plus 40 arrays, so depth is the one reason to
  // refuse it.
  std::string deepArray =
      "{\"float\": {}, \"x\": " + std::string(40, '[') + std::string(40, ']') + "}";
  std::string veryDeep(200000, '{');  // would overflow a recursive parser's stack
  return {
      {"valid",
       R"({"string": {"LevelDataSettings": "{\"a\":1}"}, "float": {"BurnedSpeed": 0.001, "HintTime": 5}})",
       {{"LevelDataSettings", "{\"a\":1}"}},
       {{"BurnedSpeed", 0.001f}, {"HintTime", 5.0f}},
       nullptr},
      {"missingFile", std::nullopt, {}, {}, nullptr},
      {"emptyObject", "{}", {}, {}, nullptr},
      {"emptyFile", "", {}, {}, "not valid JSON"},
      {"malformed", R"({"float": {"BurnedSpeed": 0.001,}})", {}, {}, "not valid JSON"},
      {"topLevelArray", "[1, 2]", {}, {}, "not an object"},
      {"sectionNotObject", R"({"string": "x", "float": {"HintTime": 5}})", {}, {}, "\"string\""},
      {"tooDeep", deepArray, {}, {}, "nested deeper"},
      {"veryDeep", veryDeep, {}, {}, "nested deeper"},
      {"tooLarge", tooLarge, {}, {}, "too large"},
      {"wrongTypedEntriesSkipped",
       R"({"string": {"A": 5, "B": "ok"}, "float": {"C": "0.5", "D": 0.5, "E": 1e300, "F": null}})",
       {{"B", "ok"}},
       {{"D", 0.5f}},
       "string.\"A\" skipped"},
      {"repeatedKey",
       R"({"float": {"HintTime": 5, "HintTime": 1e30}})",
       {},
       {},
       "float.HintTime: duplicate key; no remote values used"},
      {"repeatedSection",
       R"({"float": {"HintTime": 5}, "float": {}})",
       {},
       {},
       "float: duplicate key"},
      {"unknownKeyIgnored",
       R"({"floats": {"HintTime": 5}, "float": {"HintTime": 6}})",
       {},
       {{"HintTime", 6.0f}},
       "unknown key \"floats\""},
  };
}

class RemoteFile : public ::testing::TestWithParam<RemoteCase> {};

TEST_P(RemoteFile, ServesWhatIsValidAndWarnsOnceAboutTheRest) {
  const RemoteCase& c = GetParam();
  test::TempDir dir;
  const auto file = dir / "remote.json";
  if (c.text) test::writeBytes(file, *c.text);
  std::vector<std::string> warned;
  auto rc = JsonFileRemoteConfig::open(file, [&](const std::string& l) { warned.push_back(l); });
  ASSERT_TRUE(rc);
  EXPECT_EQ(rc->strings(), c.strings);
  EXPECT_EQ(rc->floats(), c.floats);
  if (!c.warning) {
    // The streamed message is evaluated only when the expectation fails, so warned[0] is not read
    // from an empty vector.
    EXPECT_TRUE(warned.empty()) << warned[0];
  } else {
    ASSERT_EQ(warned.size(), 1u);
    EXPECT_NE(warned[0].find(file.string()), std::string::npos) << warned[0];
    EXPECT_NE(warned[0].find(c.warning), std::string::npos) << warned[0];
  }
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RemoteFile, ::testing::ValuesIn(remoteCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RemoteConfig, LookupsFallBackToTheDefaultByKeyAndType) {
  auto rc = JsonFileRemoteConfig::fromText(R"({"string": {"S": "text"}, "float": {"F": 2.5}})",
                                           "scenario", nullptr);
  EXPECT_EQ(rc->getString("S", "def"), "text");
  EXPECT_EQ(rc->getString("F", "def"), "def");  // a float is not a string
  EXPECT_EQ(rc->getFloat("F", 0.0f), 2.5f);
  EXPECT_EQ(rc->getFloat("S", 0.75f), 0.75f);
  EXPECT_EQ(rc->getFloat("Missing", 0.001f), 0.001f);
}

TEST(RemoteConfig, UnreadableFileGivesNoValuesAndOneLine) {
  test::TempDir dir;
  // Unlike a missing file, which the table expects to pass in silence, a path that exists but
  // cannot be read must warn.
  std::filesystem::create_directory(dir / "remote.json");  // a folder where the file should be
  std::vector<std::string> warned;
  auto rc = JsonFileRemoteConfig::open(dir / "remote.json",
                                       [&](const std::string& l) { warned.push_back(l); });
  EXPECT_TRUE(rc->strings().empty());
  ASSERT_EQ(warned.size(), 1u);
  EXPECT_NE(warned[0].find("remote.json"), std::string::npos);
}

TEST(RemoteConfig, ManyBadEntriesStillMakeOneShortLine) {
  std::string text = R"({"float": {)";
  for (int i = 0; i < 100; ++i) text += (i ? "," : "") + ("\"k" + std::to_string(i) + "\": \"x\"");
  text += R"(, "ok": 1}})";
  std::vector<std::string> warned;
  auto rc = JsonFileRemoteConfig::fromText(text, "src",
                                           [&](const std::string& l) { warned.push_back(l); });
  EXPECT_EQ(rc->floats().size(), 1u);
  ASSERT_EQ(warned.size(), 1u);
  // Of the 100 bad entries five are named and the rest counted, which keeps the line short however
  // many there are.
  EXPECT_NE(warned[0].find("and 95 more"), std::string::npos) << warned[0];
  EXPECT_LT(warned[0].size(), 600u);
}

TEST(RemoteConfig, NestingDepthSkipsBracketsInsideStrings) {
  // The escaped quote does not end the string, so the brackets after it are still text and only
  // the outer brace counts.
  EXPECT_EQ(jsonNestingDepth(R"({"a": "[[[{{{\"[[["})", 32), 1);
  EXPECT_EQ(jsonNestingDepth("[[[]][]]", 32), 3);
  EXPECT_EQ(jsonNestingDepth(std::string(1000, '['), 32), 33);  // stops just past the limit
}

TEST(MemoryRemoteConfig, RecordsEveryLookup) {
  MemoryRemoteConfig rc;
  rc.setFloat("BurnedSpeed", 0.5f);
  EXPECT_EQ(rc.getFloat("BurnedSpeed", 0.001f), 0.5f);
  EXPECT_EQ(rc.getString("LevelDataSettings", ""), "");
  ASSERT_EQ(rc.lookups.size(), 2u);
  EXPECT_TRUE(rc.lookups[0].isFloat);
  EXPECT_TRUE(rc.lookups[0].found);
  EXPECT_EQ(rc.lookups[1].key, "LevelDataSettings");
  // A lookup that falls back to the default is logged as well, marked as not found.
  EXPECT_FALSE(rc.lookups[1].found);
}

}  // namespace
}  // namespace eng
