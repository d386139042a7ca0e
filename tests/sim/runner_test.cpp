// The runner itself: shortest float text, the same bytes on every run, every kind of invalid
// scenario refused with exit 2 and one message naming the file and the key path, and the
// command line's exit codes.
#include "sim/runner.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include "engine/world.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// An 8x8 board in three colours; no turn is needed to read its set-up.
json smallLevel() {
  json cells = json::array();
  for (int g = 0; g < 64; ++g) cells.push_back({(g * 7 + g / 8) % 3, (g % 4) * 90});
  return {{"rows", 8},
          {"cells", cells},
          {"missions",
           {{{"moveCount", 5},
             {"colorCount", 3},
             {"matchGoals", {{{"colorNumber", 0}, {"goal", 40}}}}}}}};
}

struct Ran {
  int code;
  std::string out, err;
};

Ran runText(const std::string& text, const std::string& file = "case.json") {
  std::ostringstream out, err;
  int code = mf::sim::runScenarioText(text, file, out, err);
  return {code, out.str(), err.str()};
}

TEST(FloatText, ShortestFormThatReadsBackAsTheSameFloat) {
  struct Case {
    float f;
    const char* text;
  } cases[] = {{0.001f, "0.001"},
               {0.1f, "0.1"},
               {1.23f, "1.23"},
               {-8.4f, "-8.4"},
               {90.0f, "90"},
               {-0.0f, "0"},
               {std::nextafter(0.1f, 1.0f), "0.10000001"},
               {1e-7f, "1e-07"},
               {16777216.0f, "16777216"}};
  for (const auto& c : cases) EXPECT_EQ(mf::sim::floatJson(c.f).dump(), c.text) << c.text;
  EXPECT_EQ(mf::sim::floatJson(std::numeric_limits<float>::quiet_NaN()).dump(), "null");
  EXPECT_EQ(mf::sim::timeJson(12.3666666666).dump(), "12.366667");
  EXPECT_EQ(mf::sim::timeJson(2.0000000001).dump(), "2");
}

TEST(Runner, SameScenarioPrintsTheSameBytes) {
  // Turns, burns, refills and random colour choices: everything that could differ between runs.
  json s = {{"seed", 7},
            {"level", smallLevel()},
            {"start", 2},
            {"steps",
             {{{"frames", 3}},
              {{"tap", 27}},
              {{"frames", 40}},
              {{"dump", "after a turn"}},
              {{"key", "Up"}},
              {{"frames", 20}}}}};
  Ran a = runText(s.dump()), b = runText(s.dump());
  ASSERT_EQ(a.code, 0) << a.err;
  EXPECT_EQ(a.out, b.out);
  const json out = json::parse(a.out);
  // "final" is always recorded, after the named dumps, and the frame count covers every step.
  std::vector<std::string> labels;
  for (auto& [k, v] : out["dumps"].items()) labels.push_back(k);
  EXPECT_EQ(labels, (std::vector<std::string>{"after a turn", "final"}));
  EXPECT_EQ(out["frames"], out["dumps"]["final"]["frame"]);
  EXPECT_EQ(out["dumps"]["final"]["board"]["moveCount"], 4);
}

TEST(Runner, StepsTakeTheFramesTheyName) {
  json s = {{"level", smallLevel()},
            {"start", 2},
            {"frameRate", 30},
            {"steps",
             {{{"frames", 4}},
              {{"dump", "a"}},
              {{"seconds", 0.5}},
              {{"dump", "b"}},
              {{"tap", 0}},
              {{"press", 1}},
              {{"release", true}},
              {{"pressScreen", {10, 10}}},
              {{"key", "Q"}},
              {{"holdKey", "Q"}, {"frames", 3}},
              {{"click", "soundBtn"}},  // the settings button would hold the game's frames
              {{"call", "Manager.HintActive"}},
              {{"dump", "c"}}}}};
  Ran r = runText(s.dump());
  ASSERT_EQ(r.code, 0) << r.err;
  const json d = json::parse(r.out)["dumps"];
  // The first frame loads the scene; then 4; then ceil(0.5 x 30) = 15; then 2 + 1 + 1 + 1 + 1
  // + 3 + 1 + 1.
  EXPECT_EQ(d["a"]["frame"], 5);
  EXPECT_EQ(d["b"]["frame"], 20);
  EXPECT_EQ(d["c"]["frame"], 31);
  EXPECT_EQ(d["b"]["time"].dump(), "0.666667");
}

// The world keeps only its recent log lines; a dump still lists every line of the run. Q held
// writes a neighbour count in most frames.
TEST(Runner, DumpsListEveryLogLineOfALongRun) {
  const long frames = 3 * static_cast<long>(eng::World::kLogKept);
  json s = {
      {"level", smallLevel()}, {"start", 2}, {"steps", {{{"holdKey", "Q"}, {"frames", frames}}}}};
  Ran r = runText(s.dump());
  ASSERT_EQ(r.code, 0) << r.err;
  const json log = json::parse(r.out)["dumps"]["final"]["log"];
  // More lines than the world ever keeps, and the run's first lines among them.
  EXPECT_GT(log.size(), 2 * eng::World::kLogKept);
  s["steps"] = {{{"holdKey", "Q"}, {"frames", 5}}};
  const json shortLog = json::parse(runText(s.dump()).out)["dumps"]["final"]["log"];
  ASSERT_FALSE(shortLog.empty());
  for (std::size_t i = 0; i < shortLog.size(); ++i) EXPECT_EQ(log.at(i), shortLog[i]);
}

TEST(Runner, InvalidScenariosExitTwoWithOneMessage) {
  const std::string lvl = smallLevel().dump();
  json badLevel = smallLevel();
  badLevel["cells"].erase(63);
  struct Case {
    std::string text;
    std::string message;  // the message starts with "case.json: " and holds this
  } cases[] = {
      {"{\"steps\": [", "invalid JSON"},
      {"[1, 2]", "expected an object"},
      {R"({"sed": 1})", "case.json: sed: unknown key"},
      {R"({"seed": 1, "seed": 2})", "case.json: seed: duplicate key"},
      {R"({"steps": [{"frames": 1}, {"tap": 2, "tap": 3}]})",
       "case.json: steps[1].tap: duplicate key"},
      {R"({"remote": {"float": {"BurnedSpeed": 0.5, "BurnedSpeed": 1e30}}})",
       "case.json: remote.float.BurnedSpeed: duplicate key"},
      {R"({"seed": "1"})", "case.json: seed: expected an integer"},
      {R"({"seed": -3})", "case.json: seed: seed must not be negative"},
      {R"({"frameRate": 0})", "case.json: frameRate: must be 1 to 1000"},
      {R"({"start": 1})", "case.json: start: expected 0"},
      {R"({"store": {"int": {"LevelIndex": 2.5}}})",
       "case.json: store.int.LevelIndex: expected an integer"},
      {R"({"store": {"bool": {}}})", "case.json: store.bool: unknown key"},
      {R"({"remote": {"string": {"LevelDataSettings": 3}}})",
       "case.json: remote.string.LevelDataSettings: expected a string"},
      {R"({"device": {"screen": [1080]}})", "case.json: device.screen: expected [width, height]"},
      {R"({"device": {"orientation": "sideways"}})",
       "case.json: device.orientation: unknown orientation"},
      {R"({"steps": {"frames": 1}})", "case.json: steps: expected an array"},
      {R"({"steps": [{"frames": 1, "foo": 2}]})", "case.json: steps[0].foo: unknown key"},
      {R"({"steps": [{"frames": -1}]})", "case.json: steps[0].frames: must not be negative"},
      {R"({"steps": [{"jump": 1}]})", "case.json: steps[0].jump: unknown step kind"},
      {R"({"steps": [{}]})", "case.json: steps[0]: empty step"},
      {R"({"steps": [{"tap": 1, "frames": 2}]})", "case.json: steps[0]: a step names one action"},
      {R"({"steps": [{"release": false}]})", "case.json: steps[0].release: expected true"},
      {R"({"steps": [{"key": "X"}]})", "case.json: steps[0].key: unknown key \"X\""},
      {R"({"steps": [{"holdKey": "Q", "frames": "3"}]})",
       "case.json: steps[0].frames: expected an integer"},
      {R"({"steps": [{"click": "playBtn"}]})",
       "case.json: steps[0].click: unknown button \"playBtn\""},
      {R"({"steps": [{"call": "Manager.Foo"}]})",
       "case.json: steps[0].call: unknown operation \"Manager.Foo\""},
      {R"({"steps": [{"until": "quiet"}]})", "case.json: steps[0].until: unknown condition"},
      {R"({"steps": [{"dump": "final"}]})",
       "case.json: steps[0].dump: the label \"final\" is kept"},
      {R"({"steps": [{"dump": "a"}, {"dump": "a"}]})", "case.json: steps[1].dump: duplicate label"},
      {R"({"start": 2, "level": )" + lvl + R"(, "steps": [{"frames": 1}, {"tap": 64}]})",
       "case.json: steps[1].tap: cell 64 is outside the board (cells 0 to 63)"},
      {R"({"start": 0, "level": )" + lvl + R"(, "steps": [{"press": 3}]})",
       "case.json: steps[0].press: no board in the running scene (scene 0)"},
      {R"({"start": 3, "level": )" + lvl + "}", "case.json: start: scene 3 is not in the build"},
      {R"({"level": )" + badLevel.dump() + "}", "case.json: level.cells"},
      {R"({"level": {"rows": 8}})", "case.json: level"},
      {R"({"table": {"levelDatas": [{"moveCount": "x"}]}})",
       "case.json: table.levelDatas[0].moveCount"},
      {R"({"levels": "no/such/build.json"})",
       "case.json: levels: no/such/build.json: no such file"},
      {R"({"levels": "x.json", "level": )" + lvl + "}", "case.json: level: give either"},
  };
  for (const auto& c : cases) {
    Ran r = runText(c.text);
    EXPECT_EQ(r.code, mf::sim::kExitInvalid) << c.text;
    EXPECT_EQ(r.out, "") << c.text;
    EXPECT_EQ(r.err.rfind("case.json: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos)
        << "message: " << r.err << "for: " << c.text;
    // One message, one line.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

// The game refuses a build whose table.json is a folder or a FIFO; so does the runner, rather
// than play each level's first mission as it does for a build without a table.
TEST(Runner, ATableThatIsNoRegularFileIsRefused) {
  const fs::path dir =
      fs::path(testing::TempDir()) / ("matchfire_sim_table_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "a.json") << smallLevel().dump();
  std::ofstream(dir / "build.json") << R"({"levels": ["a.json"]})";
  const std::string scenario = json{{"levels", (dir / "build.json").string()}}.dump();
  EXPECT_EQ(runText(scenario).code, mf::sim::kExitRan) << "no table: the first missions";
  fs::create_directory(dir / "table.json");
  Ran r = runText(scenario);
  EXPECT_EQ(r.code, mf::sim::kExitInvalid);
  EXPECT_NE(r.err.find("table.json: not a regular file but a directory"), std::string::npos)
      << r.err;
  fs::remove(dir / "table.json");
#ifndef __EMSCRIPTEN__  // no FIFOs under node
  ASSERT_EQ(::mkfifo((dir / "table.json").c_str(), 0600), 0);
  r = runText(scenario);
  EXPECT_EQ(r.code, mf::sim::kExitInvalid);
  EXPECT_NE(r.err.find("table.json: not a regular file but a FIFO"), std::string::npos) << r.err;
#endif
  fs::remove_all(dir);
}

TEST(Runner, UnreadableFileExitsTwo) {
  std::ostringstream out, err;
  EXPECT_EQ(mf::sim::runScenario("/no/such/dir/s.json", out, err), mf::sim::kExitInvalid);
  EXPECT_EQ(err.str(), "/no/such/dir/s.json: no such file\n");
  EXPECT_EQ(out.str(), "");
}

// The command line: exit 0 and JSON on stdout for a good scenario, 2 for a bad one or bad
// arguments.
TEST(SimBinary, ExitCodes) {
  // Other checkouts on the machine run this test too: the folder is this process's own.
  const fs::path dir =
      fs::path(testing::TempDir()) / ("matchfire_sim_binary_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path good = dir / "good.json", bad = dir / "bad.json", out = dir / "out.json";
  std::ofstream(good)
      << json{{"level", smallLevel()}, {"start", 2}, {"steps", {{{"frames", 2}}}}}.dump();
  std::ofstream(bad) << R"({"steps": [{"tap": "x"}]})";
  auto run = [&](const std::string& args) {
    const std::string cmd = std::string(MATCHFIRE_SIM_BINARY) + " " + args + " > " + out.string() +
                            " 2> " + (dir / "err.txt").string();
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  ASSERT_EQ(run("run " + good.string()), 0);
  std::ifstream in(out);
  const json result = json::parse(in);
  EXPECT_EQ(result["frames"], 3);
  EXPECT_EQ(result["dumps"]["final"]["scene"], 2);
  EXPECT_EQ(run("run " + bad.string()), 2);
  std::ifstream errIn(dir / "err.txt");
  std::string line;
  std::getline(errIn, line);
  EXPECT_EQ(line, bad.string() + ": steps[0].tap: expected an integer, got a string");
  EXPECT_EQ(run("run " + (dir / "missing.json").string()), 2);
  EXPECT_EQ(run(""), 2);
  EXPECT_EQ(run("walk " + good.string()), 2);
}

}  // namespace
