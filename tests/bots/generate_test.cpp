// The level generator's plan reader and its rules: refused plans name the key path and the
// fault, kept levels come from beside the plan, and a plan's options are what it is made with.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bots/generate.h"

namespace mf::test {
namespace {

namespace fs = std::filesystem;

fs::path scratch(const std::string& what) {
  const fs::path dir =
      fs::path(testing::TempDir()) / ("matchfire_plan_" + what + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::string levelWithCells(int rows) {
  std::string cells;
  for (int i = 0; i < rows * 8; ++i)
    cells += std::string(i ? ", " : "") + "[" + std::to_string(i % 3) + ", " +
             std::to_string(90 * (i % 4)) + "]";
  return R"({"rows": )" + std::to_string(rows) + R"(, "cells": [)" + cells +
         R"(], "missions": [{"moveCount": 9, "colorCount": 3,
             "matchGoals": [{"colorNumber": 1, "goal": 3}]}], "ui": {"hand": true}})";
}

TEST(Plan, RefusedPlansNameWhereAndWhy) {
  const fs::path dir = scratch("refused");
  const struct {
    std::string text;
    std::string error;  // the whole message after "plan.json: "
  } cases[] = {
      {R"({"levels": []})", "levels: the plan names no level"},
      {R"({"levels": [{"name": "a.json"}, {"name": "a.json"}]})",
       "levels[1].name: \"a.json\" is named twice in the plan"},
      {R"({"levels": [{"name": "../x.json"}]})",
       "levels[0].name: a level file name may not hold \"..\""},
      {R"({"levels": [{"name": "/tmp/x.json"}]})",
       "levels[0].name: a level file name may not hold a path separator"},
      {R"({"levels": [{"name": "a\\b.json"}]})",
       "levels[0].name: a level file name may not hold a path separator"},
      {R"({"levels": [{"name": "a\"b.json"}]})",
       "levels[0].name: a level file name may not hold a quote"},
      {R"({"levels": [{"name": "a\nb.json"}]})",
       "levels[0].name: a level file name may not hold a control character"},
      {R"({"levels": [{"name": "build.json"}]})",
       "levels[0].name: \"build.json\" is a file the set writes beside its levels"},
      {R"({"levels": [{"name": "a.json", "rows": 4294967298}]})",
       "levels[0].rows: integer 4294967298 is out of the 32-bit range"},
      {R"({"levels": [{"name": "a.json", "rows": 1}]})",
       "levels[0].rows: whole number 1 is not from 2 to 64"},
      {R"({"levels": [{"name": "a.json", "goals": [4294967297]}]})",
       "levels[0].goals[0]: integer 4294967297 is out of the 32-bit range"},
      {R"({"levels": [{"name": "a.json", "colours": 2, "goals": [3, 3, 3]}]})",
       "levels[0].goals: more goals than colours"},
      {R"({"levels": [{"name": "a.json", "target": 1.5}]})",
       "levels[0].target: a share from 0 to 1 is needed"},
      {R"({"levels": [{"name": "a.json", "otoControl": 0}]})",
       "levels[0].otoControl: expected a boolean, got an integer"},
      {R"({"levels": [{"name": "a.json", "moves": 3}]})", "levels[0].moves: unknown key"},
      {R"({"options": {"seed": 4294967296}, "levels": [{"name": "a.json"}]})",
       "options.seed: a whole number from 1 to 4294967295 is needed"},
      {R"({"options": {"persona": "wizard"}, "levels": [{"name": "a.json"}]})",
       "options.persona: a persona's name is needed"},
      {R"({"options": {"games": 0}, "levels": [{"name": "a.json"}]})",
       "options.games: whole number 0 is not from 1 to 1000000"},
      {R"({"levels": [{"name": "a.json"}, {"name": "b.js)",
       "invalid JSON: parse error at line 1, column 47: syntax error while parsing value - "
       "invalid string: missing closing quote; last read: '\"b.js'"},
      {std::string(40, '[') + std::string(40, ']'), "nesting deeper than 32 levels"},
  };
  for (const auto& c : cases) {
    std::ofstream(dir / "plan.json", std::ios::trunc) << c.text;
    Expected<bots::Plan> p = bots::loadPlan((dir / "plan.json").string());
    ASSERT_FALSE(p.ok()) << c.text;
    EXPECT_EQ(p.error().toString(), printableText((dir / "plan.json").string() + ": " + c.error))
        << c.text;
  }
}

// A kept level nested deeper than any reader allows is refused before it is parsed (it used
// to overflow the stack), and a kept level is read from the plan's folder, not from --out.
TEST(Plan, KeptLevelsComeFromBesideThePlanAndAreChecked) {
  const fs::path dir = scratch("kept");
  std::ofstream(dir / "plan.json") << R"({"options": {"persona": "greedy", "seed": 7, "games": 50},
             "levels": [{"name": "k.json", "keep": true, "target": 0.9, "otoControl": false}]})";
  std::ofstream(dir / "k.json") << std::string(100000, '[') << std::string(100000, ']');
  Expected<bots::Plan> deep = bots::loadPlan((dir / "plan.json").string());
  ASSERT_FALSE(deep.ok());
  EXPECT_EQ(deep.error().toString(),
            printableText((dir / "k.json").string() + ": nesting deeper than 32 levels"));

  std::ofstream(dir / "k.json", std::ios::trunc) << levelWithCells(2);
  Expected<bots::Plan> p = bots::loadPlan((dir / "plan.json").string());
  ASSERT_TRUE(p.ok()) << p.error().toString();
  const bots::LevelRecipe& r = p.value().levels.at(0).recipe;
  ASSERT_TRUE(r.keep.has_value());
  // The kept file's own key order stays, so the written level reads like the original.
  EXPECT_EQ(r.keep->begin().key(), "rows");
  EXPECT_EQ(r.otoControl, false);
  Expected<bots::GenerateOptions> o =
      bots::planOptions(p.value(), bots::GenerateOptions{}, "plan.json");
  ASSERT_TRUE(o.ok());
  EXPECT_EQ(o.value().persona, bots::Persona::Greedy);
  EXPECT_EQ(o.value().seed, 7u);
  EXPECT_EQ(o.value().games, 50);
  EXPECT_EQ(o.value().probeGames, 200);  // not in the plan: the default

  std::ofstream(dir / "k.json", std::ios::trunc) << R"({"rows": 2})";
  Expected<bots::Plan> broken = bots::loadPlan((dir / "plan.json").string());
  ASSERT_FALSE(broken.ok());
  EXPECT_EQ(broken.error().file, (dir / "k.json").string());
}

TEST(Plan, GeneratingASetWritesNothingOutsideItsFolder) {
  const fs::path dir = scratch("outside");
  bots::Plan plan;
  plan.levels.push_back({"../escaped.json", {}});
  std::string said;
  EXPECT_FALSE(bots::generateSet(plan, bots::GenerateOptions{}, (dir / "out").string(),
                                 [&](const std::string& s) { said += s; }));
  EXPECT_FALSE(fs::exists(dir / "escaped.json"));
  EXPECT_NE(said.find("may not hold \"..\""), std::string::npos) << said;
}

}  // namespace
}  // namespace mf::test

namespace mf::test {
namespace {

// Goals avoid the colour the refill never brings back (cell 0's); when every colour needs a
// goal, that colour takes the smallest, capped at its matches on the starting board.
TEST(Generate, GoalsKnowTheStarvedColour) {
  bots::GenerateOptions opt;
  opt.probeGames = 4;
  opt.games = 4;
  opt.candidates = 1;
  opt.maxMoves = 8;
  opt.workers = 1;
  for (const std::vector<int>& goals : {std::vector<int>{6}, std::vector<int>{9, 60, 7}}) {
    bots::LevelRecipe recipe;
    recipe.colours = 3;
    recipe.goals = goals;
    recipe.otoControl = false;
    std::optional<bots::Generated> g = bots::generateLevel(recipe, opt, "g.json", 0);
    ASSERT_TRUE(g.has_value());
    EXPECT_FALSE(g->level.otoControl);
    const int starved = g->level.cells.front().colorNumber;
    int stock = 0;
    for (const LevelCell& c : g->level.cells) stock += c.colorNumber == starved ? 1 : 0;
    const std::vector<LevelGoal>& written = g->level.missions.front().matchGoals;
    ASSERT_EQ(written.size(), goals.size());
    for (const LevelGoal& goal : written) {
      if (goals.size() == 1) {
        EXPECT_NE(goal.colorNumber, starved);
      }
      if (goal.colorNumber == starved) {
        EXPECT_EQ(goal.goal, std::min(7, stock));
      } else {
        EXPECT_NE(goal.goal, 7);
      }
    }
  }
}

}  // namespace
}  // namespace mf::test

namespace mf::test {
namespace {

// The shipped plan is what the shipped set was made from: it loads, names the build list's
// levels in order, and records the persona the targets are written for.
TEST(Plan, TheShippedPlanNamesTheShippedLevels) {
  const std::string dir = std::string(MATCHFIRE_SOURCE_DIR) + "/levels";
  Expected<bots::Plan> plan = bots::loadPlan(dir + "/plan.json");
  ASSERT_TRUE(plan.ok()) << plan.error().toString();
  Expected<BuildList> build = loadBuildList(dir + "/build.json");
  ASSERT_TRUE(build.ok()) << build.error().toString();
  ASSERT_EQ(plan.value().levels.size(), build.value().levels.size());
  for (std::size_t i = 0; i < build.value().levels.size(); ++i)
    EXPECT_EQ(plan.value().levels[i].name, build.value().levels[i]);
  Expected<bots::GenerateOptions> opt =
      bots::planOptions(plan.value(), bots::GenerateOptions{}, "plan.json");
  ASSERT_TRUE(opt.ok());
  Expected<bots::Targets> targets = bots::loadTargets(dir + "/targets.json");
  ASSERT_TRUE(targets.ok()) << targets.error().toString();
  EXPECT_EQ(targets.value().persona, opt.value().persona);
  EXPECT_EQ(targets.value().persona, bots::Persona::Casual);
}

}  // namespace
}  // namespace mf::test
