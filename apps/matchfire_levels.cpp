// matchfire-levels: the level designer's tool. `check` (the default) checks a build list, every
// level it names and the level table beside it.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "board/level_data.h"
#include "board/level_file.h"
#include "cli/cli.h"

namespace {

std::filesystem::path defaultBuildList() {
#ifdef MATCHFIRE_SOURCE_DIR
  const std::filesystem::path shipped = std::filesystem::path(MATCHFIRE_SOURCE_DIR) / "levels";
  std::error_code ec;
  if (std::filesystem::is_regular_file(shipped / "build.json", ec)) return shipped / "build.json";
#endif
  return std::filesystem::path("levels") / "build.json";
}

std::string goalsText(const mf::LevelMission& m) {
  if (m.matchGoals.empty()) return "no goals";
  std::string s = "goals";
  for (const mf::LevelGoal& g : m.matchGoals)
    s += " " + std::to_string(g.colorNumber) + "x" + std::to_string(g.goal);
  return s;
}

// The table row of a level must say what the level's first mission says, since the remote
// override writes the row into that mission.
std::vector<std::string> rowFaults(const mf::LevelData& row, const mf::LevelMission& m) {
  std::vector<std::string> faults;
  if (row.moveCount != m.moveCount)
    faults.push_back("moveCount " + std::to_string(row.moveCount) + " differs from the mission's " +
                     std::to_string(m.moveCount));
  if (row.colorCount != m.colorCount)
    faults.push_back("colorCount " + std::to_string(row.colorCount) +
                     " differs from the mission's " + std::to_string(m.colorCount));
  bool same = row.matchTargets.size() == m.matchGoals.size();
  for (std::size_t i = 0; same && i < row.matchTargets.size(); ++i)
    same = row.matchTargets[i].colorNumber == m.matchGoals[i].colorNumber &&
           row.matchTargets[i].goal == m.matchGoals[i].goal;
  if (!same) faults.push_back("matchTargets differ from the mission's goals");
  return faults;
}

// Checks a build list, every level it names and the table beside it; prints one line per level
// or fault. Exit 0 when all is well, 2 otherwise.
int checkBuild(const std::filesystem::path& buildPath) {
  mf::Expected<std::vector<std::string>> names = mf::loadBuildNames(buildPath);
  if (!names) {
    std::printf("%s\n", names.error().toString().c_str());
    return 2;
  }
  // Every level is loaded, so that one run reports the faults of all of them.
  mf::BuildList b;
  b.dir = buildPath.parent_path();
  int errors = 0;
  for (const std::string& name : names.value()) {
    mf::Expected<mf::LevelFile> level = mf::loadLevelFile(b.dir / name);
    if (!level) {
      std::printf("%s\n", level.error().toString().c_str());
      ++errors;
      continue;
    }
    level.value().name = name;
    b.levels.push_back(name);
    b.files.push_back(std::move(level.value()));
  }
  if (errors > 0) return 2;

  const std::filesystem::path tablePath = b.dir / "table.json";
  mf::Expected<mf::LevelDataSO> table = mf::loadLevelTable(tablePath);
  if (!table) {
    std::printf("%s\n", table.error().toString().c_str());
    ++errors;
  } else if (table.value().levelDatas.size() != b.files.size()) {
    std::printf("%s: levelDatas: %zu rows for %zu levels\n", tablePath.string().c_str(),
                table.value().levelDatas.size(), b.files.size());
    ++errors;
  }

  for (std::size_t i = 0; i < b.files.size(); ++i) {
    const mf::LevelFile& level = b.files[i];
    const mf::LevelMission& played = level.missions[level.levelNumber];
    bool ok = true;
    if (table && i < table.value().levelDatas.size()) {
      for (const std::string& f : rowFaults(table.value().levelDatas[i], level.missions.front())) {
        std::printf("%s: levelDatas[%zu]: %s (%s)\n", tablePath.string().c_str(), i, f.c_str(),
                    level.name.c_str());
        ++errors;
        ok = false;
      }
    }
    // New matches only ever take colours below colorCount: a goal of any other colour could
    // not be counted down once the starting matches of that colour are gone.
    for (std::size_t mi = 0; mi < level.missions.size(); ++mi) {
      const mf::LevelMission& m = level.missions[mi];
      for (std::size_t gi = 0; gi < m.matchGoals.size(); ++gi) {
        const int c = m.matchGoals[gi].colorNumber;
        if (c < m.colorCount) continue;
        std::printf(
            "%s: missions[%zu].matchGoals[%zu].colorNumber: colour %d is not among the "
            "level's %d colours (0 to %d)\n",
            level.name.c_str(), mi, gi, c, m.colorCount, m.colorCount - 1);
        ++errors;
        ok = false;
      }
    }
    // New matches take colour numbers below colorCount, so the board should show exactly those.
    std::set<int> colours;
    for (const mf::LevelCell& c : level.cells) colours.insert(c.colorNumber);
    if (static_cast<int>(colours.size()) != played.colorCount ||
        *colours.rbegin() >= played.colorCount)
      std::printf("%s: warning: the board shows %zu colours, the mission plays %d\n",
                  level.name.c_str(), colours.size(), played.colorCount);
    if (ok)
      std::printf("%s: ok, %d rows, %d colours, %d moves, %s\n", level.name.c_str(), level.rows,
                  played.colorCount, played.moveCount, goalsText(played).c_str());
  }
  return errors == 0 ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Checks the level files of a build.", "matchfire-levels"};
  std::string build;
  app.add_option("build", build, "build list (default: the shipped levels/build.json)")
      ->type_name("BUILD.json");
  CLI::App* check = app.add_subcommand(
      "check", "check a build list, every level it names and the level table (the default)");
  std::string checkedBuild;
  check->add_option("build", checkedBuild, "build list (default: the shipped levels/build.json)")
      ->type_name("BUILD.json");
  app.require_subcommand(0, 1);
  if (std::optional<int> rc = cli::parse(app, argc, argv, std::cout, std::cerr)) return *rc;

  if (check->parsed() && !build.empty()) {
    std::cerr << "matchfire-levels: give the build list after \"check\", not before\n";
    return cli::kExitUsage;
  }
  const std::string& named = check->parsed() ? checkedBuild : build;
  return checkBuild(named.empty() ? defaultBuildList() : std::filesystem::path(named));
}
