// Analytics: events as JSON lines in a local file, and write failures that never reach play.
#include "engine/services/analytics.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "support/temp_dir.h"

namespace eng {
namespace {

std::vector<nlohmann::json> readLines(const std::filesystem::path& p) {
  std::istringstream in(test::readBytes(p));
  std::vector<nlohmann::json> out;
  for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
  return out;
}

TEST(JsonLinesAnalytics, AppendsOneObjectPerEventAcrossRuns) {
  test::TempDir dir;
  const auto file = dir / "logs" / "analytics.jsonl";
  std::vector<std::string> warned;
  auto warn = [&](const std::string& l) { warned.push_back(l); };
  {
    auto a = JsonLinesAnalytics::open(file, warn);
    a->levelStarted(3, {{"original_level_id", 3}});
    a->custom("banner_load_called", 0, {});
    // The line is on disk as soon as the call returns.
    EXPECT_EQ(readLines(file).size(), 2u);
  }
  {
    auto a = JsonLinesAnalytics::open(file, warn);
    a->levelCompleted(3, {{"original_level_id", 3}, {"moves", -2}});
    a->levelFailed(4, {{"a", 1}, {"a", 2}});
    a->openPrivacyView();
    EXPECT_EQ(a->written(), 3);
  }
  auto lines = readLines(file);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], nlohmann::json::parse(
                          R"({"event":"started","level":3,"params":{"original_level_id":3}})"));
  EXPECT_EQ(lines[1],
            nlohmann::json::parse(
                R"({"event":"custom","name":"banner_load_called","level":0,"params":{}})"));
  EXPECT_EQ(lines[2]["params"]["moves"], -2);
  EXPECT_EQ(lines[3]["params"], nlohmann::json::parse(R"({"a":2})"));  // the last value wins
  EXPECT_EQ(lines[4]["event"], "privacy");
  EXPECT_TRUE(warned.empty());
}

TEST(JsonLinesAnalytics, ANameThatIsNotUtf8StillMakesOneLine) {
  AnalyticsEvent e{"custom", "bad\xff\nname", 1, {{"k\"ey", 1}}};
  std::string line = analyticsLine(e);
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_FALSE(nlohmann::json::parse(line, nullptr, false).is_discarded());
}

TEST(JsonLinesAnalytics, WriteFailuresWarnOnceAndNeverThrow) {
  struct Case {
    const char* name;
    std::filesystem::path (*path)(const test::TempDir&);
  };
  const Case cases[] = {
      {"folder is a file",
       [](const test::TempDir& d) {
         test::writeBytes(d / "blocker", "x");
         return d / "blocker" / "analytics.jsonl";
       }},
      {"full device", [](const test::TempDir&) { return std::filesystem::path("/dev/full"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    std::vector<std::string> warned;
    auto a =
        JsonLinesAnalytics::open(c.path(dir), [&](const std::string& l) { warned.push_back(l); });
    EXPECT_NO_THROW({
      a->levelStarted(1, {{"original_level_id", 1}});
      a->levelFailed(1, {});
      a->custom("banner_load_called", 1, {});
    });
    EXPECT_EQ(a->written(), 0);
    EXPECT_EQ(a->dropped(), 3);
    ASSERT_EQ(warned.size(), 1u);
    EXPECT_NE(warned[0].find("analytics"), std::string::npos) << warned[0];
  }
}

// The data folder deleted while the game runs (and made again by the store's next save, or
// not): the log is opened again by name, so no event goes into a deleted file.
TEST(JsonLinesAnalytics, ALogDeletedOrReplacedIsOpenedAgain) {
  test::TempDir dir;
  const auto file = dir / "data" / "analytics.jsonl";
  std::vector<std::string> warned;
  auto a = JsonLinesAnalytics::open(file, [&](const std::string& l) { warned.push_back(l); });
  a->levelStarted(1, {});
  std::filesystem::remove_all(dir / "data");
  a->levelCompleted(1, {});
  ASSERT_EQ(readLines(file).size(), 1u);
  EXPECT_EQ(readLines(file)[0]["event"], "completed");

  // Replaced by another file under the same name: the lines go to the new one. (WebAssembly's
  // fstat looks the file up by its name again, so there the old file cannot be told apart.)
#ifndef __EMSCRIPTEN__
  test::writeBytes(dir / "other", "");
  std::filesystem::rename(dir / "other", file);
  a->levelFailed(2, {});
  ASSERT_EQ(readLines(file).size(), 1u);
  EXPECT_EQ(readLines(file)[0]["event"], "failed");
#else
  a->levelFailed(2, {});
#endif

  // A folder that cannot be made drops the event, said once, and is tried again later.
  std::filesystem::remove_all(dir / "data");
  test::writeBytes(dir / "data", "a file where the folder should be");
  a->levelStarted(3, {});
  a->levelStarted(3, {});
  EXPECT_EQ(warned.size(), 1u);
  std::filesystem::remove(dir / "data");
  a->levelStarted(4, {});
  EXPECT_EQ(readLines(file).size(), 1u);
  EXPECT_EQ(a->written(), 4);
  EXPECT_EQ(a->dropped(), 2);
}

// A FIFO in the log's place would block open() for ever: analytics are off, said once.
TEST(JsonLinesAnalytics, AFifoInPlaceOfTheLogTurnsThemOffWithoutAHang) {
  MATCHFIRE_SKIP_WITHOUT_FIFOS();
  test::TempDir dir;
  std::vector<std::string> warned;
  std::unique_ptr<JsonLinesAnalytics> a;
  ASSERT_TRUE(test::returnsDespiteFifo(dir / "analytics.jsonl", [&] {
    a = JsonLinesAnalytics::open(dir / "analytics.jsonl",
                                 [&](const std::string& l) { warned.push_back(l); });
  }));
  a->levelStarted(1, {});
  EXPECT_EQ(a->written(), 0);
  EXPECT_EQ(a->dropped(), 1);
  ASSERT_EQ(warned.size(), 1u);
  EXPECT_NE(warned[0].find("not a regular file"), std::string::npos) << warned[0];
}

TEST(RecordingAnalytics, KeepsEveryEventInOrder) {
  RecordingAnalytics a;
  a.levelStarted(2, {{"original_level_id", 2}});
  a.custom("banner_load_called", 2, {});
  a.openPrivacyView();
  const std::vector<AnalyticsEvent> expected = {
      {"started", "", 2, {{"original_level_id", 2}}},
      {"custom", "banner_load_called", 2, {}},
      {"privacy", "", 0, {}},
  };
  EXPECT_EQ(a.events, expected);
}

}  // namespace
}  // namespace eng
