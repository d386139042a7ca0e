// Checked reading of untrusted JSON text for the level files, build lists and level tables.
#include "board/json_read.h"

#include "engine/services/json_text.h"
#include "engine/services/remote_config.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

namespace mf::jsonread {

using nlohmann::json;

// Turns file bytes into text, text into JSON values and JSON values into range-checked C++ fields.
// A loader calls readFile, then parse or parseOrdered, then walks the result with the expect and
// read functions, building each key path with child and item as it descends. A failure comes back
// as a value: a LoadError where a file is concerned, a Fault where only the document is, and an
// empty Check means success. Nothing is kept between calls, so the caller carries the path and the
// output variables.
std::string child(const std::string& path, const std::string& key) {
  return eng::jsonChild(path, key);
}

std::string item(const std::string& path, std::size_t index) {
  return eng::jsonItem(path, index);
}

namespace {

// Nesting depth of the text, counted before parsing so that a hostile document cannot make
// the parser or the destructor recurse deeply.
bool nestingWithin(const std::string& text, int limit) {
  // The limit itself is still accepted: with kMaxDepth at 32, a depth of 32 passes and 33 is
  // refused.
  return eng::jsonNestingDepth(text, limit) <= limit;
}

// The parser picks the number kind from the way the literal is written, so 3.0 and 1e2 are
// reported as fractional although their values are whole. The two integer kinds share one wording
// because the library merely separates non-negative from negative integers.
const char* kindOf(const json& v) {
  switch (v.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::object:
      return "an object";
    case json::value_t::array:
      return "an array";
    case json::value_t::string:
      return "a string";
    case json::value_t::boolean:
      return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return "an integer";
    case json::value_t::number_float:
      return "a fractional number";
    default:
      return "an unsupported value";
  }
}

Fault wrongType(const json& v, const std::string& path, const char* wanted) {
  return Fault{path, std::string("expected ") + wanted + ", got " + kindOf(v)};
}

}  // namespace

namespace {

// The size and nesting checks every reader makes before the parser sees the text.
bool withinLimits(const std::string& text, Fault& fault) {
  // The size test comes first because it costs nothing, while the depth count has to look at the
  // text. Both faults leave the key path empty, since they concern the whole text and not one key.
  if (text.size() > kMaxTextBytes) {
    fault = {"", "text of " + std::to_string(text.size()) + " bytes is over the limit of " +
                     std::to_string(kMaxTextBytes)};
    return false;
  }
  if (!nestingWithin(text, kMaxDepth)) {
    fault = {"", "nesting deeper than " + std::to_string(kMaxDepth) + " levels"};
    return false;
  }
  return true;
}

}  // namespace

// The fault is written only on failure, so a caller must look at it only when the result is empty.
std::optional<json> parse(const std::string& text, Fault& fault) {
  if (!withinLimits(text, fault)) return std::nullopt;
  eng::JsonTextFault f;
  if (std::optional<json> j = eng::parseJsonText(text, f)) return j;
  fault = {f.keyPath, f.message};
  return std::nullopt;
}

std::optional<nlohmann::ordered_json> parseOrdered(const std::string& text, Fault& fault) {
  if (!withinLimits(text, fault)) return std::nullopt;
  eng::JsonTextFault f;
  if (std::optional<nlohmann::ordered_json> j = eng::parseOrderedJsonText(text, f)) return j;
  fault = {f.keyPath, f.message};
  return std::nullopt;
}

const char* fileKind(std::filesystem::file_type type) {
  using std::filesystem::file_type;
  switch (type) {
    case file_type::regular:
      return "a regular file";
    case file_type::directory:
      return "a directory";
    case file_type::fifo:
      return "a FIFO";
    case file_type::block:
    case file_type::character:
      return "a device";
    case file_type::socket:
      return "a socket";
    case file_type::symlink:
      return "a symbolic link";
    case file_type::not_found:
      return "missing";
    // Covers the types that have no case of their own, such as an unknown one.
    default:
      return "not a file";
  }
}

Expected<std::string> readFile(const std::filesystem::path& file) {
  const std::string name = file.string();
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  // This test comes before the one on ec, because status may set ec for a missing path too and the
  // plain message would then be lost.
  if (status.type() == std::filesystem::file_type::not_found)
    return LoadError{name, "", "no such file"};
  if (ec) return LoadError{name, "", "cannot read file: " + ec.message()};
  // Checked before opening, since opening a FIFO can block until something writes to it. The
  // status call follows symbolic links, so a link to a regular file passes.
  if (status.type() != std::filesystem::file_type::regular)
    return LoadError{name, "", std::string("not a regular file but ") + fileKind(status.type())};
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) return LoadError{name, "", "cannot read file: " + ec.message()};
  // Refusing by the size on disk keeps a huge file from being read into memory at all; a file of
  // exactly kMaxTextBytes passes.
  if (size > kMaxTextBytes)
    return LoadError{name, "",
                     "file of " + std::to_string(size) + " bytes is over the limit of " +
                         std::to_string(kMaxTextBytes)};
  // Binary mode keeps the bytes as stored, with no line-end translation.
  std::ifstream in(file, std::ios::binary);
  if (!in) return LoadError{name, "", "cannot open file"};
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return LoadError{name, "", "cannot read file"};
  return text.str();
}

Check readInt(const json& v, const std::string& path, int& out) {
  // The unsigned case must come first, because is_number_integer is true for unsigned values as
  // well. Reading a huge unsigned value as a signed one could turn it negative and spoil the range
  // message. For example 2147483647 passes here and 2147483648 is refused.
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
      return Fault{path, "integer " + std::to_string(u) + " is out of the 32-bit range"};
    out = static_cast<int>(u);
    return std::nullopt;
  }
  // Parsed negative numbers arrive here, down to -2147483648.
  if (v.is_number_integer()) {
    const auto i = v.get<std::int64_t>();
    if (i < std::numeric_limits<std::int32_t>::min() ||
        i > std::numeric_limits<std::int32_t>::max())
      return Fault{path, "integer " + std::to_string(i) + " is out of the 32-bit range"};
    out = static_cast<int>(i);
    return std::nullopt;
  }
  return wrongType(v, path, "an integer");
}

Check readBool(const json& v, const std::string& path, bool& out) {
  if (!v.is_boolean()) return wrongType(v, path, "a boolean");
  out = v.get<bool>();
  return std::nullopt;
}

// Integers are accepted too, so 90 and 90.0 both give 90.
Check readFloat(const json& v, const std::string& path, float& out) {
  if (!v.is_number()) return wrongType(v, path, "a number");
  const double d = v.get<double>();
  // The range is tested as a double, because narrowing a value such as 1e39 to float would be
  // undefined.
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
    return Fault{path, "number is out of range"};
  out = static_cast<float>(d);
  return std::nullopt;
}

Check expectObject(const json& v, const std::string& path) {
  if (!v.is_object()) return wrongType(v, path, "an object");
  return std::nullopt;
}

Check expectArray(const json& v, const std::string& path) {
  if (!v.is_array()) return wrongType(v, path, "an array");
  return std::nullopt;
}

Check expectKeys(const json& v, const std::string& path,
                 std::initializer_list<const char*> allowed) {
  // The type comes first because items() also walks arrays, with the indexes as keys. Missing keys
  // are not reported here: an empty object passes, and required keys are the caller's to check.
  if (auto f = expectObject(v, path)) return f;
  for (const auto& [key, value] : v.items()) {
    bool known = false;
    for (const char* a : allowed) known = known || key == a;
    if (!known) return Fault{child(path, key), "unknown key"};
  }
  return std::nullopt;
}

}  // namespace mf::jsonread
