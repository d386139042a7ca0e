// Parsing untrusted JSON text with repeated keys refused and quotes cut; see json_text.h.
#include "engine/services/json_text.h"

#include <unordered_set>
#include <vector>

namespace eng {

using nlohmann::json;

std::string shortQuote(std::string_view text) {
  if (text.size() <= kQuoteLimit) return std::string(text);
  std::size_t cut = kQuoteLimit;
  // Back up over UTF-8 continuation bytes so that the cut keeps whole characters.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "...";
}

std::string jsonChild(const std::string& path, std::string_view key) {
  const std::string k = shortQuote(key);
  return path.empty() ? k : path + "." + k;
}

std::string jsonItem(const std::string& path, std::size_t index) {
  return path + "[" + std::to_string(index) + "]";
}

namespace {

struct RepeatedKey {
  std::string keyPath;
};

// Where the parser stands inside one object or array.
struct Frame {
  bool array = false;
  std::size_t index = 0;  // the element being read, in an array
  std::string key;        // the member being read, in an object
  std::unordered_set<std::string> keys;
};

// The library's message without its "[json.exception.parse_error.101] " prefix and with the
// token it quotes ("last read: '...'") cut, since a token may be the whole file.
std::string parseMessage(std::string what) {
  if (auto close = what.find("] "); what.rfind("[json.exception", 0) == 0 && close != what.npos)
    what = what.substr(close + 2);
  static const std::string kLastRead = "; last read: '";
  const std::size_t start = what.find(kLastRead);
  if (start == std::string::npos) return what;
  const std::size_t from = start + kLastRead.size();
  std::size_t end = what.rfind("'; expected ");
  if (end == std::string::npos || end < from) end = what.rfind('\'');
  if (end == std::string::npos || end < from) return what;
  return what.substr(0, from) + shortQuote(std::string_view(what).substr(from, end - from)) +
         what.substr(end);
}

template <class Json>
std::optional<Json> parseUnique(std::string_view text, JsonTextFault& fault) {
  std::vector<Frame> stack;
  // The path of the innermost object or array: every outer frame adds where it stands.
  auto innerPath = [&] {
    std::string p;
    for (std::size_t i = 0; i + 1 < stack.size(); ++i)
      p = stack[i].array ? jsonItem(p, stack[i].index) : jsonChild(p, stack[i].key);
    return p;
  };
  auto advance = [&] {
    if (!stack.empty() && stack.back().array) ++stack.back().index;
  };
  typename Json::parser_callback_t watch = [&](int, typename Json::parse_event_t event,
                                               Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
        stack.push_back(Frame{});
        break;
      case Json::parse_event_t::array_start:
        stack.push_back(Frame{true, 0, {}, {}});
        break;
      case Json::parse_event_t::key: {
        Frame& f = stack.back();
        std::string k = parsed.template get<std::string>();
        if (!f.keys.insert(k).second) throw RepeatedKey{jsonChild(innerPath(), k)};
        f.key = std::move(k);
        break;
      }
      case Json::parse_event_t::object_end:
      case Json::parse_event_t::array_end:
        if (!stack.empty()) stack.pop_back();
        advance();
        break;
      case Json::parse_event_t::value:
        advance();
        break;
    }
    return true;
  };
  try {
    return Json::parse(text.begin(), text.end(), watch);
  } catch (const RepeatedKey& r) {
    fault = {r.keyPath, "duplicate key"};
  } catch (const nlohmann::json::exception& e) {
    fault = {"", "invalid JSON: " + parseMessage(e.what())};
  } catch (...) {
    fault = {"", "invalid JSON"};
  }
  return std::nullopt;
}

}  // namespace

std::optional<json> parseJsonText(std::string_view text, JsonTextFault& fault) {
  return parseUnique<json>(text, fault);
}

std::optional<nlohmann::ordered_json> parseOrderedJsonText(std::string_view text,
                                                           JsonTextFault& fault) {
  return parseUnique<nlohmann::ordered_json>(text, fault);
}

}  // namespace eng
