// Load errors of the data files and a tiny result type that holds a value or an error.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace mf {

// Text from a data file made safe for a terminal or a log line: valid UTF-8 passes, every
// byte of an invalid sequence and every control character is written as \xNN.
std::string printableText(std::string_view text);

// What went wrong while reading a data file: the file, the key path inside it
// ("missions[0].matchGoals[1].colorNumber", empty for the file as a whole) and the fault.
struct LoadError {
  std::string file;
  std::string keyPath;
  std::string message;

  // "file: keyPath: message", or "file: message" when the fault is not at a key; printable
  // (printableText), since all three may quote the file's own bytes.
  std::string toString() const {
    std::string s = file;
    if (!keyPath.empty()) s += ": " + keyPath;
    s += ": " + message;
    return printableText(s);
  }
};

// Holds either a T or the LoadError that kept it from being made.
template <class T>
class Expected {
 public:
  Expected(T value) : v_(std::move(value)) {}
  Expected(LoadError error) : v_(std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(v_); }
  const T& value() const { return std::get<0>(v_); }
  const LoadError& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, LoadError> v_;
};

}  // namespace mf
