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

struct ToolRun {
  int exit = -1;
  std::string out, err;
};

// Runs `binary args` through the shell, capturing both streams.
ToolRun runTool(const std::string& binary, const std::string& args) {
  // Tests run side by side: each gets its own files.
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  const fs::path dir =
      fs::path(testing::TempDir()) /
      ("matchfire_tool_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path out = dir / "out.txt", err = dir / "err.txt";
  const std::string cmd = binary + " " + args + " > " + out.string() + " 2> " + err.string();
  const int status = std::system(cmd.c_str());
  ToolRun r;
  r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream o(out), e(err);
  std::stringstream so, se;
  so << o.rdbuf();
  se << e.rdbuf();
  r.out = so.str();
  r.err = se.str();
  return r;
}

TEST(CliNumbers, WholeDecimalsInRangeOnly) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  const struct {
    const char* text;
    std::int64_t lo, hi;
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
  const struct {
    std::string args;
    std::string fault;  // a part of the one line on stderr
  } cases[] = {
      {"--frobnicate", "--frobnicate: unknown option"},
      {"a.json b.json", "unexpected argument \"b.json\""},
      {"x.json check y.json", "after \"check\""},
      {"generate --target nan", "--target: \"nan\" is not a number from 0 to 1"},
      {"generate --band inf", "--band: \"inf\" is not a number from 0 to 1"},
      {"generate --name ../x.json --out /nonexistent", "a level file name may not hold \"..\""},
      {"generate --oto-control maybe", "--oto-control: \"maybe\" is not on or off"},
  };
  for (const auto& c : cases) {
    const ToolRun r = runTool(MATCHFIRE_LEVELS_BINARY, c.args);
    EXPECT_EQ(r.exit, 2) << c.args;
    EXPECT_NE(r.err.find(c.fault), std::string::npos) << c.args << ": " << r.err;
    EXPECT_EQ(r.err.find("matchfire-levels: "), 0u) << r.err;
    EXPECT_EQ(r.err.find("matchfire-levels: matchfire-levels"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << ": " << r.err;
  }
  const ToolRun help = runTool(MATCHFIRE_LEVELS_BINARY, "--help");
  EXPECT_EQ(help.exit, 0);
  EXPECT_NE(help.out.find("check"), std::string::npos);
}

// A goal whose colour no new match can take is refused, in the default run and in `check`;
// the shipped build passes both ways.
TEST(LevelsTool, RefusesAGoalColourOutsideTheLevelsColours) {
  const fs::path dir =
      fs::path(testing::TempDir()) / ("matchfire_levels_goal_colour_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string cells;
  for (int i = 0; i < 16; ++i)
    cells += std::string(i ? "," : "") + "[" + std::to_string(i % 5) + ",0]";
  std::ofstream(dir / "build.json") << R"({"levels": ["a.json"]})";
  std::ofstream(dir / "a.json") << R"({"rows": 2, "cells": [)" << cells
                                << R"(], "missions": [{"moveCount": 9, "colorCount": 3,
                                   "matchGoals": [{"colorNumber": 4, "goal": 3}]}]})";
  std::ofstream(dir / "table.json")
      << R"({"levelDatas": [{"level": 1, "moveCount": 9, "colorCount": 3,
             "matchTargets": [{"colorNumber": 4, "goal": 3}]}]})";
  for (const std::string& args :
       {(dir / "build.json").string(), "check " + (dir / "build.json").string()}) {
    const ToolRun r = runTool(MATCHFIRE_LEVELS_BINARY, args);
    EXPECT_EQ(r.exit, 2) << args;
    EXPECT_NE(r.out.find("a.json: missions[0].matchGoals[0].colorNumber: colour 4 is not among "
                         "the level's 3 colours (0 to 2)"),
              std::string::npos)
        << r.out;
  }
  const std::string shipped = std::string(MATCHFIRE_SOURCE_DIR) + "/levels/build.json";
  EXPECT_EQ(runTool(MATCHFIRE_LEVELS_BINARY, shipped).exit, 0);
  EXPECT_EQ(runTool(MATCHFIRE_LEVELS_BINARY, "check " + shipped).exit, 0);
  EXPECT_EQ(runTool(MATCHFIRE_LEVELS_BINARY, "").exit, 0);
}

}  // namespace
