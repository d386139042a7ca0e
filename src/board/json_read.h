// Checked reading of untrusted JSON text: size and nesting limits, parse errors with line and
// column, and typed field readers that name the key path of every fault.
#pragma once

#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "board/load_error.h"

namespace mf::jsonread {

constexpr std::size_t kMaxTextBytes = 1024 * 1024;  // 1 MiB: larger data files are refused
constexpr int kMaxDepth = 32;                       // deeper nesting is refused before parsing

// A fault inside one document: where (key path) and what.
struct Fault {
  std::string keyPath;
  std::string message;
};
using Check = std::optional<Fault>;

// "a.b" / "a[3]"; an empty parent yields the key alone; a key longer than 80 bytes is cut.
std::string child(const std::string& path, const std::string& key);
std::string item(const std::string& path, std::size_t index);

// Parses text after checking its size and nesting; a key repeated inside one object is refused
// ("levels": "duplicate key"). A syntax fault has an empty key path and a message such as
// "invalid JSON: parse error at line 3, column 7: ...", the token it quotes cut at 80 bytes.
std::optional<nlohmann::json> parse(const std::string& text, Fault& fault);
// The same, keeping every object's keys in the order the text gives them.
std::optional<nlohmann::ordered_json> parseOrdered(const std::string& text, Fault& fault);

// What a path names, for messages: "a regular file", "a directory", "a FIFO", "a device"...
const char* fileKind(std::filesystem::file_type type);

// Reads a whole file of at most kMaxTextBytes; the error names the file (and what it is when
// it is not a regular file: "not a regular file but a directory").
Expected<std::string> readFile(const std::filesystem::path& file);

// Typed readers: on a wrong type or range they return the fault and leave `out` untouched.
Check readInt(const nlohmann::json& v, const std::string& path, int& out);
Check readBool(const nlohmann::json& v, const std::string& path, bool& out);
Check readFloat(const nlohmann::json& v, const std::string& path, float& out);
Check expectObject(const nlohmann::json& v, const std::string& path);
Check expectArray(const nlohmann::json& v, const std::string& path);
// An object whose keys are all among `allowed`.
Check expectKeys(const nlohmann::json& v, const std::string& path,
                 std::initializer_list<const char*> allowed);

}  // namespace mf::jsonread
