// Level files, the build list that names them in scene order, and their validated loading.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "board/columns.h"
#include "board/json_read.h"
#include "board/level_data.h"
#include "board/level_stars.h"
#include "board/load_error.h"

namespace mf {

constexpr int kMaxBoardRows = 64;    // a taller board is refused as a broken file
constexpr int kMaxGoalWidgets = 16;  // as many goal widgets as a scene can sensibly carry
constexpr int kMaxBuildLevels = 10000;

struct LevelGoal {
  int colorNumber = 0;
  int goal = 0;
};

struct LevelMission {
  int moveCount = 0;
  int colorCount = 0;
  bool donat = false;  // carried with the mission; nothing reads it
  std::vector<LevelGoal> matchGoals;
};

// The starting match of one cell.
struct LevelCell {
  int colorNumber = 0;
  int angle = 0;  // Y angle in degrees: 0, 90, 180 or 270
};

struct LevelTutorialStep {
  std::vector<int> gridNumberList;  // the cells the step's hands point at
};

struct LevelTutorial {
  int tutorialNumber = 0;  // the step the scene shows
  std::vector<LevelTutorialStep> steps;
};

// One level scene as the level designer wrote it.
struct LevelFile {
  std::string name;              // the file name, "002.json"
  int rows = 0;                  // rows of eight cells
  std::vector<LevelCell> cells;  // rows x 8, in cell order (row 0 at the top)
  std::vector<LevelMission> missions;
  int levelNumber = 0;  // the mission the level plays
  std::vector<float> rotationList{0, 90, 180, 270};
  bool otoControl = true;
  bool waiting = false;
  int goalWidgets = 4;
  bool isSettingsEnabled = true;  // ui.isSettingsEnabled
  int returnLevel = 5;            // ui.returnLevel
  bool hand = false;              // ui.hand
  std::optional<LevelTutorial> tutorial;
  std::vector<std::string> extras{"SafeAreaScript", "BannerUI", "C_CoinExplotion", "AdManager"};
  // Not part of the level file: the thresholds of the stars file beside the build list, for a
  // level that has them.
  std::optional<LevelStars> stars;
};

// Validates a parsed level; `fileName` goes into the error and into LevelFile::name.
Expected<LevelFile> parseLevel(const nlohmann::json& j, const std::string& fileName);
Expected<LevelFile> loadLevelFile(const std::filesystem::path& file);

// A build list and every level it names, in scene order (entry i is scene i + 2).
struct BuildList {
  std::filesystem::path dir;        // the folder the level names are relative to
  std::vector<std::string> levels;  // the names as listed
  std::vector<LevelFile> files;     // the loaded levels, same order
};

// Reads {"levels": [...]}: the level file names, each a regular file inside the list's folder
// (a relative path without "..": "004.json", "pack/004.json").
Expected<std::vector<std::string>> loadBuildNames(const std::filesystem::path& buildJson);

// Loads the build list and validates every level it names, then the star thresholds of
// `kStarsFileName` beside it when there is one; the first fault ends the load.
Expected<BuildList> loadBuildList(const std::filesystem::path& buildJson);

// The rules a level file's mission obeys, applied to a level table row that is about to be
// written into a mission (the remote override): moves not negative, colours in play within the
// palette, goal colours in the palette, goals of at least 1, and the `goals` the mission then
// holds no more than its scene's `goalWidgets`. The fault's key path starts at `path`
// ("levelDatas[3]").
std::optional<jsonread::Fault> checkMissionRow(const LevelData& row, std::size_t goals,
                                               int goalWidgets, const std::string& path);

// A one-row table from the level's first mission, for a build that ships no table.
LevelDataSO tableFromLevel(const LevelFile& level);

}  // namespace mf
