// Remote configuration: strings and floats by key with defaults, served from a local JSON file.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class IRemoteConfig {
 public:
  virtual ~IRemoteConfig() = default;
  virtual std::string getString(const std::string& key, const std::string& def) const = 0;
  virtual float getFloat(const std::string& key, float def) const = 0;
};

// One lookup as the game made it.
struct RemoteLookup {
  std::string key;
  bool isFloat = false;
  bool found = false;
};

// The test double: values set by the test, every lookup recorded.
class MemoryRemoteConfig : public IRemoteConfig {
 public:
  std::string getString(const std::string& key, const std::string& def) const override;
  float getFloat(const std::string& key, float def) const override;
  void setString(const std::string& key, std::string v) { strings[key] = std::move(v); }
  void setFloat(const std::string& key, float v) { floats[key] = v; }

  std::map<std::string, std::string> strings;
  std::map<std::string, float> floats;
  mutable std::vector<RemoteLookup> lookups;
};

// The limits on untrusted remote text.
inline constexpr std::size_t kMaxRemoteBytes = 1u << 20;
inline constexpr int kMaxRemoteDepth = 32;

// The real default: {"string": {"Key": "text"}, "float": {"Key": 0.5}} read from a file.
//
// No file means no values, silently. A file that cannot be read, is too large, nests too deep,
// is not JSON, or whose top level or sections are not objects gives no values at all. A single
// entry of the wrong type (a number under "string", a string or a float out of range under
// "float") is skipped and the other entries kept, since one bad value should not take the whole
// configuration with it; unknown top-level keys are ignored. Every fault of one file is reported
// in one warn() line naming the file.
class JsonFileRemoteConfig : public IRemoteConfig {
 public:
  using Warn = std::function<void(const std::string&)>;
  static std::unique_ptr<JsonFileRemoteConfig> open(const std::filesystem::path& file, Warn warn);
  static std::unique_ptr<JsonFileRemoteConfig> fromText(std::string_view text,
                                                        const std::string& sourceName, Warn warn);

  std::string getString(const std::string& key, const std::string& def) const override;
  float getFloat(const std::string& key, float def) const override;

  const std::map<std::string, std::string>& strings() const { return strings_; }
  const std::map<std::string, float>& floats() const { return floats_; }

 private:
  JsonFileRemoteConfig() = default;
  std::map<std::string, std::string> strings_;
  std::map<std::string, float> floats_;
};

// The deepest nesting of arrays and objects in JSON text (strings skipped), stopping early
// once it passes `limit`; lets untrusted text be refused before a recursive parser sees it.
int jsonNestingDepth(std::string_view text, int limit);

// A JSON number as a float: false when it is beyond the float range (numbers just past the
// largest float that still round to it, as printed floats may be, are accepted).
bool narrowToFloat(double d, float& out);

}  // namespace eng
