// Float text through <charconv> when it has the floating-point forms, else through printf.
#include "engine/float_chars.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace eng {

namespace printf_chars {
namespace {

// Writes and reads floats in the form <charconv> uses, with printf and strtod doing the
// conversion. For output, digits and exponent are taken from printf text, laid out both ways, and
// the shorter layout goes through put. For input, numberLength first finds how much text is a
// number, and only that part reaches strtod. The functions at the end pick the standard library's
// own versions when the feature macro is defined.
std::to_chars_result put(char* first, char* last, const std::string& text) {
  if (static_cast<std::size_t>(last - first) < text.size())
    return {last, std::errc::value_too_large};
  std::memcpy(first, text.data(), text.size());
  return {first + text.size(), std::errc()};
}

// The length of the text from_chars would read as a number: [-](digits[.digits]|.digits)
// [e[+-]digits], or inf, infinity, nan, nan(chars); 0 when none.
std::size_t numberLength(const char* first, const char* last) {
  const char* p = first;
  if (p < last && *p == '-') ++p;
  auto word = [&](const char* w) {
    std::size_t n = std::strlen(w);
    // The text need not end in a zero byte, so the remaining length is checked before any
    // character is read.
    if (static_cast<std::size_t>(last - p) < n) return false;
    // Setting bit 0x20 turns an ASCII capital into its small letter, so "INF" and "Nan" match too.
    for (std::size_t i = 0; i < n; ++i)
      if ((p[i] | 0x20) != w[i]) return false;
    return true;
  };
  // The longer word is tried first, or "infinity" would be read as "inf" with five characters left
  // over.
  if (word("infinity")) return static_cast<std::size_t>(p + 8 - first);
  if (word("inf")) return static_cast<std::size_t>(p + 3 - first);
  if (word("nan")) {
    const char* q = p + 3;
    if (q < last && *q == '(') {
      const char* r = q + 1;
      while (r < last && (std::isalnum(static_cast<unsigned char>(*r)) || *r == '_')) ++r;
      // Without the closing bracket only "nan" counts: "nan(a" has length 3, "nan(a)" has 6.
      if (r < last && *r == ')') return static_cast<std::size_t>(r + 1 - first);
    }
    return static_cast<std::size_t>(q - first);
  }
  auto digits = [&](const char*& q) {
    const char* s = q;
    while (q < last && *q >= '0' && *q <= '9') ++q;
    return q - s;
  };
  const char* q = p;
  auto whole = digits(q);
  auto frac = 0L;
  if (q < last && *q == '.') {
    const char* f = q + 1;
    frac = digits(f);
    // A point needs a digit on at least one side: "5." has length 2 and ".5" has 2, but "." alone
    // is no number.
    if (whole + frac > 0) q = f;
  }
  if (whole + frac == 0) return 0;
  if (q < last && (*q == 'e' || *q == 'E')) {
    const char* e = q + 1;
    if (e < last && (*e == '+' || *e == '-')) ++e;
    // An exponent without digits is left unread, so "1.5e+" has length 3.
    if (digits(e) > 0) q = e;
  }
  return static_cast<std::size_t>(q - first);
}

template <typename T>
std::from_chars_result parse(const char* first, const char* last, T& out) {
  std::size_t n = numberLength(first, last);
  if (n == 0) return {first, std::errc::invalid_argument};
  std::string text(first, n);  // strtod needs the end marked, and must not read past `last`
  // strtod sets errno on a range error but does not clear it on success. A leftover ERANGE would
  // make a plain "0" or "inf" look out of range.
  errno = 0;
  char* end = nullptr;
  T v = 0;
  if constexpr (sizeof(T) == sizeof(float))
    v = std::strtof(text.c_str(), &end);
  else
    v = std::strtod(text.c_str(), &end);
  // A result too large or too small to hold: from_chars leaves the value as it was.
  if (errno == ERANGE && (std::isinf(v) || v == 0))
    return {first + n, std::errc::result_out_of_range};
  // A subnormal result may also raise ERANGE, but it is neither zero nor infinite, so it is kept.
  out = v;
  return {first + n, std::errc()};
}

}  // namespace

std::to_chars_result floatToChars(char* first, char* last, float f) {
  if (std::isnan(f)) return put(first, last, std::signbit(f) ? "-nan" : "nan");
  if (std::isinf(f)) return put(first, last, f < 0 ? "-inf" : "inf");
  // The sign is set aside because the digits below come from the absolute value; it also lets
  // negative zero become "-0".
  std::string sign = std::signbit(f) ? "-" : "";
  if (f == 0) return put(first, last, sign + "0");
  // The fewest significant digits that read back as f (nine always do).
  char buf[48];
  // Precision counts digits after the point, so 0 to 8 tries one to nine significant digits. 0.1f
  // stops at once with "1e-01".
  for (int precision = 0; precision < 9; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*e", precision, static_cast<double>(std::fabs(f)));
    if (std::strtof(buf, nullptr) == std::fabs(f)) break;
  }
  std::string digits;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p != '.') digits += *p;
  // p stands on the 'e', so the exponent is read after it: 1500 gives "1.5e+03", digits "15" and
  // exp 3.
  int exp = std::atoi(p + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string sci = digits.substr(0, 1);
  if (digits.size() > 1) sci += "." + digits.substr(1);
  // The exponent is written with at least two digits, as in "1e+05".
  std::string e = std::to_string(exp < 0 ? -exp : exp);
  sci += std::string(exp < 0 ? "e-" : "e+") + (e.size() < 2 ? "0" : "") + e;

  std::string fixed;
  const auto n = static_cast<int>(digits.size());
  // For 0.0015 the digits are "15" and exp is -3, so two zeros go between "0." and the digits.
  if (exp < 0) {
    fixed = "0." + std::string(static_cast<std::size_t>(-exp - 1), '0') + digits;
  } else if (n <= exp + 1) {
    // A whole number: to_chars writes its exact digits (90282311680, not 90282310000).
    char whole[48];
    std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(std::fabs(f)));
    fixed = whole;
  } else {
    // The point falls inside the digits: "12345" with exp 2 becomes "123.45".
    fixed = digits.substr(0, static_cast<std::size_t>(exp + 1)) + "." +
            digits.substr(static_cast<std::size_t>(exp + 1));
  }
  // 10000 stays fixed because "1e+04" is equally long, while 100000 becomes "1e+05".
  return put(first, last, sign + (fixed.size() <= sci.size() ? fixed : sci));
}

std::from_chars_result charsToFloat(const char* first, const char* last, float& out) {
  return parse(first, last, out);
}
std::from_chars_result charsToDouble(const char* first, const char* last, double& out) {
  return parse(first, last, out);
}

}  // namespace printf_chars

// The standard library's own where it has them.
std::to_chars_result floatToChars(char* first, char* last, float f) {
#if defined(__cpp_lib_to_chars)
  return std::to_chars(first, last, f);
#else
  return printf_chars::floatToChars(first, last, f);
#endif
}

std::from_chars_result charsToFloat(const char* first, const char* last, float& out) {
#if defined(__cpp_lib_to_chars)
  return std::from_chars(first, last, out);
#else
  return printf_chars::charsToFloat(first, last, out);
#endif
}

std::from_chars_result charsToDouble(const char* first, const char* last, double& out) {
#if defined(__cpp_lib_to_chars)
  return std::from_chars(first, last, out);
#else
  return printf_chars::charsToDouble(first, last, out);
#endif
}

}  // namespace eng
