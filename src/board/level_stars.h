// Star thresholds beside the levels (levels/stars.json): how few moves a win must use for three
// and for two stars (any win earns one), set from the level's bot rating.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "board/load_error.h"

namespace mf {

inline constexpr const char* kStarsFileName = "stars.json";  // beside the build list

struct LevelStars {
  int three = 0;  // a win that used at most this many moves earns three stars
  int two = 0;    // at most this many, two; more, one
};

// The stars of a win that used `movesUsed` moves: 3, 2 or 1.
int StarsFor(const LevelStars& s, int movesUsed);

// The stars file: {"rule": "how the thresholds were set", "levels": {"001.json": {"three": 4,
// "two": 9}, ...}}. Every level named must be in `buildLevels`; each threshold is a whole
// number from 0 up, `two` at least `three`. Levels the file leaves out have no stars.
struct StarsFile {
  std::string rule;
  std::map<std::string, LevelStars> levels;
};
Expected<StarsFile> parseStars(const std::string& text, const std::string& fileName,
                               const std::vector<std::string>& buildLevels);
Expected<StarsFile> loadStars(const std::filesystem::path& file,
                              const std::vector<std::string>& buildLevels);

// The file's text, one level a line in the given order (levels missing from `stars` are left
// out).
std::string starsText(const StarsFile& stars, const std::vector<std::string>& order);

// The store key of a level's best stars: "Stars_004" for "004.json".
std::string StarsKey(const std::string& levelName);

}  // namespace mf
