// Remote configuration: the recording double and the guarded reader of the local JSON file.
#include "engine/services/remote_config.h"

#include "engine/services/json_text.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>

namespace eng {

using nlohmann::json;

// Answers configuration lookups by key, falling back to the caller's default, from values a test
// sets or from a JSON file. For a file, open() vets what is on disk, reads it and hands the bytes
// to fromText(), which bounds size and nesting before parsing and then filters the entries one by
// one. Both return an object even on failure, so a caller gets empty maps rather than null. Once
// it is built, lookups only read the maps.
std::string MemoryRemoteConfig::getString(const std::string& key, const std::string& def) const {
  auto it = strings.find(key);
  lookups.push_back({key, false, it != strings.end()});
  return it == strings.end() ? def : it->second;
}

// A key set only as a string counts as not found here, since the two maps are separate; the miss
// is recorded too.
float MemoryRemoteConfig::getFloat(const std::string& key, float def) const {
  auto it = floats.find(key);
  lookups.push_back({key, true, it != floats.end()});
  return it == floats.end() ? def : it->second;
}

// For `[{"a":"]["}]` the depth goes 1, 2, the quoted brackets are passed over, and the result is
// 2. The text need not be valid JSON: a closer without an opener is ignored, so depth never falls
// below zero.
int jsonNestingDepth(std::string_view text, int limit) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      // The character after a backslash is consumed unseen, so an escaped quote does not end the
      // string.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > deepest) deepest = depth;
      if (deepest > limit) return deepest;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

// Leaves `out` untouched on false. 3.4028235e38 lies just above the largest float but below the
// edge, so it is accepted and becomes that largest float.
bool narrowToFloat(double d, float& out) {
  // Halfway between the largest float and the next power of two: the edge of rounding.
  static const double edge = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
  if (!(std::abs(d) < edge)) return false;  // also refuses NaN
  const double max = std::numeric_limits<float>::max();
  // Clamped first because converting a double beyond the float range is undefined.
  out = static_cast<float>(std::clamp(d, -max, max));
  return true;
}

namespace {

const char* typeName(const json& j) {
  if (j.is_number()) return "a number";
  return j.type_name();
}

// A key from untrusted text, quoted, shortened and kept printable for a log line.
std::string printable(const std::string& key) {
  std::string out = "\"";
  for (char c : shortQuote(key)) out += (c >= 32 && c < 127) ? c : '?';
  return out + "\"";
}

}  // namespace

std::unique_ptr<JsonFileRemoteConfig> JsonFileRemoteConfig::fromText(std::string_view text,
                                                                     const std::string& sourceName,
                                                                     Warn warn) {
  std::unique_ptr<JsonFileRemoteConfig> rc(new JsonFileRemoteConfig());
  auto refuse = [&](const std::string& why) {
    if (warn) warn("remote config: " + sourceName + ": " + why + "; no remote values used");
    // The lambda holds `rc` by reference, so the move must be explicit; the maps are still empty
    // at this point.
    return std::move(rc);
  };
  if (text.size() > kMaxRemoteBytes) {
    return refuse("too large (" + std::to_string(text.size()) + " bytes, the limit is " +
                  std::to_string(kMaxRemoteBytes) + ")");
  }
  // Must precede the parse. The scan stops one level past the limit, so the message can't give the
  // real depth.
  if (jsonNestingDepth(text, kMaxRemoteDepth) > kMaxRemoteDepth) {
    return refuse("nested deeper than " + std::to_string(kMaxRemoteDepth) + " levels");
  }
  JsonTextFault fault;
  std::optional<json> parsed = parseJsonText(text, fault);
  if (!parsed) {
    if (fault.keyPath.empty()) return refuse("not valid JSON");
    std::string where;
    for (char c : fault.keyPath) where += (c >= 32 && c < 127) ? c : '?';
    return refuse(where + ": " + fault.message);
  }
  json& j = *parsed;
  if (!j.is_object())
    return refuse(std::string("the top level is ") + typeName(j) + ", not an object");
  // A missing section is fine. Both are checked before a value is taken, so a bad "float" section
  // also discards a good "string" one.
  for (const char* section : {"string", "float"}) {
    if (j.contains(section) && !j[section].is_object()) {
      return refuse(std::string("\"") + section + "\" is " + typeName(j[section]) +
                    ", not an object");
    }
  }

  // One line for all the faults of the file, however many: the first few named, then a count.
  std::string skipped;
  int faults = 0;
  auto skip = [&](const std::string& what) {
    // Counting goes on after the text stops growing: seven faults give five names and " and 2
    // more".
    if (++faults > 5) return;
    skipped += skipped.empty() ? "" : ", ";
    skipped += what;
  };
  for (const auto& [k, v] : j.items()) {
    if (k != "string" && k != "float") skip("unknown key " + printable(k) + " ignored");
  }
  std::map<std::string, std::string> strings;
  std::map<std::string, float> floats;
  if (j.contains("string")) {
    for (const auto& [k, v] : j["string"].items()) {
      if (v.is_string()) {
        strings[k] = v.get<std::string>();
      } else {
        skip("string." + printable(k) + " skipped (" + typeName(v) + ", not a string)");
      }
    }
  }
  if (j.contains("float")) {
    for (const auto& [k, v] : j["float"].items()) {
      if (!v.is_number()) {
        skip("float." + printable(k) + " skipped (" + typeName(v) + ", not a number)");
        continue;
      }
      float f = 0.0f;
      // Integers pass as well, so 3 is stored as 3.0f.
      if (!narrowToFloat(v.get<double>(), f)) {
        skip("float." + printable(k) + " skipped (out of range)");
        continue;
      }
      floats[k] = f;
    }
  }
  if (faults > 5) skipped += " and " + std::to_string(faults - 5) + " more";
  if (!skipped.empty() && warn) {
    warn("remote config: " + sourceName + ": " + skipped + "; the other values are used");
  }
  rc->strings_ = std::move(strings);
  rc->floats_ = std::move(floats);
  return rc;
}

std::unique_ptr<JsonFileRemoteConfig> JsonFileRemoteConfig::open(const std::filesystem::path& file,
                                                                 Warn warn) {
  const std::string name = file.string();
  auto none = [&](const std::string& why) {
    if (warn) warn("remote config: " + name + ": " + why + "; no remote values used");
    return std::unique_ptr<JsonFileRemoteConfig>(new JsonFileRemoteConfig());
  };
  std::error_code ec;
  auto status = std::filesystem::status(file, ec);
  // Tested before `ec`, which is also set for a missing file; the other order would warn on a
  // normal start without one.
  if (status.type() == std::filesystem::file_type::not_found) {
    return std::unique_ptr<JsonFileRemoteConfig>(new JsonFileRemoteConfig());
  }
  if (ec) return none("cannot be read (" + ec.message() + ")");
  // Links are followed, so a link to a regular file passes.
  if (!std::filesystem::is_regular_file(status)) return none("not a regular file");
  auto size = std::filesystem::file_size(file, ec);
  if (ec) return none("cannot be read (" + ec.message() + ")");
  if (size > kMaxRemoteBytes) {
    return none("too large (" + std::to_string(size) + " bytes, the limit is " +
                std::to_string(kMaxRemoteBytes) + ")");
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) return none("cannot be opened");
  std::string text(static_cast<std::size_t>(size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(size));
  // A short read sets eof and fail but not bad, so a file that shrank since it was measured is
  // still accepted.
  if (in.bad()) return none("cannot be read");
  // Cuts the unread zero bytes off the end, which would otherwise reach the parser.
  text.resize(static_cast<std::size_t>(in.gcount()));
  return fromText(text, name, std::move(warn));
}

std::string JsonFileRemoteConfig::getString(const std::string& key, const std::string& def) const {
  auto it = strings_.find(key);
  return it == strings_.end() ? def : it->second;
}

float JsonFileRemoteConfig::getFloat(const std::string& key, float def) const {
  auto it = floats_.find(key);
  return it == floats_.end() ? def : it->second;
}

}  // namespace eng
