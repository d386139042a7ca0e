// Validated loading of level files and build lists: every fault names the file, the key path
// and what is wrong, and nothing here throws.
#include "board/level_file.h"

#include <cmath>
#include <set>
#include <system_error>

#include "board/json_read.h"
#include "board/palette.h"
#include "engine/services/json_text.h"

namespace mf {

using nlohmann::json;
using namespace jsonread;

namespace {

// Checks level files and build lists against the board's rules and turns them into the structures
// the game is built from. A single level goes from readFile through parse to parseLevel, where
// readLevel fills the fields in an order that lets later checks use earlier values: rows before
// cells, goal widgets before missions, missions before the chosen mission. loadBuildList first has
// loadBuildNames check the list's entries, then loads each level and attaches its star thresholds.
// The small fault functions at the top are shared by the level reader and checkMissionRow, so a
// table row meets the same limits as a mission in a level file.
const char* const kKnownExtras[] = {"SafeAreaScript", "BannerUI", "C_CoinExplotion", "AdManager"};

// Colour numbers select entries in per-colour lists such as the controller's matList, so the
// highest valid one is kPaletteSize - 1.
Check colourInPalette(int c, const std::string& path) {
  if (c < 0 || c >= kPaletteSize)
    return Fault{path, "colour " + std::to_string(c) + " is outside the palette (0 to " +
                           std::to_string(kPaletteSize - 1) + ")"};
  return std::nullopt;
}

// Zero moves is accepted; only negative counts are refused.
Check moveCountFault(int moveCount, const std::string& path) {
  if (moveCount < 0) return Fault{path, "must not be negative"};
  return std::nullopt;
}

// This is a count and not an index, so it runs from 1 up to and including kPaletteSize, unlike a
// colour number.
Check colorCountFault(int colorCount, const std::string& path) {
  if (colorCount < 1 || colorCount > kPaletteSize)
    return Fault{path, std::to_string(colorCount) + " is outside 1 to the palette size " +
                           std::to_string(kPaletteSize)};
  return std::nullopt;
}

// A goal counts burnt matches down to zero: a goal of zero or less is met before play.
Check goalFault(int goal, const std::string& path) {
  if (goal < 1) return Fault{path, "goal " + std::to_string(goal) + " is below 1"};
  return std::nullopt;
}

// As many goals as widgets is still fine. With no widgets, only an empty goal list passes.
Check goalCountFault(std::size_t goals, int goalWidgets, const std::string& path) {
  if (goals > static_cast<std::size_t>(goalWidgets))
    return Fault{path, std::to_string(goals) + " goals are more than the " +
                           std::to_string(goalWidgets) + " goal widgets"};
  return std::nullopt;
}

Check readCell(const json& j, const std::string& path, LevelCell& cell) {
  // The array test must come before the size and the indexing below, which are meaningful only for
  // a pair.
  if (!j.is_array() || j.size() != 2) return Fault{path, "expected a [colour, angle] pair"};
  if (auto f = readInt(j[0], item(path, 0), cell.colorNumber)) return f;
  if (auto f = colourInPalette(cell.colorNumber, item(path, 0))) return f;
  if (auto f = readInt(j[1], item(path, 1), cell.angle)) return f;
  // The two angle tests give different messages: 45 stops here, while 360 and -90 are multiples of
  // 90 and stop at the range test that follows.
  if (cell.angle % 90 != 0)
    return Fault{item(path, 1), "angle " + std::to_string(cell.angle) + " is not a multiple of 90"};
  if (cell.angle < 0 || cell.angle > 270)
    return Fault{item(path, 1),
                 "angle " + std::to_string(cell.angle) + " is not one of 0, 90, 180, 270"};
  return std::nullopt;
}

Check readGoal(const json& j, const std::string& path, LevelGoal& g) {
  if (auto f = expectKeys(j, path, {"colorNumber", "goal"})) return f;
  // Presence is tested before the reads, because indexing a const JSON object with a missing key
  // is undefined in the library.
  for (const char* key : {"colorNumber", "goal"})
    if (!j.contains(key)) return Fault{child(path, key), "missing key"};
  if (auto f = readInt(j["colorNumber"], child(path, "colorNumber"), g.colorNumber)) return f;
  if (auto f = colourInPalette(g.colorNumber, child(path, "colorNumber"))) return f;
  if (auto f = readInt(j["goal"], child(path, "goal"), g.goal)) return f;
  return goalFault(g.goal, child(path, "goal"));
}

// Goals are appended to m, so the caller must pass a fresh mission. How many goals fit is not
// tested here, since that depends on the level's goal widgets; readLevel does it after this
// returns.
Check readMission(const json& j, const std::string& path, LevelMission& m) {
  if (auto f = expectKeys(j, path, {"moveCount", "colorCount", "donat", "matchGoals"})) return f;
  for (const char* key : {"moveCount", "colorCount"})
    if (!j.contains(key)) return Fault{child(path, key), "missing key"};
  if (auto f = readInt(j["moveCount"], child(path, "moveCount"), m.moveCount)) return f;
  if (auto f = moveCountFault(m.moveCount, child(path, "moveCount"))) return f;
  if (auto f = readInt(j["colorCount"], child(path, "colorCount"), m.colorCount)) return f;
  if (auto f = colorCountFault(m.colorCount, child(path, "colorCount"))) return f;
  // An absent donat key, like an absent goal list, leaves the mission's default in place.
  if (j.contains("donat"))
    if (auto f = readBool(j["donat"], child(path, "donat"), m.donat)) return f;
  if (j.contains("matchGoals")) {
    const std::string p = child(path, "matchGoals");
    const json& a = j["matchGoals"];
    if (auto f = expectArray(a, p)) return f;
    for (std::size_t i = 0; i < a.size(); ++i) {
      LevelGoal g;
      if (auto f = readGoal(a[i], item(p, i), g)) return f;
      m.matchGoals.push_back(g);
    }
  }
  return std::nullopt;
}

// Each key is optional and writes straight into the level, so an absent one keeps the default of
// LevelFile.
Check readUi(const json& j, LevelFile& level) {
  if (auto f = expectKeys(j, "ui", {"isSettingsEnabled", "returnLevel", "hand"})) return f;
  if (j.contains("isSettingsEnabled"))
    if (auto f = readBool(j["isSettingsEnabled"], "ui.isSettingsEnabled", level.isSettingsEnabled))
      return f;
  if (j.contains("returnLevel")) {
    if (auto f = readInt(j["returnLevel"], "ui.returnLevel", level.returnLevel)) return f;
    if (level.returnLevel < 0) return Fault{"ui.returnLevel", "must not be negative"};
  }
  if (j.contains("hand"))
    if (auto f = readBool(j["hand"], "ui.hand", level.hand)) return f;
  return std::nullopt;
}

// Needs the board's cell count, so it can run only after the rows have been read and checked.
Check readTutorial(const json& j, int cellCount, LevelTutorial& t) {
  if (auto f = expectKeys(j, "tutorial", {"tutorialNumber", "steps"})) return f;
  if (j.contains("tutorialNumber"))
    if (auto f = readInt(j["tutorialNumber"], "tutorial.tutorialNumber", t.tutorialNumber))
      return f;
  if (j.contains("steps")) {
    const json& a = j["steps"];
    if (auto f = expectArray(a, "tutorial.steps")) return f;
    for (std::size_t i = 0; i < a.size(); ++i) {
      const std::string p = item("tutorial.steps", i);
      if (auto f = expectKeys(a[i], p, {"gridNumberList"})) return f;
      LevelTutorialStep step;
      // A step without a cell list is kept as an empty step and still counts towards the number of
      // steps.
      if (a[i].contains("gridNumberList")) {
        const std::string lp = child(p, "gridNumberList");
        const json& cells = a[i]["gridNumberList"];
        if (auto f = expectArray(cells, lp)) return f;
        for (std::size_t k = 0; k < cells.size(); ++k) {
          int g = 0;
          if (auto f = readInt(cells[k], item(lp, k), g)) return f;
          // Cells are numbered from 0, so the last valid number is cellCount - 1.
          if (g < 0 || g >= cellCount)
            return Fault{item(lp, k), "cell " + std::to_string(g) + " is outside the board (0 to " +
                                          std::to_string(cellCount - 1) + ")"};
          step.gridNumberList.push_back(g);
        }
      }
      t.steps.push_back(std::move(step));
    }
  }
  // Tested after the steps are read, because the bound is their number. A tutorial with no steps
  // is refused whatever its number, since no index fits an empty list; with three steps, 0 to 2
  // pass.
  if (t.tutorialNumber < 0 || t.tutorialNumber >= static_cast<int>(t.steps.size()))
    return Fault{"tutorial.tutorialNumber", "step " + std::to_string(t.tutorialNumber) +
                                                " is outside the " +
                                                std::to_string(t.steps.size()) + " steps"};
  return std::nullopt;
}

Check readLevel(const json& j, LevelFile& level) {
  // Unknown keys are refused before anything is read, so a misspelt optional key is reported and
  // does not silently leave a default in force.
  if (auto f = expectKeys(j, "",
                          {"rows", "cells", "missions", "levelNumber", "rotationList", "otoControl",
                           "waiting", "goalWidgets", "ui", "tutorial", "extras"}))
    return f;
  for (const char* key : {"rows", "cells", "missions"})
    if (!j.contains(key)) return Fault{key, "missing key"};

  if (auto f = readInt(j["rows"], "rows", level.rows)) return f;
  // Bounding the rows first also keeps the product below small, so the cell count cannot overflow.
  if (level.rows < 2 || level.rows > kMaxBoardRows)
    return Fault{"rows",
                 std::to_string(level.rows) + " is outside 2 to " + std::to_string(kMaxBoardRows)};
  const int cellCount = level.rows * kBoardColumns;

  const json& cells = j["cells"];
  if (auto f = expectArray(cells, "cells")) return f;
  // The list must match the board exactly: a cell's position in it is its number, and a short or
  // long list would leave cells without an entry or entries without a cell.
  if (cells.size() != static_cast<std::size_t>(cellCount))
    return Fault{"cells", "holds " + std::to_string(cells.size()) + " entries, expected rows x " +
                              std::to_string(kBoardColumns) + " = " + std::to_string(cellCount)};
  // The cells are created at full size first, so that readCell can fill each one in place.
  level.cells.resize(cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i)
    if (auto f = readCell(cells[i], item("cells", i), level.cells[i])) return f;

  // goalWidgets bounds the missions' goals, so it is read first.
  if (j.contains("goalWidgets")) {
    // Zero is allowed, but then no mission of this level may list a goal.
    if (auto f = readInt(j["goalWidgets"], "goalWidgets", level.goalWidgets)) return f;
    if (level.goalWidgets < 0 || level.goalWidgets > kMaxGoalWidgets)
      return Fault{"goalWidgets", std::to_string(level.goalWidgets) + " is outside 0 to " +
                                      std::to_string(kMaxGoalWidgets)};
  }

  const json& missions = j["missions"];
  if (auto f = expectArray(missions, "missions")) return f;
  // At least one mission is needed because levelNumber must point at one.
  if (missions.empty()) return Fault{"missions", "needs at least one mission"};
  for (std::size_t i = 0; i < missions.size(); ++i) {
    LevelMission m;
    if (auto f = readMission(missions[i], item("missions", i), m)) return f;
    // Checked here and not in readMission because only the level knows its widget count; the path
    // still names the mission's own goal list.
    if (auto f = goalCountFault(m.matchGoals.size(), level.goalWidgets,
                                child(item("missions", i), "matchGoals")))
      return f;
    level.missions.push_back(std::move(m));
  }

  if (j.contains("levelNumber")) {
    if (auto f = readInt(j["levelNumber"], "levelNumber", level.levelNumber)) return f;
    // The bound is the number of missions just read, so this block has to stay after them. With
    // two missions, 0 and 1 pass and 2 is refused.
    if (level.levelNumber < 0 || level.levelNumber >= static_cast<int>(level.missions.size()))
      return Fault{"levelNumber", "mission " + std::to_string(level.levelNumber) +
                                      " is outside the " + std::to_string(level.missions.size()) +
                                      " missions"};
  }

  if (j.contains("rotationList")) {
    const json& a = j["rotationList"];
    if (auto f = expectArray(a, "rotationList")) return f;
    if (a.size() < 4)
      return Fault{"rotationList",
                   "holds " + std::to_string(a.size()) + " entries, needs at least four"};
    // The angles are collected aside and replace the level's default list only when all of them
    // are valid.
    std::vector<float> angles(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (auto f = readFloat(a[i], item("rotationList", i), angles[i])) return f;
      // The remainder is exact for floats, and a negative multiple gives -0, which equals 0. So
      // -90 and 450 pass here, although a cell's own angle is held to 0 through 270.
      if (std::fmod(angles[i], 90.0f) != 0.0f)
        return Fault{item("rotationList", i), "angle is not a multiple of 90"};
    }
    level.rotationList = std::move(angles);
  }

  if (j.contains("otoControl"))
    if (auto f = readBool(j["otoControl"], "otoControl", level.otoControl)) return f;
  if (j.contains("waiting"))
    if (auto f = readBool(j["waiting"], "waiting", level.waiting)) return f;
  if (j.contains("ui"))
    if (auto f = readUi(j["ui"], level)) return f;
  if (j.contains("tutorial")) {
    // Read into a local value, so level.tutorial is set only when the file has the key and its
    // contents are valid.
    LevelTutorial t;
    if (auto f = readTutorial(j["tutorial"], cellCount, t)) return f;
    level.tutorial = std::move(t);
  }

  if (j.contains("extras")) {
    const json& a = j["extras"];
    if (auto f = expectArray(a, "extras")) return f;
    std::vector<std::string> extras;
    // Remembers the names met so far to detect repeats, while the extras vector keeps the order of
    // the file.
    std::set<std::string> seen;
    for (std::size_t i = 0; i < a.size(); ++i) {
      const std::string p = item("extras", i);
      if (!a[i].is_string()) return Fault{p, "expected a component name"};
      const std::string name = a[i].get<std::string>();
      bool known = false;
      // Comparing a std::string with a C string compares the characters, not the pointers.
      for (const char* k : kKnownExtras) known = known || name == k;
      if (!known)
        return Fault{p, "unknown component \"" + name +
                            "\" (known: SafeAreaScript, BannerUI, C_CoinExplotion, AdManager)"};
      // insert reports false in second when the name was already there, so one call both tests and
      // records it.
      if (!seen.insert(name).second) return Fault{p, "component \"" + name + "\" listed twice"};
      extras.push_back(name);
    }
    level.extras = std::move(extras);
  }
  return std::nullopt;
}

}  // namespace

// The file name serves both as the level's name and as the file named in a fault. The level is
// built locally, so a fault returns the error alone and no half-filled level.
Expected<LevelFile> parseLevel(const json& j, const std::string& fileName) {
  try {
    LevelFile level;
    level.name = fileName;
    if (auto f = readLevel(j, level)) return LoadError{fileName, f->keyPath, f->message};
    return level;
  } catch (const std::exception& e) {
    // The readers test every type before they read; this only guards against running out of
    // memory on a huge document.
    return LoadError{fileName, "", std::string("cannot read level: ") + e.what()};
  }
}

Expected<LevelFile> loadLevelFile(const std::filesystem::path& file) {
  Expected<std::string> text = jsonread::readFile(file);
  if (!text) return text.error();
  Fault fault;
  std::optional<json> j = jsonread::parse(text.value(), fault);
  if (!j) return LoadError{file.string(), fault.keyPath, fault.message};
  // The full path is passed so that a fault names the exact file. On success the name is then cut
  // to the last part: levels/a.json becomes a.json.
  Expected<LevelFile> level = parseLevel(*j, file.string());
  if (level) level.value().name = file.filename().string();
  return level;
}

// Checks the entries without opening the level files: each must be a name inside the folder that
// leads to an existing regular file. The names come back in list order and as written, relative to
// the folder of the list.
Expected<std::vector<std::string>> loadBuildNames(const std::filesystem::path& buildJson) {
  const std::string name = buildJson.string();
  Expected<std::string> text = jsonread::readFile(buildJson);
  if (!text) return text.error();
  Fault fault;
  std::optional<json> j = jsonread::parse(text.value(), fault);
  if (!j) return LoadError{name, fault.keyPath, fault.message};
  if (auto f = expectKeys(*j, "", {"levels"})) return LoadError{name, f->keyPath, f->message};
  if (!j->contains("levels")) return LoadError{name, "levels", "missing key"};
  const json& a = (*j)["levels"];
  if (auto f = expectArray(a, "levels")) return LoadError{name, f->keyPath, f->message};
  if (a.empty()) return LoadError{name, "levels", "names no level"};
  // The count is limited before the loop, which asks the file system about each entry.
  if (a.size() > static_cast<std::size_t>(kMaxBuildLevels))
    return LoadError{name, "levels",
                     "names more than " + std::to_string(kMaxBuildLevels) + " levels"};
  const std::filesystem::path dir = buildJson.parent_path();
  std::vector<std::string> names;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const std::string p = item("levels", i);
    if (!a[i].is_string() || a[i].get<std::string>().empty())
      return LoadError{name, p, "expected a level file name"};
    const std::string level = a[i].get<std::string>();
    // Entries name files inside the list's own folder (subfolders allowed), never beside it.
    const std::filesystem::path rel(level);
    // The root tests add to is_absolute because on Windows a path such as C:a.json has a drive but
    // is not absolute, and joining it to dir could leave the folder.
    bool inside = !rel.is_absolute() && !rel.has_root_name() && !rel.has_root_directory();
    // Iterating a path yields its components, so only a part that is exactly two dots is refused:
    // a/../b.json fails, while ..b.json is an ordinary name.
    for (const std::filesystem::path& part : rel) inside = inside && part != "..";
    if (!inside)
      return LoadError{name, p,
                       "\"" + eng::shortQuote(level) +
                           "\" is outside the build list's folder (name a file inside it)"};
    names.push_back(level);
    const std::filesystem::path file = dir / rel;
    std::error_code ec;
    const std::filesystem::file_type type = std::filesystem::status(file, ec).type();
    // The missing file is tested before ec, which status may set in that case too, so that it gets
    // its own message.
    if (type == std::filesystem::file_type::not_found)
      return LoadError{name, p, "names a missing file " + file.string()};
    if (ec) return LoadError{name, p, "cannot read " + file.string() + ": " + ec.message()};
    if (type != std::filesystem::file_type::regular)
      return LoadError{
          name, p,
          "names " + file.string() + ", which is " + fileKind(type) + ", not a level file"};
  }
  return names;
}

// Stops at the first level that fails to load, so a returned list is complete. levels and files
// grow together, and the same index in both means the same level.
Expected<BuildList> loadBuildList(const std::filesystem::path& buildJson) {
  Expected<std::vector<std::string>> names = loadBuildNames(buildJson);
  if (!names) return names.error();
  BuildList build;
  build.dir = buildJson.parent_path();
  for (const std::string& level : names.value()) {
    Expected<LevelFile> loaded = loadLevelFile(build.dir / level);
    if (!loaded) return loaded.error();
    // Replaces the bare file name set by loadLevelFile with the entry as listed. Without this,
    // sub/a.json would be called a.json, and the star lookup below, which goes by this name, would
    // not match the list's entries.
    loaded.value().name = level;
    build.levels.push_back(level);
    build.files.push_back(std::move(loaded.value()));
  }
  // The star thresholds beside the levels, when the build ships them.
  const std::filesystem::path starsPath = build.dir / kStarsFileName;
  std::error_code ec;
  // The overload with ec does not throw. When there is no such file the test is false and the
  // levels keep their default stars, but a file that is present and faulty fails the whole build.
  if (std::filesystem::is_regular_file(starsPath, ec)) {
    Expected<StarsFile> stars = loadStars(starsPath, build.levels);
    if (!stars) return stars.error();
    // A level without an entry in the stars file is left as it is.
    for (LevelFile& f : build.files)
      if (auto it = stars.value().levels.find(f.name); it != stars.value().levels.end())
        f.stars = it->second;
  }
  return build;
}

// Applies the level file's limits to a row of the level table and returns the first fault, or
// nothing when the row fits. The caller gives the path, so the fault names the row's place in its
// own document.
std::optional<jsonread::Fault> checkMissionRow(const LevelData& row, std::size_t goals,
                                               int goalWidgets, const std::string& path) {
  if (auto f = moveCountFault(row.moveCount, child(path, "moveCount"))) return f;
  if (auto f = colorCountFault(row.colorCount, child(path, "colorCount"))) return f;
  const std::string targets = child(path, "matchTargets");
  for (std::size_t i = 0; i < row.matchTargets.size(); ++i) {
    if (auto f = colourInPalette(row.matchTargets[i].colorNumber,
                                 child(item(targets, i), "colorNumber")))
      return f;
    if (auto f = goalFault(row.matchTargets[i].goal, child(item(targets, i), "goal"))) return f;
  }
  // The number compared with the widgets is the one the caller passes in, which need not be the
  // length of the row's own target list.
  return goalCountFault(goals, goalWidgets, targets);
}

// Gives a table of exactly one row, taken from the first mission whatever levelNumber says.
// Without missions the row keeps its zero counts and empty targets. The mission's donat flag has
// no place in a row and is not carried over.
LevelDataSO tableFromLevel(const LevelFile& level) {
  LevelDataSO table;
  LevelData row;
  row.level = 1;
  if (!level.missions.empty()) {
    const LevelMission& m = level.missions.front();
    row.moveCount = m.moveCount;
    row.colorCount = m.colorCount;
    for (const LevelGoal& g : m.matchGoals) row.matchTargets.push_back({g.colorNumber, g.goal});
  }
  table.levelDatas.push_back(std::move(row));
  return table;
}

}  // namespace mf
