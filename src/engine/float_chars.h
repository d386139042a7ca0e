// Shortest float text and float parsing with <charconv>'s results, also where the standard
// library lacks the floating-point forms of to_chars and from_chars (libc++ before 14).
#pragma once

#include <charconv>

namespace eng {

// As std::to_chars(first, last, f): the fewest digits that read back as exactly f, in fixed or
// scientific form, whichever is shorter (fixed on a tie).
std::to_chars_result floatToChars(char* first, char* last, float f);
// As std::from_chars with the general format: no leading '+' or space, "inf" and "nan" read.
std::from_chars_result charsToFloat(const char* first, const char* last, float& out);
std::from_chars_result charsToDouble(const char* first, const char* last, double& out);

// The same through printf and strtod, used where <charconv> lacks them; kept in every build
// so the tests can hold it against the standard library's answers.
namespace printf_chars {
std::to_chars_result floatToChars(char* first, char* last, float f);
std::from_chars_result charsToFloat(const char* first, const char* last, float& out);
std::from_chars_result charsToDouble(const char* first, const char* last, double& out);
}  // namespace printf_chars

}  // namespace eng
