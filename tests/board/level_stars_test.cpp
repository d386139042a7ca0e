// The star thresholds beside the levels: what a win earns, what a stars file may say, and the
// text written reading back the same.
#include "board/level_stars.h"

#include <gtest/gtest.h>

namespace mf {
namespace {

TEST(LevelStars, AWinEarnsThreeTwoOrOneByTheMovesItUsed) {
  const LevelStars s{4, 9};
  // Both thresholds are inclusive: with 4 and 9, four moves still earn three stars, five to nine
  // earn two, and from ten on a win keeps one star, however many moves it took.
  for (auto [used, stars] : {std::pair{0, 3}, {4, 3}, {5, 2}, {9, 2}, {10, 1}, {99, 1}})
    EXPECT_EQ(StarsFor(s, used), stars) << used;
  // The key drops the .json ending and keeps the leading zeros.
  EXPECT_EQ(StarsKey("004.json"), "Stars_004");
}

TEST(LevelStars, ABadFileNamesTheKeyAndTheFault) {
  const std::vector<std::string> build{"001.json", "002.json"};
  struct Case {
    const char* text;
    const char* error;
  };
  // The order rule blames two, not three, when two stars would allow fewer moves than three.
  // Levels are checked against the build list passed in, so 003.json fails even with valid
  // numbers.
  for (Case c : {
           Case{R"({"levels": {"003.json": {"three": 1, "two": 2}}})",
                "s.json: levels.003.json: names a level the build list does not have"},
           Case{R"({"levels": {"001.json": {"three": 5, "two": 2}}})",
                "s.json: levels.001.json.two: fewer moves for two stars (2) than for three (5)"},
           Case{R"({"levels": {"001.json": {"three": -1, "two": 2}}})",
                "s.json: levels.001.json.three: a number of moves from 0 up is needed"},
           Case{R"({"levels": {"001.json": {"three": 1}}})",
                "s.json: levels.001.json.two: missing key"},
           Case{R"({"levels": {"001.json": {"three": 1, "two": 2, "one": 3}}})",
                "s.json: levels.001.json.one: unknown key"},
           Case{R"({"rule": 3, "levels": {}})", "s.json: rule: expected a string"},
           Case{R"({"rule": "x"})", "s.json: levels: missing key"},
       }) {
    Expected<StarsFile> r = parseStars(c.text, "s.json", build);
    ASSERT_FALSE(r.ok()) << c.text;
    // A prefix test: the message may go on after the expected text.
    EXPECT_EQ(r.error().toString().rfind(c.error, 0), 0u) << r.error().toString();
  }
}

TEST(LevelStars, TheWrittenTextReadsBackInBuildOrder) {
  StarsFile f;
  f.rule = "a \"quoted\" rule";
  // Given in reverse, so the position check below shows that the text follows the build list.
  f.levels = {{"002.json", {3, 7}}, {"001.json", {0, 0}}};
  // 003.json has no thresholds, and the text must still read back: a level may go without them.
  const std::string text = starsText(f, {"001.json", "002.json", "003.json"});
  EXPECT_LT(text.find("001.json"), text.find("002.json"));
  Expected<StarsFile> back = parseStars(text, "s.json", {"001.json", "002.json", "003.json"});
  ASSERT_TRUE(back.ok()) << back.error().toString() << "\n" << text;
  EXPECT_EQ(back.value().rule, f.rule);
  EXPECT_EQ(back.value().levels.at("002.json").two, 7);
  EXPECT_EQ(back.value().levels.at("001.json").three, 0);
  // Even an empty file has to be written with its levels key, since reading refuses a text without
  // it.
  EXPECT_TRUE(parseStars(starsText(StarsFile{}, {}), "s.json", {}).ok());
}

}  // namespace
}  // namespace mf
