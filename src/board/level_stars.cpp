// Reading, writing and applying the star thresholds beside the levels.
#include "board/level_stars.h"

#include <algorithm>

#include "board/json_read.h"

namespace mf {

using jsonread::Fault;
using nlohmann::json;

// The tests run from strict to loose and rely on `two` being at least `three`, which parseStars
// enforces. With three = 4 and two = 9, 4 moves give 3 stars, 5 give 2 and 10 give 1.
int StarsFor(const LevelStars& s, int movesUsed) {
  if (movesUsed <= s.three) return 3;
  if (movesUsed <= s.two) return 2;
  return 1;
}

Expected<StarsFile> parseStars(const std::string& text, const std::string& fileName,
                               const std::vector<std::string>& buildLevels) {
  Fault fault;
  std::optional<json> j = jsonread::parse(text, fault);
  if (!j) return LoadError{fileName, fault.keyPath, fault.message};
  auto error = [&](const Fault& f) { return LoadError{fileName, f.keyPath, f.message}; };
  if (auto f = jsonread::expectKeys(*j, "", {"rule", "levels"})) return error(*f);
  StarsFile out;
  if (j->contains("rule")) {
    if (!(*j)["rule"].is_string()) return LoadError{fileName, "rule", "expected a string"};
    out.rule = (*j)["rule"].get<std::string>();
  }
  // This check must come before the lookup below: operator[] on a non-const json would insert a
  // null for a missing key.
  if (!j->contains("levels")) return LoadError{fileName, "levels", "missing key"};
  const json& levels = (*j)["levels"];
  if (auto f = jsonread::expectObject(levels, "levels")) return error(*f);
  for (const auto& [name, entry] : levels.items()) {
    const std::string at = jsonread::child("levels", name);
    // Names are compared as exact strings, so a level must be spelled here just as the build list
    // spells it.
    if (std::find(buildLevels.begin(), buildLevels.end(), name) == buildLevels.end())
      return LoadError{fileName, at, "names a level the build list does not have"};
    if (auto f = jsonread::expectKeys(entry, at, {"three", "two"})) return error(*f);
    LevelStars s;
    for (const char* key : {"three", "two"}) {
      const std::string p = jsonread::child(at, key);
      // `entry` is const, and operator[] on a const json needs the key to exist, so its presence
      // is tested first.
      if (!entry.contains(key)) return LoadError{fileName, p, "missing key"};
      int& v = std::string(key) == "three" ? s.three : s.two;
      if (auto f = jsonread::readInt(entry[key], p, v)) return error(*f);
      if (v < 0) return LoadError{fileName, p, "a number of moves from 0 up is needed"};
    }
    // Equal thresholds pass: with both at 4, a win in 4 moves earns three stars and one in 5 moves
    // earns one.
    if (s.two < s.three)
      return LoadError{fileName, jsonread::child(at, "two"),
                       "fewer moves for two stars (" + std::to_string(s.two) +
                           ") than for three (" + std::to_string(s.three) + ")"};
    out.levels[name] = s;
  }
  return out;
}

Expected<StarsFile> loadStars(const std::filesystem::path& file,
                              const std::vector<std::string>& buildLevels) {
  Expected<std::string> text = jsonread::readFile(file);
  if (!text) return text.error();
  return parseStars(text.value(), file.string(), buildLevels);
}

// Strings go through json::dump so that quotes and backslashes come out escaped; it throws on
// invalid UTF-8.
std::string starsText(const StarsFile& stars, const std::vector<std::string>& order) {
  std::string out = "{\n  \"rule\": " + json(stars.rule).dump() + ",\n  \"levels\": {\n";
  bool first = true;
  for (const std::string& name : order) {
    auto it = stars.levels.find(name);
    if (it == stars.levels.end()) continue;
    // The comma is written ahead of every entry but the first, so skipped names never leave a
    // trailing one.
    out += std::string(first ? "" : ",\n") + "    " + json(name).dump() +
           ": {\"three\": " + std::to_string(it->second.three) +
           ", \"two\": " + std::to_string(it->second.two) + "}";
    first = false;
  }
  return out + (first ? "" : "\n") + "  }\n}\n";
}

// Folder and extension are both dropped: "pack/004.json" gives "Stars_004".
std::string StarsKey(const std::string& levelName) {
  return "Stars_" + std::filesystem::path(levelName).stem().string();
}

}  // namespace mf
