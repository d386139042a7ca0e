// The programs' command lines: refused input is one line naming what was wrong and exit code 2;
// whole numbers are 64-bit decimals, range-checked and never truncated.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"

namespace fs = std::filesystem;

namespace {

// Runs the levels program as a child process and checks its exit code and the text of both
// streams; number parsing is tested by direct calls instead. Each run goes through runTool, which
// redirects the streams to files and returns their text in a ToolRun. The tests write small
// builds, logs and ratings into temporary folders, pass the paths on the command line and compare
// messages. Steps within a test can build on each other, as when check follows a stars run on the
// same folder. An exit of -1 means there was no normal exit status.
struct ToolRun {
  int exit = -1;
  std::string out, err;
};

// Runs `binary args` through the shell, capturing both streams.
ToolRun runTool(const std::string& binary, const std::string& args) {
  // Tests run side by side: each gets its own files.
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  // The process id keeps parallel processes apart. Repeated runs within one test share the folder,
  // and the redirection truncates the previous output, so the text has to be read before the next
  // run.
  const fs::path dir =
      fs::path(testing::TempDir()) /
      ("matchfire_tool_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path out = dir / "out.txt", err = dir / "err.txt";
  // Nothing is quoted: the shell splits args into words, so paths placed in it must hold no spaces
  // or shell characters. An empty args runs the program with no arguments.
  const std::string cmd = binary + " " + args + " > " + out.string() + " 2> " + err.string();
  const int status = std::system(cmd.c_str());
  ToolRun r;
  // The status is an encoded wait status, not the exit code itself. A shell ended by a signal, or
  // a failed std::system, gives -1, which matches no code the tests expect.
  r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream o(out), e(err);
  std::stringstream so, se;
  // Inserting an empty file sets failbit on the string stream, but str() still returns the empty
  // text, so a silent stream reads as "".
  so << o.rdbuf();
  se << e.rdbuf();
  r.out = so.str();
  r.err = se.str();
  return r;
}

// Both bounds are inclusive: the largest 64-bit value passes when it is also the upper bound,
// while 2147483648 against an upper bound of 2147483647 is refused.
TEST(CliNumbers, WholeDecimalsInRangeOnly) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  const struct {
    const char* text;
    std::int64_t lo, hi;
    // nullopt means the text must be refused, which keeps a refusal distinct from a parsed 0.
    std::optional<std::int64_t> want;
  } cases[] = {
      {"42", 0, 100, 42},
      {"+7", 0, 100, 7},
      {"007", 0, 100, 7},  // decimal, not octal
      {"0x10", 0, 100, std::nullopt},
      {"1.5", 0, 100, std::nullopt},
      {"", 0, 100, std::nullopt},
      {"+", 0, 100, std::nullopt},
      {" 5", 0, 100, std::nullopt},
      {"5 ", 0, 100, std::nullopt},
      {"101", 0, 100, std::nullopt},
      {"-1", 0, 100, std::nullopt},
      {"9223372036854775807", 0, kMax, kMax},
      {"9223372036854775808", 0, kMax, std::nullopt},  // past 64 bits: refused, not clamped
      {"4294967296", 0, 4294967295, std::nullopt},     // past 32 bits: refused, not wrapped
      {"2147483648", 1, 2147483647, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(cli::parseInt(c.text, c.lo, c.hi), c.want) << '"' << c.text << '"';
}

TEST(LevelsTool, RefusedCommandLinesAreOneLineAndExitTwo) {
  // nan and inf are spellings that C's own number parsing accepts, and 1e400 is beyond the range
  // of a double, so a range test on a converted value would not be enough to word these refusals.
  // The row with the ".." name also gives an --out path, yet the name is the fault expected.
  const struct {
    std::string args;
    std::string fault;  // a part of the one line on stderr
  } cases[] = {
      {"--frobnicate", "--frobnicate: unknown option"},
      {"a.json b.json", "unexpected argument \"b.json\""},
      {"x.json check y.json", "after \"check\""},
      {"generate --target nan", "--target: \"nan\" is not a number from 0 to 1"},
      {"generate --target inf", "--target: \"inf\" is not a number from 0 to 1"},
      {"generate --band 1e400", "--band: \"1e400\" is not a number from 0 to 1"},
      {"generate --band -0.1", "--band: \"-0.1\" is not a number from 0 to 1"},
      {"generate --band inf", "--band: \"inf\" is not a number from 0 to 1"},
      {"generate --name ../x.json --out /nonexistent", "a level file name may not hold \"..\""},
      {"generate --oto-control maybe", "--oto-control: \"maybe\" is not on or off"},
  };
  for (const auto& c : cases) {
    const ToolRun r = runTool(MATCHFIRE_LEVELS_BINARY, c.args);
    EXPECT_EQ(r.exit, 2) << c.args;
    EXPECT_NE(r.err.find(c.fault), std::string::npos) << c.args << ": " << r.err;
    // Position 0 means the line opens with the program's name; the next check makes sure that the
    // prefix was not added twice.
    EXPECT_EQ(r.err.find("matchfire-levels: "), 0u) << r.err;
    EXPECT_EQ(r.err.find("matchfire-levels: matchfire-levels"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << ": " << r.err;
  }
  // Asked-for help is a success: it exits 0 and its text is looked for on stdout, not stderr.
  const ToolRun help = runTool(MATCHFIRE_LEVELS_BINARY, "--help");
  EXPECT_EQ(help.exit, 0);
  EXPECT_NE(help.out.find("check"), std::string::npos);
}

// `calibrate` reads the logs and ratings it is given: a fit on three players' logs, and a bad
// line refused with its file and line on one line of stderr.
TEST(LevelsTool, CalibrateFitsTheLogsGivenAndNamesABadLine) {
  const fs::path dir =
      fs::path(testing::TempDir()) / ("matchfire_levels_calibrate_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // Builds one rating line for 100 games with 2 moves each. With 30 wins, movesLeftOnWins is
  // [0,0,30] and movesUsed is [30,0,0,70]: each win is entered as 2 moves left and 0 used, and the
  // last slot takes the 70 losses. Both lists must keep agreeing with wins and games.
  auto record = [](const char* level, int index, const char* persona, int wins) {
    return std::string(R"({"level":")") + level + R"(","index":)" + std::to_string(index) +
           R"(,"persona":")" + persona + R"(","seed":1,"firstGame":0,"games":100,"wins":)" +
           std::to_string(wins) + R"(,"moves":2,"movesLeftOnWins":[0,0,)" + std::to_string(wins) +
           R"(],"movesUsed":[)" + std::to_string(wins) + ",0,0," + std::to_string(100 - wins) +
           R"(],"lossProgressSum":0,)"
           R"("longSelfBurns":0,"shuffles":0,"gamesWithSelfBurn":0,"selfBurns":0,)"
           R"("selfBurnFrames":0,"frames":0})"
           "\n";
  };
  std::ofstream(dir / "ratings.jsonl")
      << record("001.json", 0, "random", 30) << record("001.json", 0, "greedy", 95)
      << record("002.json", 1, "random", 20) << record("002.json", 1, "greedy", 90);
  // The level field stays 1 in every event, so only original_level_id tells the two scenes apart.
  auto event = [](const char* name, int scene) {
    return std::string(R"({"event":")") + name + R"(","level":1,"params":{"original_level_id":)" +
           std::to_string(scene) + "}}\n";
  };
  // The three logs differ in outcome: the first player completes both scenes, the second fails
  // scene 2 twice, and the third completes scene 2 and fails scene 3.
  std::ofstream(dir / "a.jsonl") << event("started", 2) << event("completed", 2)
                                 << event("started", 3) << event("completed", 3);
  std::ofstream(dir / "b.jsonl") << event("started", 2) << event("failed", 2) << event("started", 2)
                                 << event("failed", 2);
  std::ofstream(dir / "c.jsonl") << event("started", 2) << event("completed", 2)
                                 << event("started", 3) << event("failed", 3);
  const std::string ratings = " --ratings " + (dir / "ratings.jsonl").string();
  const ToolRun r = runTool(MATCHFIRE_LEVELS_BINARY, "calibrate " + (dir / "a.jsonl").string() +
                                                         " " + (dir / "b.jsonl").string() + " " +
                                                         (dir / "c.jsonl").string() + ratings);
  EXPECT_EQ(r.exit, 0) << r.err;
  // Each log counts as one player, and each started event paired with a completed or failed one is
  // a finished attempt: 2 + 2 + 2 = 6.
  EXPECT_NE(r.out.find("calibrate: 3 logs read\ncalibrate: 3 players, 6 finished attempts"),
            std::string::npos)
      << r.out;
  // The leading newline ties the match to the start of a line, so the name inside some other
  // sentence does not count.
  EXPECT_NE(r.out.find("\n  random "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n002.json "), std::string::npos) << r.out;

  // The first line is well formed and the second has no params, so the reported line number has to
  // be 2.
  std::ofstream(dir / "bad.jsonl") << event("started", 2) << R"({"event":"failed","level":1})"
                                   << "\n";
  const ToolRun bad =
      runTool(MATCHFIRE_LEVELS_BINARY, "calibrate " + (dir / "bad.jsonl").string() + ratings);
  EXPECT_EQ(bad.exit, 2);
  // The whole of stderr is compared. Here the line opens with the file's path, not with the
  // program's name.
  EXPECT_EQ(bad.err, (dir / "bad.jsonl").string() +
                         ":2: params: an object with original_level_id is needed\n");
}

// A goal whose colour no new match can take is refused, in the default run and in `check`;
// the shipped build passes both ways.
TEST(LevelsTool, RefusesAGoalColourOutsideTheLevelsColours) {
  const fs::path dir =
      fs::path(testing::TempDir()) / ("matchfire_levels_goal_colour_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // Sixteen cells fill two rows of 8, with colours cycling 0 to 4. Colour 4 therefore lies on the
  // board three times, at cells 4, 9 and 14, as many as the goal asks for, and the goal must still
  // be refused because colorCount is 3.
  std::string cells;
  for (int i = 0; i < 16; ++i)
    cells += std::string(i ? "," : "") + "[" + std::to_string(i % 5) + ",0]";
  std::ofstream(dir / "build.json") << R"({"levels": ["a.json"]})";
  std::ofstream(dir / "a.json") << R"({"rows": 2, "cells": [)" << cells
                                << R"(], "missions": [{"moveCount": 9, "colorCount": 3,
                                   "matchGoals": [{"colorNumber": 4, "goal": 3}]}]})";
  // The table repeats the level's moves, colour count and goal, so the two files agree and the
  // goal's colour is the fault under test.
  std::ofstream(dir / "table.json")
      << R"({"levelDatas": [{"level": 1, "moveCount": 9, "colorCount": 3,
             "matchTargets": [{"colorNumber": 4, "goal": 3}]}]})";
  for (const std::string& args :
       {(dir / "build.json").string(), "check " + (dir / "build.json").string()}) {
    const ToolRun r = runTool(MATCHFIRE_LEVELS_BINARY, args);
    EXPECT_EQ(r.exit, 2) << args;
    // Faults found in a build are looked for on stdout, unlike the refused command lines above,
    // though the exit code is 2 for both.
    EXPECT_NE(r.out.find("a.json: missions[0].matchGoals[0].colorNumber: colour 4 is not among "
                         "the level's 3 colours (0 to 2)"),
              std::string::npos)
        << r.out;
  }
  const std::string shipped = std::string(MATCHFIRE_SOURCE_DIR) + "/levels/build.json";
  EXPECT_EQ(runTool(MATCHFIRE_LEVELS_BINARY, shipped).exit, 0);
  EXPECT_EQ(runTool(MATCHFIRE_LEVELS_BINARY, "check " + shipped).exit, 0);
  // With no arguments at all the program must succeed too.
  EXPECT_EQ(runTool(MATCHFIRE_LEVELS_BINARY, "").exit, 0);
}

// Output folders are tested before a single game is played, and a plot needs something to draw.
TEST(LevelsTool, RateAndPlotRefuseWhatTheyCannotWriteOrDraw) {
  const fs::path dir =
      fs::path(testing::TempDir()) / ("matchfire_levels_outputs_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string shipped = std::string(MATCHFIRE_SOURCE_DIR) + "/levels/build.json";
  // Never created, so the folder that would hold r.jsonl does not exist; the message names that
  // folder and not the file.
  const fs::path missing = dir / "no" / "such";
  const struct {
    std::string args;
    std::string line;
  } cases[] = {
      {"rate " + shipped + " --games 2 --out " + (missing / "r.jsonl").string(),
       "matchfire-levels: --out: the folder " + missing.string() + " does not exist\n"},
      {"rate " + shipped + " --games 2 --report " + dir.string(),
       "matchfire-levels: --report: " + dir.string() + " is a folder\n"},
  };
  for (const auto& c : cases) {
    const ToolRun r = runTool(MATCHFIRE_LEVELS_BINARY, c.args);
    EXPECT_EQ(r.exit, 2) << c.args;
    // Equality, not a search: a single progress line before the refusal would fail the test.
    EXPECT_EQ(r.err, c.line) << "refused before the progress line of any game";
  }
  // A blank line is neither a record nor a malformed one, so the complaint is about the file as a
  // whole and carries no line number.
  std::ofstream(dir / "empty.jsonl") << "\n";
  const ToolRun r = runTool(MATCHFIRE_LEVELS_BINARY, "plot " + (dir / "empty.jsonl").string() +
                                                         " --report " + (dir / "x.svg").string());
  EXPECT_EQ(r.exit, 2);
  EXPECT_EQ(r.err, (dir / "empty.jsonl").string() + ": holds no rating record\n");
  // A refused plot must leave no output file behind.
  EXPECT_FALSE(fs::exists(dir / "x.svg"));
}

// `check` prints file names as its errors do: a control byte in a name reaches no terminal.
TEST(LevelsTool, CheckPrintsNamesEscaped) {
  const fs::path dir =
      fs::path(testing::TempDir()) / ("matchfire_levels_names_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The name holds a real escape byte and a real newline. It reaches the program through
  // build.json, not through the shell's command line.
  const std::string name = "e\x1b[31m\nx.json";
  fs::copy_file(fs::path(MATCHFIRE_SOURCE_DIR) / "levels" / "001.json", dir / name,
                fs::copy_options::overwrite_existing);
  // JSON strings may not hold raw control characters, so the name is spelled with JSON escapes
  // that decode to the same bytes as the copied file's name.
  std::ofstream(dir / "build.json") << "{\"levels\": [\"e\\u001b[31m\\nx.json\"]}";
  fs::copy_file(fs::path(MATCHFIRE_SOURCE_DIR) / "levels" / "table.json", dir / "table.json",
                fs::copy_options::overwrite_existing);
  const ToolRun r = runTool(MATCHFIRE_LEVELS_BINARY, "check " + (dir / "build.json").string());
  // Each control byte prints as a backslash, x and two upper-case hex digits: the escape byte as
  // \x1B, the newline as \x0A. The exit code is not tested here.
  EXPECT_NE(r.out.find("e\\x1B[31m\\x0Ax.json: "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
}

// `stars` writes the thresholds beside the build list from ratings; `check` then wants them
// for every level, within the moves the level gives.
TEST(LevelsTool, StarsAreWrittenFromRatingsAndChecked) {
  const fs::path dir =
      fs::path(testing::TempDir()) / ("matchfire_levels_stars_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string cells;
  // Colours cycle 0 to 2, within colorCount 3, so the goal on colour 1 is valid and the star
  // thresholds are what the later checks turn on.
  for (int i = 0; i < 16; ++i)
    cells += std::string(i ? "," : "") + "[" + std::to_string(i % 3) + ",0]";
  std::ofstream(dir / "build.json") << R"({"levels": ["a.json", "b.json"]})";
  for (const char* name : {"a.json", "b.json"})
    std::ofstream(dir / name) << R"({"rows": 2, "cells": [)" << cells
                              << R"(], "missions": [{"moveCount": 9, "colorCount": 3,
                                   "matchGoals": [{"colorNumber": 1, "goal": 3}]}]})";
  std::ofstream(dir / "table.json") << R"({"levelDatas": [
      {"level": 1, "moveCount": 9, "colorCount": 3, "matchTargets": [{"colorNumber": 1, "goal": 3}]},
      {"level": 2, "moveCount": 9, "colorCount": 3, "matchTargets": [{"colorNumber": 1, "goal": 3}]}]})";
  // Wins of a.json used 2, 3 and 4 moves (and one game was lost); b.json has no rating.
  std::ofstream(dir / "r.jsonl")
      << R"({"level": "a.json", "index": 0, "persona": "random", "seed": 1, "firstGame": 0,)"
      << R"( "games": 4, "wins": 3, "moves": 9, "longSelfBurns": 0, "shuffles": 0,)"
      << R"( "gamesWithSelfBurn": 0, "selfBurns": 0, "selfBurnFrames": 0, "frames": 100,)"
      << R"( "lossProgressSum": 0, "movesUsed": [0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 1],)"
      << R"( "movesLeftOnWins": [0, 0, 0, 0, 0, 1, 1, 1, 0, 0]})"
      << "\n";
  const std::string build = (dir / "build.json").string();
  ToolRun r = runTool(MATCHFIRE_LEVELS_BINARY,
                      "stars " + build + " --ratings " + (dir / "r.jsonl").string());
  // Exit 1, not 2: the level without a rated win is named on stderr, yet the thresholds that could
  // be worked out are still written, as the next check shows.
  EXPECT_EQ(r.exit, 1) << r.err;
  EXPECT_NE(r.err.find("no rating with a win for b.json"), std::string::npos) << r.err;
  std::ifstream written(dir / "stars.json");
  std::stringstream text;
  text << written.rdbuf();
  // Of the winning move counts 2, 3 and 4, the expected values are the lowest for three stars and
  // the middle one for two. The lost game, in the last slot of movesUsed, must not shift them.
  EXPECT_NE(text.str().find(R"("a.json": {"three": 2, "two": 3})"), std::string::npos)
      << text.str();
  // Reads the stars.json just written, which has no entry for b.json.
  r = runTool(MATCHFIRE_LEVELS_BINARY, "check " + build);
  EXPECT_EQ(r.exit, 2);
  EXPECT_NE(r.out.find("levels: no star thresholds for b.json"), std::string::npos) << r.out;
  // Replaces the file with entries for both levels, so the missing-level fault is gone. Only
  // a.json's 12 exceeds its level's 9 moves; the other values fit.
  std::ofstream(dir / "stars.json")
      << R"({"levels": {"a.json": {"three": 2, "two": 12}, "b.json": {"three": 1, "two": 2}}})";
  r = runTool(MATCHFIRE_LEVELS_BINARY, "check " + build);
  EXPECT_EQ(r.exit, 2);
  EXPECT_NE(r.out.find("levels.a.json.two: 12 moves for two stars, the level gives 9"),
            std::string::npos)
      << r.out;
}

}  // namespace
