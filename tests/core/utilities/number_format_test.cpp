/*
 * Pins down the text that Format writes for doubles, floats, ints and 64-bit integers. Tables pair
 * a value and a format string with the exact output, covering custom patterns, the lettered
 * standard formats and the empty format. The argument's type matters as well as its value: it sets
 * how many digits are kept before a custom pattern rounds, how wide hexadecimal is and which
 * letters are accepted. Formats that cannot be written must throw, and separators can be swapped
 * by passing other symbols.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <limits>

#include "core/utilities/number_format.h"
#include "support/number_cases.h"

using VantorGame::Utilities::NumberFormat::Format;

namespace {

using Case = sinkhole::test::FormattedNumber<double>;

class DoubleFormat : public testing::TestWithParam<Case> {};
TEST_P(DoubleFormat, Writes) {
    EXPECT_EQ(Format(GetParam().value, GetParam().format), GetParam().text);
}
// The comma before K divides by a thousand: 1234567 becomes 1234.567 and then 1,235K. Digits fill
// the placeholders from the right, which is how the phone pattern gets its area code, and surplus
// digits are kept, so 12345 under "00" loses nothing. General form turns to an exponent when the
// digits before the point exceed the precision (15 by default, 2 in G2) or the exponent falls
// below -4, hence 0.0001 but 1E-05.
INSTANTIATE_TEST_SUITE_P(
    Table, DoubleFormat,
    testing::Values(
        // Custom patterns: rounding half away from zero on the exact value.
        Case{1.5, "0.0", "1.5"}, Case{999.999, "0.0", "1000.0"}, Case{0.25, "0.0", "0.3"},
        Case{-0.25, "0.0", "-0.3"}, Case{2.5, "0", "3"}, Case{-2.5, "0", "-3"}, Case{0.4, "0", "0"},
        Case{-0.04, "0.0", "0.0"}, Case{-5000, "0", "-5000"}, Case{0, "#", ""}, Case{0.5, "#.##", ".5"},
        Case{1, "0.##", "1"}, Case{1234567.891, "#,##0.00", "1,234,567.89"},
        Case{1234567, "#,##0,K", "1,235K"}, Case{0.125, "0.0%", "12.5%"}, Case{42, "'n='0", "n=42"},
        Case{42, "\\#0", "#42"}, Case{5551234567.0, "(###) ###-####", "(555) 123-4567"},
        Case{7, "000", "007"}, Case{12345, "00", "12345"}, Case{-3, "0;(0)", "(3)"},
        Case{0, "0;(0);zero", "zero"}, Case{0.001, "0.0;-0.0;zero", "zero"},
        Case{1.005, "0.00", "1.01"},  // 15 digits first: 1.00500000000000 rounds up
        // Standard formats.
        Case{1.005, "F2", "1.00"},  // the exact value is 1.00499999...
        Case{2.5, "F0", "3"}, Case{1234.5678, "N2", "1,234.57"}, Case{-1234.5, "N0", "-1,235"},
        Case{1234.5678, "E2", "1.23E+003"}, Case{0.000123, "e3", "1.230e-004"}, Case{0.1234, "P1", "12.3 %"},
        Case{0.1, "", "0.1"}, Case{1e15, "", "1E+15"}, Case{123456789012345.0, "", "123456789012345"},
        Case{0.0001, "G", "0.0001"}, Case{0.00001, "G", "1E-05"}, Case{1234.5678, "G6", "1234.57"},
        Case{1234.5678, "G2", "1.2E+03"}, Case{0.1 + 0.2, "R", "0.30000000000000004"},
        // Special values ignore the format.
        Case{std::numeric_limits<double>::quiet_NaN(), "0.0", "NaN"},
        Case{std::numeric_limits<double>::infinity(), "F2", "Infinity"},
        Case{-std::numeric_limits<double>::infinity(), "", "-Infinity"}));

// A non-zero value that rounds to zero is a zero: the zero section writes it when
// there is one, else the first section, without a sign. The negative section kept
// it and wrote "(0.0)"; a zero section wrote the unrounded value ("0.0004").
class RoundedToZero : public testing::TestWithParam<Case> {};
TEST_P(RoundedToZero, NegativeValueRoundingToZeroKeptTheNegativeSection) {
    EXPECT_EQ(Format(GetParam().value, GetParam().format), GetParam().text);
    // The same row is repeated as a float, because that type is first rounded to seven digits and
    // must still choose the same section.
    EXPECT_EQ(Format(static_cast<float>(GetParam().value), GetParam().format), GetParam().text);
}
// -0.04 would vanish at one decimal, but -0.05 rounds away from zero to -0.1, so it stays negative
// and keeps the parentheses. An empty second section, as in "0.0;;zero" or "0.0;", does not blank
// out a negative value that rounds to zero.
INSTANTIATE_TEST_SUITE_P(Sections, RoundedToZero,
                         testing::Values(Case{-0.001, "0.0;(0.0)", "0.0"}, Case{-0.4, "0;(0)", "0"},
                                         Case{-0.001, "0.0;(0.0);zero", "zero"},
                                         Case{-0.0004, "0.000;(0.000);0.0000", "0.0000"},
                                         Case{0.0004, "0.000;(0.000);0.0000", "0.0000"},
                                         Case{-0.001, "0.0;;zero", "zero"}, Case{-0.001, "0.0;", "0.0"},
                                         Case{-0.05, "0.0;(0.0)", "(0.1)"}));

TEST(NumberFormat, FloatsRoundToSevenDigitsFirstInCustomPatterns) {
    EXPECT_EQ(Format(999.999f, "0.0"), "1000.0");
    EXPECT_EQ(Format(1.5f, "0.0"), "1.5");
    // 0.1f is 0.100000001490116...; seven digits give 0.1000000.
    EXPECT_EQ(Format(0.1f, "0.000000000"), "0.100000000");
    EXPECT_EQ(Format(0.1f, ""), "0.1");
    // 1e7 has eight digits before the point, one more than a float's seven, so it takes an
    // exponent; 1234567 has exactly seven and is written out.
    EXPECT_EQ(Format(1e7f, ""), "1E+07");
    EXPECT_EQ(Format(1234567.0f, ""), "1234567");
}

using IntCase = sinkhole::test::FormattedNumber<int>;
class IntFormat : public testing::TestWithParam<IntCase> {};
TEST_P(IntFormat, Writes) {
    EXPECT_EQ(Format(GetParam().value, GetParam().format), GetParam().text);
}
// D3 counts digits without the sign, so -7 becomes -007. Hexadecimal shows the two's complement
// bits, eight digits for -1. The minimum of int is listed because its magnitude does not fit in an
// int, so a plain negation would overflow. G3 keeps three significant digits of 12345 and needs an
// exponent for the rest.
INSTANTIATE_TEST_SUITE_P(Table, IntFormat,
                         testing::Values(IntCase{7, "D3", "007"}, IntCase{-7, "D3", "-007"},
                                         IntCase{1234, "D", "1234"}, IntCase{1234567, "", "1234567"},
                                         IntCase{1234567, "N0", "1,234,567"}, IntCase{255, "X", "FF"},
                                         IntCase{255, "x4", "00ff"}, IntCase{-1, "X", "FFFFFFFF"},
                                         IntCase{12, "F1", "12.0"},
                                         IntCase{std::numeric_limits<int>::min(), "", "-2147483648"},
                                         IntCase{5, "0.0", "5.0"}, IntCase{12345, "G3", "1.23E+04"}));

TEST(NumberFormat, SixtyFourBitHexUsesAllSixtyFourBits) {
    // Sixteen digits are expected: narrowing the value to int on the way would give only eight.
    EXPECT_EQ(Format(std::int64_t{-1}, "X"), "FFFFFFFFFFFFFFFF");
}

TEST(NumberFormat, RefusesWhatItCannotWrite) {
    // D and X are refused here because the value is a double; the int table accepts both. F is a
    // known letter, so F100 is refused for its precision.
    const std::pair<double, const char*> cases[] = {
        {1.5, "D"}, {1.5, "X2"}, {1.0, "C"}, {1.0, "Z"}, {1.0, "F100"}};
    for (const auto& [value, format] : cases) {
        try {
            Format(value, format);
            // This records a failure without leaving the loop, so the remaining formats are still
            // tried.
            ADD_FAILURE() << format << " was accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "Format specifier was invalid.") << format;
        }
    }
    EXPECT_THROW(Format(1.0, "0.0E+0"), std::invalid_argument);
    // R is accepted for a double but refused for an int.
    EXPECT_THROW(Format(1, "R"), std::invalid_argument);
}

TEST(NumberFormat, TakesOtherSymbols) {
    // Only the output changes. In the pattern itself a comma still means grouping and a point
    // still marks the decimals.
    VantorGame::Utilities::NumberFormatInfo comma;
    comma.decimalSeparator = ",";
    comma.groupSeparator = ".";
    EXPECT_EQ(Format(1234.5, "#,##0.0", comma), "1.234,5");
}

}  // namespace
