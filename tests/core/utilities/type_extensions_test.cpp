/*
 * Checks the conversion of text and integers to enumerations, the listing of an enumeration's
 * values, and EnumValue, which carries a value together with its type. The conversions by name
 * depend on the reflection tables filled by g_registered, which runs during static initialisation,
 * ahead of the tests. Good and bad texts are kept in two parameter tables, the bad ones with the
 * exact message expected.
 */
#include <gmock/gmock.h>

#include "core/utilities/type_extensions.h"

using VantorGame::Utilities::EnumValue;
using VantorGame::Utilities::Extensions::TypeExtensions;

namespace {

// The positive values are separate bits, so a comma list can be combined: Apple, Plum is 1 | 4 =
// 5.
enum class Fruit { Apple = 1, Pear = 2, Plum = 4, Negative = -3 };
// Shares both name and number with Fruit::Apple, so only the type can tell them apart.
enum class Other { Apple = 1 };

const bool g_registered = [] {
    // Registered out of order: listing sorts by number.
    engine::reflect::RegisterEnum<Fruit>("Tests::Fruit", {{"Plum", Fruit::Plum},
                                                          {"Apple", Fruit::Apple},
                                                          {"Negative", Fruit::Negative},
                                                          {"Pear", Fruit::Pear}});
    engine::reflect::RegisterEnum<Other>("Tests::Other", {{"Apple", Other::Apple}});
    return true;
}();

struct ParseCase {
    const char* text;
    int expected;
};
class ToEnumParses : public testing::TestWithParam<ParseCase> {};
TEST_P(ToEnumParses, Text) {
    // Compared as integers because results such as 17 and 5 have no enumerator.
    EXPECT_EQ(static_cast<int>(TypeExtensions::ToEnum<Fruit>(GetParam().text)), GetParam().expected);
}
// Outer spaces are dropped, signs are read, and a number need not belong to a named value.
INSTANTIATE_TEST_SUITE_P(Table, ToEnumParses,
                         testing::Values(ParseCase{"Pear", 2}, ParseCase{"  Plum ", 4}, ParseCase{"2", 2},
                                         ParseCase{"17", 17}, ParseCase{"-3", -3}, ParseCase{"+4", 4},
                                         ParseCase{"Apple, Plum", 5}));

struct FailCase {
    const char* text;
    const char* message;
};
class ToEnumRefuses : public testing::TestWithParam<FailCase> {};
TEST_P(ToEnumRefuses, Text) {
    // Caught by hand so that the message can be compared; an exception of another type escapes and
    // fails the test.
    try {
        TypeExtensions::ToEnum<Fruit>(GetParam().text);
        ADD_FAILURE() << "parsed " << GetParam().text;
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), GetParam().message);
    }
}
// 99999999999 is above 2147483647, the largest Int32. 2x is looked up as a name, not cut down to
// 2.
INSTANTIATE_TEST_SUITE_P(
    Table, ToEnumRefuses,
    testing::Values(FailCase{"pear", "Requested value 'pear' was not found."},
                    FailCase{"Apple, Kiwi", "Requested value 'Apple, Kiwi' was not found."},
                    FailCase{"   ", "Must specify valid information for parsing in the string."},
                    FailCase{"99999999999", "Value was either too large or too small for an Int32."},
                    FailCase{"2x", "Requested value '2x' was not found."}));

TEST(TypeExtensions, ToEnumOfAnyIntegerGivesAValue) {
    EXPECT_EQ(TypeExtensions::ToEnum<Fruit>(2), Fruit::Pear);
    EXPECT_EQ(static_cast<int>(TypeExtensions::ToEnum<Fruit>(12345)), 12345);
}

TEST(TypeExtensions, ValuesAscendByNumber) {
    // The order is signed, so -3 comes before 1, 2 and 4.
    EXPECT_THAT(TypeExtensions::Values<Fruit>(),
                testing::ElementsAre(Fruit::Negative, Fruit::Apple, Fruit::Pear, Fruit::Plum));
    try {
        TypeExtensions::Values<int>();
        ADD_FAILURE() << "int listed as an enumeration";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Type provided must be an Enum.");
    }
}

TEST(EnumValue, KnowsItsTypeAndName) {
    const EnumValue pear = Fruit::Pear;
    EXPECT_EQ(pear, Fruit::Pear);
    EXPECT_NE(pear, Fruit::Apple);
    EXPECT_NE(EnumValue(Fruit::Apple), EnumValue(Other::Apple)) << "same number, other enumeration";
    EXPECT_EQ(pear.Name(), "Pear");
    // A value with no registered name gives its number as text.
    EXPECT_EQ(EnumValue(static_cast<Fruit>(9)).Name(), "9");
    EXPECT_EQ(pear.As<Fruit>(), Fruit::Pear);
}

}  // namespace
