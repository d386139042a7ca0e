// matchfire-levels: checks a build list, every level it names and the level table beside it.
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "board/level_data.h"
#include "board/level_file.h"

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

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 ||
      (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help"))) {
    std::fprintf(stderr, "usage: matchfire-levels [BUILD.json]\n");
    return argc > 2 ? 2 : 0;
  }
  const std::filesystem::path buildPath = argc == 2 ? argv[1] : defaultBuildList();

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
