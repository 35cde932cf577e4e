// Numbers to and from text without the floating-point <charconv> calls: the
// texts must be exactly those of the library calls they stand in for.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include <gmock/gmock.h>

#include "engine/base/number_text.h"
#include "support/number_cases.h"

namespace {

using ShortestCase = sinkhole::test::NumberText<double>;
class ShortestTextTest : public testing::TestWithParam<ShortestCase> {};

TEST_P(ShortestTextTest, GivesTheShortestTextThatReadsBack) {
    EXPECT_EQ(engine::ShortestText(GetParam().value), GetParam().text);
    // Reading back alone would also accept needless digits; the comparison above rules those out.
    EXPECT_EQ(std::strtod(engine::ShortestText(GetParam().value).c_str(), nullptr), GetParam().value);
}
// The shorter of the plain and exponent forms is expected: 1e+23 takes 5 characters against 24,
// while 100 takes 3 against the 5 of 1e+02.
INSTANTIATE_TEST_SUITE_P(Values, ShortestTextTest,
                         testing::Values(ShortestCase{0.1, "0.1"}, ShortestCase{-2.5, "-2.5"},
                                         ShortestCase{1e23, "1e+23"}, ShortestCase{100, "100"},
                                         ShortestCase{1.0 / 3, "0.3333333333333333"},
                                         ShortestCase{5e-324, "5e-324"}, ShortestCase{0, "0"}));

TEST(ShortestText, AFloatGetsItsOwnShortestDigitsNotThoseOfItsDouble) {
    // The overload decides the digits: a float needs one here, while the same value as a double
    // needs 17 to be told from its neighbours.
    EXPECT_EQ(engine::ShortestText(0.1f), "0.1");
    EXPECT_EQ(engine::ShortestText(static_cast<double>(0.1f)), "0.10000000149011612");
}

TEST(ScientificText, SpellsADoublesExactValueWithEnoughDecimals) {
    EXPECT_EQ(engine::ScientificText(0.1, 3), "1.000e-01");
    EXPECT_EQ(engine::ScientificText(0.125, 0), "1e-01");  // ties to even, as to_chars
    // The exact value of the double nearest 0.1 has 55 significant digits.
    const std::string exact = engine::ScientificText(0.1, 1074);
    // 56 characters are the 55 digits and the point.
    EXPECT_EQ(exact.substr(0, 56), "1.000000000000000055511151231257827021181583404541015625");
    // Only zeros may pad the rest, so the first other character is the e of the four-character
    // exponent.
    EXPECT_EQ(exact.find_first_not_of('0', 56), exact.size() - 4);
    EXPECT_EQ(exact.substr(exact.size() - 4), "e-01");
}

// Each text against both readers: the library's and the stand-in for libraries
// without one, which must agree with it on every text.
struct ParseCase {
    // An empty optional as the value means that the text must be refused.
    const char* text;
    std::optional<float> value;
};
class ParseFloatTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseFloatTest, ReadsTheWholeTextOrNothing) {
    const auto& c = GetParam();
    // The braced list deduces one type for both function pointers, so the two readers must keep
    // the same signature.
    for (auto read : {engine::ParseFloat, engine::detail::ParseFloatWithoutCharconv}) {
        const std::optional<float> got = read(c.text);
        // This has to be an ASSERT: once both sides agree on having a value, testing got alone is
        // enough to dereference c.value below.
        ASSERT_EQ(got.has_value(), c.value.has_value()) << c.text;
        if (got && std::isnan(*c.value)) {
            EXPECT_TRUE(std::isnan(*got)) << c.text;
        } else if (got) {
            EXPECT_EQ(*got, *c.value) << c.text;
        }
    }
}
constexpr float kInf = std::numeric_limits<float>::infinity();
// A readable start is not enough: "1 " and "1e" are refused as a whole. Values out of range are
// refused too, not turned into infinity or zero, as with 1e39 and 1e-60, while the subnormal 1e-45
// is still accepted.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseFloatTest,
    testing::Values(ParseCase{"1.5", 1.5f}, ParseCase{"-0.25", -0.25f}, ParseCase{".5", 0.5f},
                    ParseCase{"5.", 5.0f}, ParseCase{"2e3", 2000.0f}, ParseCase{"2E-1", 0.2f},
                    ParseCase{"0.1", 0.1f}, ParseCase{"1e-45", 1e-45f}, ParseCase{"inf", kInf},
                    ParseCase{"-Infinity", -kInf}, ParseCase{"nan", std::numeric_limits<float>::quiet_NaN()},
                    ParseCase{"", std::nullopt}, ParseCase{"-", std::nullopt}, ParseCase{".", std::nullopt},
                    ParseCase{"+1", std::nullopt}, ParseCase{" 1", std::nullopt}, ParseCase{"1 ", std::nullopt},
                    ParseCase{"1e", std::nullopt}, ParseCase{"1e+", std::nullopt}, ParseCase{"0x10", std::nullopt},
                    ParseCase{"1.2.3", std::nullopt}, ParseCase{"--1", std::nullopt},
                    ParseCase{"1e39", std::nullopt}, ParseCase{"1e-60", std::nullopt}));

}  // namespace
