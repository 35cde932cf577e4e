// number_text: floating-point numbers to and from text, alike on every standard
// library this tree builds with (some lack the floating-point calls of
// <charconv>). Text is never localised: '.' is the decimal point.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The shortest text that reads back as exactly `value` ("0.1", "1e+23", "-2.5",
// "inf", "nan"): the digits std::to_chars would give, in fixed or exponent form,
// whichever is shorter.
std::string ShortestText(double value);
std::string ShortestText(float value);

// `value` in scientific form with `decimals` digits after the point, rounded to
// nearest ("1.000e-01"). 1074 decimals spell any double's exact value.
std::string ScientificText(double value, int decimals);

// The float that the whole of `text` spells, read as std::from_chars reads it
// (a leading '-' but no '+', no spaces, no "0x"; "inf" and "nan" allowed).
// Nothing when the text is not such a number or its value is out of range.
std::optional<float> ParseFloat(std::string_view text);

namespace detail {
// ParseFloat for libraries without a floating-point std::from_chars; built
// everywhere so that tests hold it to the standard one.
std::optional<float> ParseFloatWithoutCharconv(std::string_view text);
}  // namespace detail

}  // namespace engine
