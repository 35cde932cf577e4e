// Floating-point std::to_chars and std::from_chars, also where the C++ library
// lacks them (the browser build's libc++ 14 has only the integer ones). Where
// the library has them these are the library's; elsewhere the C library's
// printf and strtod do the work, with the same results (tests hold the two
// together). Use these instead of the std:: calls for float and double.
#pragma once

#include <charconv>

namespace engine::text {

// The shortest digits that read back as exactly `value`, in scientific form
// ("1.25e+02"), as std::to_chars(first, last, value, std::chars_format::scientific).
std::to_chars_result ToCharsScientific(char* first, char* last, float value);
std::to_chars_result ToCharsScientific(char* first, char* last, double value);
// With `precision` digits after the point, correctly rounded (the exact value
// of any double fits in 1074).
std::to_chars_result ToCharsScientific(char* first, char* last, double value, int precision);

// A decimal number as std::from_chars reads one (chars_format::general): no
// leading space or '+', no hexadecimal; "inf" and "nan" are read; out of range,
// `value` is left as it was.
std::from_chars_result FromChars(const char* first, const char* last, float& value);
std::from_chars_result FromChars(const char* first, const char* last, double& value);

namespace detail {
// The C library's versions, used where the C++ library has none; declared here
// so that tests compare them with the library's where it has both. A negative
// `precision` asks for the shortest digits.
std::to_chars_result PrintfToChars(char* first, char* last, double value, bool isFloat, int precision);
std::from_chars_result StrtodFromChars(const char* first, const char* last, double& value, bool isFloat);
}  // namespace detail

}  // namespace engine::text
