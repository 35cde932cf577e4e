// The C library's floating-point conversions (what the browser build uses)
// against the C++ library's, which this build has: the same text, the same
// values, the same refusals.
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include <gmock/gmock.h>

#include "engine/base/charconv.h"

namespace {

using engine::text::detail::PrintfToChars;
using engine::text::detail::StrtodFromChars;

// The conversions write no terminating zero, so r.ptr is the only mark of where the text ends. A
// failed conversion is reported here but does not stop the test.
std::string Text(std::to_chars_result r, char* first) {
    EXPECT_EQ(r.ec, std::errc());
    return std::string(first, r.ptr);
}

// Signed zeros, the smallest subnormal and normal values, the largest finite one and infinity are
// the edges of the type. 9007199254740993 is 2^53 + 1, which no double holds, so it is stored as
// 9007199254740992.
const double kDoubles[] = {0.0,
                           -0.0,
                           1.0,
                           0.1,
                           -2.5,
                           1.0 / 3.0,
                           123456789.125,
                           1e21,
                           5e-324,
                           std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::min(),
                           9007199254740993.0,
                           0.30000000000000004,
                           std::numeric_limits<double>::infinity()};

// 16777217 is 2^24 + 1 and is stored as 16777216, the float counterpart of the case above.
const float kFloats[] = {0.0f, 1.0f,    0.1f,    -2.5f,  1.0f / 3.0f, 16777217.0f, 3.4028235e38f,
                         1e-45f, 1.17549435e-38f, 0.3f, 100.0f, 7.0e-10f};

TEST(PrintfToChars, ShortestDigitsMatchTheLibrarysForEveryKindOfDouble) {
    for (double v : kDoubles) {
        char mine[64], theirs[64];
        // The flag false marks v as a double, and -1 in place of a precision asks for the shortest
        // digits that read back.
        const std::string a = Text(PrintfToChars(mine, mine + sizeof mine, v, false, -1), mine);
        const std::string b =
            Text(std::to_chars(theirs, theirs + sizeof theirs, v, std::chars_format::scientific), theirs);
        EXPECT_EQ(a, b) << v;
    }
}

TEST(PrintfToChars, ShortestDigitsOfAFloatAreTheFloatsNotTheDoubles) {
    for (float v : kFloats) {
        char mine[64], theirs[64];
        // With the flag true the digits need only single out a float: 0.1f gives 1e-01, where the
        // same value as a double needs 1.0000000149011612e-01.
        const std::string a = Text(PrintfToChars(mine, mine + sizeof mine, v, true, -1), mine);
        const std::string b =
            Text(std::to_chars(theirs, theirs + sizeof theirs, v, std::chars_format::scientific), theirs);
        EXPECT_EQ(a, b) << v;
    }
}

TEST(PrintfToChars, ExactExpansionsMatchTheLibrarysToTheLastDigit) {
    for (double v : kDoubles) {
        // 1074 decimals spell out any finite double in full, since each is a multiple of 2^-1074.
        for (int precision : {0, 3, 17, 1074}) {
            // The longest text is a sign, a digit, the point, 1074 decimals and an exponent such
            // as e-324, 1082 characters in all.
            static char mine[1200], theirs[1200];
            const std::string a = Text(PrintfToChars(mine, mine + sizeof mine, v, false, precision), mine);
            const std::string b = Text(
                std::to_chars(theirs, theirs + sizeof theirs, v, std::chars_format::scientific, precision), theirs);
            EXPECT_EQ(a, b) << v << " at " << precision;
        }
    }
}

TEST(PrintfToChars, RefusesABufferTooSmallAndWritesNothingPastIt) {
    char buffer[8] = "xxxxxxx";
    // Four characters are offered, while 1.23456e+02 needs eleven.
    const auto r = PrintfToChars(buffer, buffer + 4, 123.456, false, -1);
    EXPECT_EQ(r.ec, std::errc::value_too_large);
    EXPECT_EQ(r.ptr, buffer + 4);
    EXPECT_EQ(std::string_view(buffer + 4, 3), "xxx");
}

struct ParseCase {
    const char* text;
};

class StrtodFromCharsTest : public testing::TestWithParam<ParseCase> {};

// The library and the fall-back agree on what is read, where reading stops,
// the error, and on leaving the value alone when refusing.
TEST_P(StrtodFromCharsTest, ReadsAsTheLibraryReads) {
    const std::string_view text = GetParam().text;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // Both widths matter: 1e39 is an ordinary double but overflows a float.
    for (const bool isFloat : {false, true}) {
        // None of the texts reads as 42, so a 42 left here shows that a refusal did not touch the
        // value.
        double mine = 42.0;
        const auto a = StrtodFromChars(first, last, mine, isFloat);
        std::from_chars_result b;
        double theirs = 42.0;
        if (isFloat) {
            float f = 42.0f;
            b = std::from_chars(first, last, f);
            // Widening a float to double is exact, so the comparisons below can ask for equality.
            theirs = f;
        } else {
            b = std::from_chars(first, last, theirs);
        }
        EXPECT_EQ(a.ec, b.ec) << text << (isFloat ? " as float" : " as double");
        EXPECT_EQ(a.ptr - first, b.ptr - first) << text;
        // NaN is unequal even to itself and needs its own branch; in the other one signbit tells
        // -0 from 0, which compare equal.
        if (std::isnan(theirs)) {
            EXPECT_TRUE(std::isnan(mine)) << text;
        } else {
            EXPECT_EQ(mine, theirs) << text;
            EXPECT_EQ(std::signbit(mine), std::signbit(theirs)) << text;
        }
    }
}

// Several texts are ones strtod takes and from_chars does not: "+1" and " 1" must be refused, and
// "0x1p3" must read as 0 and stop at the x.
INSTANTIATE_TEST_SUITE_P(Texts, StrtodFromCharsTest,
                         testing::Values(ParseCase{"1"}, ParseCase{"-0"}, ParseCase{"0.1"}, ParseCase{".5"},
                                         ParseCase{"-.5e3"}, ParseCase{"1e"}, ParseCase{"1e+"}, ParseCase{"2.5x"},
                                         ParseCase{"0x1p3"}, ParseCase{"-0X10"}, ParseCase{"inf"},
                                         ParseCase{"-infinity"}, ParseCase{"nan"}, ParseCase{"1e400"},
                                         ParseCase{"1e-400"}, ParseCase{"1e39"}, ParseCase{"1e-46"},
                                         ParseCase{"3.4028235e38"}, ParseCase{"0.30000000000000004"},
                                         ParseCase{""}, ParseCase{"-"}, ParseCase{"+1"}, ParseCase{" 1"},
                                         ParseCase{"\t1"}, ParseCase{"e5"}));

}  // namespace
