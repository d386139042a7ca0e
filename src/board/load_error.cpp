// Escaping of file bytes quoted in load errors, so no message carries raw invalid UTF-8 or
// terminal control sequences.
#include "board/load_error.h"

namespace mf {

namespace {

// Length of the valid UTF-8 sequence at s[i] (shortest form, no surrogates, at most U+10FFFF),
// or 0 when the bytes there are not one.
std::size_t utf8Length(std::string_view s, std::size_t i) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  const unsigned char c = b(0);
  std::size_t n = 0;
  unsigned lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  if (b(1) < lo || b(1) > hi) return 0;
  for (std::size_t k = 2; k < n; ++k)
    if (b(k) < 0x80 || b(k) > 0xBF) return 0;
  // C1 control characters (U+0080 to U+009F) act on terminals too.
  if (n == 2 && c == 0xC2 && b(1) <= 0x9F) return 0;
  return n;
}

}  // namespace

std::string printableText(std::string_view text) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t n = utf8Length(text, i);
    if (n == 1 && (c < 0x20 || c == 0x7F)) n = 0;
    if (n == 0) {
      // A C1 control is escaped as its two bytes, like any other unprintable byte.
      const bool c1 = c == 0xC2 && i + 1 < text.size() &&
                      static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                      static_cast<unsigned char>(text[i + 1]) <= 0x9F;
      const std::size_t bytes = c1 ? 2 : 1;
      for (std::size_t k = 0; k < bytes; ++k) {
        const auto x = static_cast<unsigned char>(text[i + k]);
        out += "\\x";
        out += kHex[x >> 4];
        out += kHex[x & 0xF];
      }
      i += bytes;
      continue;
    }
    out.append(text.substr(i, n));
    i += n;
  }
  return out;
}

}  // namespace mf
