// The level table's JSON form: writing it, and reading untrusted text over a table in place.
#include "board/level_data.h"

#include <nlohmann/json.hpp>

#include "board/json_read.h"

namespace mf {

using nlohmann::json;
using namespace jsonread;

// Converts the level table to JSON text and back, with a change to an existing table made
// completely or not at all. Reading goes from text through parse to readTable, which calls readRow
// for each row and readTarget for each colour goal; the first fault stops the walk and travels up
// unchanged. The strict flag passes down all three levels and decides whether unknown keys are
// faults or are skipped. readLevelTableOver works on a copy of the caller's table, while
// loadLevelTable starts from an empty one.
std::string levelTableToJson(const LevelDataSO& table) {
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  for (const LevelData& d : table.levelDatas) {
    nlohmann::ordered_json targets = nlohmann::ordered_json::array();
    // The braces hold two pairs that each begin with a string, so the library builds an object
    // from them, not an array of arrays.
    for (const MatchTargets& t : d.matchTargets)
      targets.push_back({{"colorNumber", t.colorNumber}, {"goal", t.goal}});
    nlohmann::ordered_json row;
    row["level"] = d.level;
    row["moveCount"] = d.moveCount;
    row["colorCount"] = d.colorCount;
    row["matchTargets"] = std::move(targets);
    rows.push_back(std::move(row));
  }
  nlohmann::ordered_json top;
  top["levelDatas"] = std::move(rows);
  return top.dump();
}

namespace {

// Each reader writes only the fields whose keys are present; the caller hands it a copy.
Check readTarget(const json& j, const std::string& path, MatchTargets& t, bool strict) {
  if (auto f = strict ? expectKeys(j, path, {"colorNumber", "goal"}) : expectObject(j, path))
    return f;
  if (j.contains("colorNumber"))
    if (auto f = readInt(j["colorNumber"], child(path, "colorNumber"), t.colorNumber)) return f;
  if (j.contains("goal"))
    if (auto f = readInt(j["goal"], child(path, "goal"), t.goal)) return f;
  return std::nullopt;
}

Check readRow(const json& j, const std::string& path, LevelData& d, bool strict) {
  if (auto f = strict ? expectKeys(j, path, {"level", "moveCount", "colorCount", "matchTargets"})
                      : expectObject(j, path))
    return f;
  if (j.contains("level"))
    if (auto f = readInt(j["level"], child(path, "level"), d.level)) return f;
  if (j.contains("moveCount"))
    if (auto f = readInt(j["moveCount"], child(path, "moveCount"), d.moveCount)) return f;
  if (j.contains("colorCount"))
    if (auto f = readInt(j["colorCount"], child(path, "colorCount"), d.colorCount)) return f;
  if (j.contains("matchTargets")) {
    const std::string p = child(path, "matchTargets");
    const json& a = j["matchTargets"];
    if (auto f = expectArray(a, p)) return f;
    // The goals are gathered in a fresh list that replaces the old one only when all have been
    // read. An entry giving only a goal of 5 therefore gets colour 0, the default, not the colour
    // that stood at that position before.
    std::vector<MatchTargets> targets;
    targets.reserve(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      MatchTargets t;
      if (auto f = readTarget(a[i], item(p, i), t, strict)) return f;
      targets.push_back(t);
    }
    d.matchTargets = std::move(targets);
  }
  return std::nullopt;
}

Check readTable(const json& j, LevelDataSO& table, bool strict) {
  if (auto f = strict ? expectKeys(j, "", {"levelDatas"}) : expectObject(j, "")) return f;
  // An absent list counts as success and leaves the table as it was; loadLevelTable tests for the
  // key itself because of this.
  if (!j.contains("levelDatas")) return std::nullopt;
  const json& a = j["levelDatas"];
  if (auto f = expectArray(a, "levelDatas")) return f;
  // The row count is limited before the reserve below allocates for it.
  if (a.size() > static_cast<std::size_t>(kMaxTableRows))
    return Fault{"levelDatas", std::to_string(a.size()) + " rows are over the limit of " +
                                   std::to_string(kMaxTableRows)};
  // Rows start from defaults and are not merged with the old ones: three rows read over a table of
  // fifty leave three.
  std::vector<LevelData> rows;
  rows.reserve(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    LevelData d;
    if (auto f = readRow(a[i], item("levelDatas", i), d, strict)) return f;
    rows.push_back(std::move(d));
  }
  table.levelDatas = std::move(rows);
  return std::nullopt;
}

// Faults about the whole text have no key path, so their message stands alone without a leading
// colon.
std::string describe(const Fault& f) {
  return printableText(f.keyPath.empty() ? f.message : f.keyPath + ": " + f.message);
}

}  // namespace

std::optional<std::string> readLevelTableOver(LevelDataSO& table, const std::string& text,
                                              bool strictKeys) {
  Fault fault;
  std::optional<json> j = parse(text, fault);
  if (!j) return describe(fault);
  // readTable writes into the copy, and the caller's table is assigned only after it succeeds.
  LevelDataSO copy = table;
  if (auto f = readTable(*j, copy, strictKeys)) return describe(*f);
  table = std::move(copy);
  return std::nullopt;
}

Expected<LevelDataSO> loadLevelTable(const std::filesystem::path& path) {
  Expected<std::string> text = readFile(path);
  if (!text) return text.error();
  Fault fault;
  std::optional<json> j = parse(text.value(), fault);
  if (!j) return LoadError{path.string(), fault.keyPath, fault.message};
  // Only an object can lack the key. Any other top-level value goes on to readTable, which reports
  // the wrong type instead.
  if (j->is_object() && !j->contains("levelDatas"))
    return LoadError{path.string(), "levelDatas", "missing key"};
  LevelDataSO table;
  if (auto f = readTable(*j, table, true)) return LoadError{path.string(), f->keyPath, f->message};
  return table;
}

}  // namespace mf
