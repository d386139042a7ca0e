// The level table: one row per level scene with moves, colours in play and colour goals,
// its JSON form, and reading a JSON text over a table in place.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "board/load_error.h"

namespace mf {

struct MatchTargets {
  int colorNumber = 0;
  int goal = 0;  // matches of that colour to burn
};

struct LevelData {
  int level = 0;  // level number as written; nothing consults it
  int moveCount = 0;
  int colorCount = 0;
  std::vector<MatchTargets> matchTargets;
};

// Row i belongs to the level scene number i + 2.
struct LevelDataSO {
  std::vector<LevelData> levelDatas;
};

constexpr int kMaxTableRows = 10000;  // a longer table in untrusted text is refused

// Compact JSON, keys in field order: {"levelDatas":[{"level":1,"moveCount":20,...}]}.
std::string levelTableToJson(const LevelDataSO& table);

// Reads JSON text over the table in place: a present key replaces its field, an array replaces
// the whole list (its elements are fresh rows or targets, their absent keys at the defaults) and
// an absent key leaves its field alone. Returns nullopt on success, otherwise a message naming
// the key path ("levelDatas[3].moveCount: expected an integer, got a string") and leaves the
// table exactly as it was. Keys the table does not know are skipped, as the remote value may
// carry more than this build reads, unless `strictKeys` is set.
std::optional<std::string> readLevelTableOver(LevelDataSO& table, const std::string& text,
                                              bool strictKeys = false);

// Loads a shipped table file (unknown keys are an error there: a typo must not pass).
Expected<LevelDataSO> loadLevelTable(const std::filesystem::path& path);

}  // namespace mf
