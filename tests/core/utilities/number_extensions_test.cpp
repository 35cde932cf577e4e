/*
 * Runs the three number forms of Remap and the label writer AbbreviateNumber over fixed inputs and
 * compares the results. The rows of the remap table go through both the float and the double form,
 * so the two must agree on mapping, clamping and refused ranges. The int form has its own test
 * because it drops fractions and can leave the range of int.
 */
#include <gmock/gmock.h>

#include "core/utilities/number_extensions.h"
#include "support/number_cases.h"

using VantorGame::Utilities::Extensions::NumberExtensions;

namespace {

struct RemapCase {
    float number, xMin, xMax, yMin, yMax;
    bool clamp;
    float expected;
};
class FloatRemap : public testing::TestWithParam<RemapCase> {};
TEST_P(FloatRemap, Maps) {
    const auto& c = GetParam();
    EXPECT_FLOAT_EQ(NumberExtensions::Remap(c.number, c.xMin, c.xMax, c.yMin, c.yMax, c.clamp), c.expected);
    EXPECT_DOUBLE_EQ(NumberExtensions::Remap(double(c.number), double(c.xMin), double(c.xMax), double(c.yMin),
                                             double(c.yMax), c.clamp),
                     double(c.expected));
}
// 5 lies halfway through 0..10, so it lands halfway through 0..100, at 50. 15 overshoots to 150
// unless clamped to 100. With a reversed source and clamp on, 500 is not mapped but still clamped
// to 100.
INSTANTIATE_TEST_SUITE_P(
    Table, FloatRemap,
    testing::Values(RemapCase{5, 0, 10, 0, 100, false, 50}, RemapCase{15, 0, 10, 0, 100, true, 100},
                    RemapCase{15, 0, 10, 0, 100, false, 150}, RemapCase{-5, 0, 10, 0, 100, true, 0},
                    // A reversed or empty source range is not mapped.
                    RemapCase{5, 10, 0, 0, 100, false, 5}, RemapCase{5, 3, 3, 0, 100, false, 5},
                    RemapCase{500, 10, 0, 0, 100, true, 100},
                    // Clamping tests yMin first, then yMax.
                    RemapCase{5, 0, 10, 100, 0, true, 100}));

TEST(NumberExtensions, DoubleFormComputesInFloat) {
    // 1/3 in float, widened: not the double 1/3.
    EXPECT_EQ(NumberExtensions::Remap(1.0, 0.0, 3.0, 0.0, 1.0, false), static_cast<double>(1.0f / 3.0f));
}

TEST(NumberExtensions, IntFormTruncatesThenClamps) {
    // 5/10 of 3 is 1.5, which truncates to 1; rounding would give 2.
    EXPECT_EQ(NumberExtensions::Remap(5, 0, 10, 0, 3, false), 1);
    EXPECT_EQ(NumberExtensions::Remap(-5, 0, 10, 0, 3, false), -1);  // -1.5 truncated toward zero
    EXPECT_EQ(NumberExtensions::Remap(-5, 0, 10, 0, 3, true), 0);
    EXPECT_EQ(NumberExtensions::Remap(5, 10, 0, 0, 3, false), 5);
    // The mapped value is 2e10, beyond int, and the minimum of int is expected, not a saturated
    // maximum.
    EXPECT_EQ(NumberExtensions::Remap(2000000000, 0, 1, 0, 10, false), std::numeric_limits<int>::min());
}

using AbbreviationCase = sinkhole::test::NumberText<float>;
class Abbreviate : public testing::TestWithParam<AbbreviationCase> {};
TEST_P(Abbreviate, Labels) {
    EXPECT_EQ(NumberExtensions::AbbreviateNumber(GetParam().value), GetParam().text);
}
// The suffix is chosen before rounding: 999999 becomes 999.999K and then 1000.0K, not 1.0M, and
// 999.6 stays below the K threshold yet prints as 1000. Negative values get no suffix.
INSTANTIATE_TEST_SUITE_P(Table, Abbreviate,
                         testing::Values(AbbreviationCase{1500, "1.5K"}, AbbreviationCase{2500000, "2.5M"},
                                         AbbreviationCase{999, "999"}, AbbreviationCase{999999, "1000.0K"},
                                         AbbreviationCase{1000, "1.0K"}, AbbreviationCase{-5000, "-5000"},
                                         AbbreviationCase{3e9f, "3.0B"}, AbbreviationCase{999.6f, "1000"},
                                         AbbreviationCase{0.4f, "0"}));

}  // namespace
