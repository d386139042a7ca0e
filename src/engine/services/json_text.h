// Untrusted JSON text, parsed under the rules every reader of the game and its tools shares:
// a key repeated inside one object is refused (naming its key path), and any part of the text
// quoted back in a message is cut to a readable length.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace eng {

// Quoted text and keys in messages are cut to this many bytes.
inline constexpr std::size_t kQuoteLimit = 80;

// `text` cut to kQuoteLimit bytes, "..." marking the cut (never inside a UTF-8 sequence).
std::string shortQuote(std::string_view text);

// Key paths: "a.b" / "a[3]"; an empty parent yields the key alone; a long key is cut.
std::string jsonChild(const std::string& path, std::string_view key);
std::string jsonItem(const std::string& path, std::size_t index);

struct JsonTextFault {
  std::string keyPath;  // the repeated key's path; empty for a syntax error
  std::string message;  // "duplicate key", or "invalid JSON: ..." with line and column
};

// Parses `text` (the caller has already bounded its size and nesting). nullopt with `fault`
// filled on a syntax error or a repeated key.
std::optional<nlohmann::json> parseJsonText(std::string_view text, JsonTextFault& fault);
// The same, keeping the keys of every object in the order the text gives them.
std::optional<nlohmann::ordered_json> parseOrderedJsonText(std::string_view text,
                                                           JsonTextFault& fault);

}  // namespace eng
