// Number patterns ("0.0", "0", "D3", "N2", "#,##0.##", ...) turned into text under
// one culture, the invariant one: '.' decimal point, ',' between groups of three
// digits, '-' before negative numbers, "NaN", "Infinity" and "-Infinity".
// NumberFormatInfo holds those symbols; InvariantInfo() is the only culture this
// layer ships, and every helper that formats numbers takes it as its default.
//
// A format is either standard (one letter and at most two digits of precision) or
// a custom pattern (anything else).
//
// Standard formats (the letter's case picks "E" or "e", "X" or "x"):
//   "" or G[n]  general: the shortest text that reads back as the same value, or n
//               significant digits; scientific ("1.5E+20") when the exponent reaches
//               the precision (15 for double, 7 for float, n when given) or is below -5
//   R           the shortest round-trip text (floating point only)
//   D[n]        integers only: at least n digits, zero-padded
//   F[n]        fixed, n decimals (default 2)
//   N[n]        fixed with group separators, n decimals (default 2)
//   E[n]        scientific, n decimals (default 6), exponent of at least 3 digits
//   P[n]        times 100, n decimals (default 2), then " %"
//   X[n]        integers only: hexadecimal (two's complement for negatives), at least n digits
// Custom patterns:
//   0  a digit, or a zero where the number has none
//   #  a digit, or nothing
//   .  the decimal point (the first one; shown only when decimals follow)
//   ,  group separator between integer placeholders; directly before the point (or
//      at the end of the placeholders) it divides the number by 1000 instead
//   %  multiplies by 100 and shows the percent symbol
//   'text', "text", \c  literal text; any other character is literal too
//   ;  separates sections: positive;negative;zero. A value that its section
//      rounds to zero is that zero: the zero section writes it when there is one,
//      else the first section (so -0.001 with "0.0;(0.0)" gives "0.0")
// Scientific notation inside a custom pattern ("0.0E+0") is not supported and
// throws; use the standard E format.
//
// Rounding: a float is first taken to 7 significant digits and a double to 15 for
// custom patterns (as the platform the patterns come from does, so that 999.999f
// with "0.0" gives "1000.0"); then the exact decimal value is rounded half away
// from zero to the places the format shows. Standard formats round the exact value.
// A value that rounds to zero is written without a minus sign.
//
// Errors: a standard letter this formatter does not know, D or X on a floating
// point value, or a precision above 99 throws std::invalid_argument with the
// message "Format specifier was invalid.". These functions throw nothing else.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace VantorGame::Utilities {

struct NumberFormatInfo {
    std::string decimalSeparator = ".";
    std::string groupSeparator = ",";
    std::string negativeSign = "-";
    std::string percentSymbol = "%";
    std::string nanSymbol = "NaN";
    std::string positiveInfinitySymbol = "Infinity";
    std::string negativeInfinitySymbol = "-Infinity";

    static const NumberFormatInfo& InvariantInfo();
};

namespace NumberFormat {

std::string Format(std::int64_t value, std::string_view format,
                   const NumberFormatInfo& info = NumberFormatInfo::InvariantInfo());
std::string Format(int value, std::string_view format,
                   const NumberFormatInfo& info = NumberFormatInfo::InvariantInfo());
std::string Format(float value, std::string_view format,
                   const NumberFormatInfo& info = NumberFormatInfo::InvariantInfo());
std::string Format(double value, std::string_view format,
                   const NumberFormatInfo& info = NumberFormatInfo::InvariantInfo());

}  // namespace NumberFormat

}  // namespace VantorGame::Utilities
