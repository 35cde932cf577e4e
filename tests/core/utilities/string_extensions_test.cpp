/*
 * Covers the text helpers: cutting to a length, filling placeholders from an object's members,
 * taking the text between two anchors and emptying tagged spans. The placeholder tests register a
 * component with fields of many kinds plus some methods, since member names are resolved through
 * the type registry. A placeholder is looked up by name, its value is turned into text with the
 * optional format after the colon, and an unknown name leaves the placeholder as written. Values
 * without a text form, unsuitable formats and missing anchors throw.
 */
#include <gmock/gmock.h>

#include "core/utilities/string_extensions.h"
#include "engine/scene/scene.h"

using VantorGame::Utilities::NumberFormatInfo;
using VantorGame::Utilities::Extensions::StringComparison;
using VantorGame::Utilities::Extensions::StringExtensions;

namespace {

enum class Mood { Calm, Angry };
// The values are not the positions, so writing High as 5 shows that the number comes from the
// enumerator and not from its index.
enum class Tone { Low = 1, High = 5 };

// A component with fields of every kind and two read-only properties.
class Person : public engine::Component {
public:
    int age = 7;
    float height = 1.755f;
    bool adult = false;
    std::string nickname = "Bo";
    Mood mood = Mood::Angry;
    Tone tone = Tone::High;
    engine::Vector3 home{1, 2.5f, -3};
    engine::Ref<engine::SceneObject> friendObject;
    std::vector<int> scores{1, 2};
    int presses = 0;

    int Age() const { return age * 10; }  // the property wins over the field of the same name
    std::string Greeting() const { return "hi " + nickname; }
    void Press() { ++presses; }
    Tone Pitch() const { return tone; }
};

const bool g_registered = [] {
    engine::reflect::RegisterEnum<Mood>("Tests::Mood", {{"Calm", Mood::Calm}, {"Angry", Mood::Angry}});
    engine::reflect::RegisterEnum<Tone>("Tests::Tone", {{"Low", Tone::Low}, {"High", Tone::High}});
    // Age and Press are each registered both as a field and as a method. Age returns a value and
    // wins, giving 70 instead of 7, while Press returns nothing and so the field is used.
    engine::reflect::Register<Person>("Tests::Person")
        .Base<engine::Component>()
        .Field("Age", &Person::age)
        .Field("age", &Person::age)
        .Field("height", &Person::height)
        .Field("adult", &Person::adult)
        .Field("nickname", &Person::nickname)
        .Field("mood", &Person::mood)
        .Field("tone", &Person::tone)
        .Field("home", &Person::home)
        .Field("friendObject", &Person::friendObject)
        .Field("scores", &Person::scores)
        .Field("Press", &Person::presses)
        .Method("Age", &Person::Age)
        .Method("Greeting", &Person::Greeting)
        .Method("Press", &Person::Press)
        .Method("Pitch", &Person::Pitch);
    return true;
}();

TEST(StringExtensions, Truncate) {
    EXPECT_EQ(StringExtensions::Truncate("abcdefghij", 4), "abcd");
    EXPECT_EQ(StringExtensions::Truncate("abcdefghij", 10), "abcdefghij");
    EXPECT_EQ(StringExtensions::Truncate("abcdefghij", 12), "abcdefghij");
    // Empty text is returned before the length is checked, so a negative length throws only when
    // there is something to cut.
    EXPECT_EQ(StringExtensions::Truncate("", -1), "");
    // Length counts characters, not bytes: the second character takes two bytes, so the result is
    // three bytes long.
    EXPECT_EQ(StringExtensions::Truncate("h\xC3\xA9llo", 2), "h\xC3\xA9")
        << "a character is never cut in half";
    EXPECT_THROW(StringExtensions::Truncate("abc", -1), std::out_of_range);
}

class ToStringTest : public testing::Test {
protected:
    std::string Format(std::string_view format) {
        return StringExtensions::ToString(*person, format, NumberFormatInfo::InvariantInfo());
    }
    engine::World world;
    // The world owns the component, so this pointer is valid only as long as the world above it.
    Person* person = world.CreateObject("P").AddComponent<Person>();
};

struct PlaceholderCase {
    const char* format;
    const char* expected;
};
class ToStringPlaceholders : public ToStringTest, public testing::WithParamInterface<PlaceholderCase> {};
TEST_P(ToStringPlaceholders, Writes) {
    EXPECT_EQ(Format(GetParam().format), GetParam().expected);
}
// Without a format a vector shows two decimals per part; with "0" its 2.5 becomes 3, rounding away
// from zero. In "{{age} }" the name runs from the first brace to the first closing one, so it
// matches no member and the text stays. An empty format after the colon counts as none.
INSTANTIATE_TEST_SUITE_P(
    Table, ToStringPlaceholders,
    testing::Values(PlaceholderCase{"Age: {age:D3}", "Age: 007"}, PlaceholderCase{"{Age}", "70"},
                    PlaceholderCase{"{Missing} and {age}", "{Missing} and 7"},
                    PlaceholderCase{"{height:0.0} m", "1.8 m"}, PlaceholderCase{"{height}", "1.755"},
                    PlaceholderCase{"{adult}/{nickname}/{mood}", "False/Bo/Angry"},
                    PlaceholderCase{"{home}", "(1.00, 2.50, -3.00)"},
                    PlaceholderCase{"{home:0}", "(1, 3, -3)"}, PlaceholderCase{"{Greeting}!", "hi Bo!"},
                    PlaceholderCase{"{} {{age} }", "{} {{age} }"} /* inner text "{age" */,
                    PlaceholderCase{"no placeholders", "no placeholders"}, PlaceholderCase{"{age:}", "7"},
                    PlaceholderCase{"{unclosed", "{unclosed"}));

TEST_F(ToStringTest, AMethodRunForItsEffectIsNoProperty) {
    // If the placeholder ran the method, the count would rise to 4.
    person->presses = 3;
    EXPECT_EQ(Format("{Press}"), "3");
    EXPECT_EQ(person->presses, 3);
}

TEST_F(ToStringTest, MembersWithoutATextFormThrow) {
    // The failures have different causes: a reference and a list have no text form, a string and a
    // bool accept no format, and Q is not a number format.
    for (const char* format : {"{friendObject}", "{scores}", "{nickname:D3}", "{adult:F2}", "{age:Q}"}) {
        EXPECT_THROW(Format(format), std::invalid_argument) << format;
    }
}

// An enumeration takes the platform's enumeration formats: G and F its name (its
// number when no member has it), D its number, X the number in hexadecimal, eight
// digits for a 32-bit enumeration. Any format on one threw.
TEST_F(ToStringTest, FormatOnAnEnumerationThrew) {
    // Pitch returns the same value through a method, so its columns show that formats apply to
    // properties as well as fields. 7 matches no enumerator, so even G falls back to digits, and
    // -2 is written as its 32-bit two's complement.
    const struct {
        Tone tone;
        const char* format;
        const char* expected;
    } cases[] = {
        {Tone::High, "{tone:D}/{tone:G}", "5/High"},
        {Tone::High, "{tone:d}/{tone:g}/{tone:F}/{tone:f}", "5/High/High/High"},
        {Tone::High, "{tone:X}/{tone:x}", "00000005/00000005"},
        {Tone::Low, "{Pitch}/{Pitch:D}/{Pitch:G}", "Low/1/Low"},
        {static_cast<Tone>(7), "{tone}/{tone:D}/{tone:G}/{Pitch:G}", "7/7/7/7"},
        {static_cast<Tone>(-2), "{tone:X}", "FFFFFFFE"},
    };
    for (const auto& c : cases) {
        person->tone = c.tone;
        EXPECT_EQ(Format(c.format), c.expected) << c.format;
    }
    // D alone is accepted on an enumeration, but a digit count after it is not, unlike on an int.
    for (const char* format : {"{tone:D3}", "{tone:N}", "{Pitch:Q}"}) {
        EXPECT_THROW(Format(format), std::invalid_argument) << format;
    }
}

TEST(StringExtensions, Substring) {
    // An empty first anchor starts at the beginning of the text and an empty last one runs to its
    // end. Neither anchor is part of the result. Ignoring case affects only the search.
    const struct {
        const char* text;
        const char* from;
        const char* until;
        StringComparison comparison;
        const char* expected;
    } cases[] = {
        {"key=value;", "=", ";", StringComparison::Ordinal, "value"},
        {"key=value;", "", ";", StringComparison::Ordinal, "key=value"},
        {"key=value;", "=", "", StringComparison::Ordinal, "value;"},
        {"a;key=value;", "=", ";", StringComparison::Ordinal, "value"},  // until is looked for after from
        {"<B>bold</b>", "<b>", "</B>", StringComparison::OrdinalIgnoreCase, "bold"},
        {"=x", "=", "", StringComparison::Ordinal, "x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StringExtensions::Substring(c.text, c.from, c.until, c.comparison), c.expected) << c.text;
    }
}

TEST(StringExtensions, SubstringAnchorsThatAreMissing) {
    // In the third row the semicolon exists, but only before the equals sign, so it counts as
    // missing. The last row fails because an ordinal comparison tells b from B. The start of each
    // message names the argument at fault.
    const struct {
        const char* text;
        const char* from;
        const char* until;
        const char* message;
    } cases[] = {
        {"key=value;", "#", ";", "from: Failed to find an instance of the first anchor"},
        {"key=value;", "=", "#", "until: Failed to find an instance of the last anchor"},
        {";key=value", "=", ";", "until: Failed to find an instance of the last anchor"},
        {"<B>", "<b>", "", "from: Failed to find an instance of the first anchor"},
    };
    for (const auto& c : cases) {
        try {
            StringExtensions::Substring(c.text, c.from, c.until, StringComparison::Ordinal);
            ADD_FAILURE() << c.text;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.message) << c.text;
        }
    }
}

TEST(StringExtensions, RemoveBetween) {
    // The tags stay and only the text between them goes. In "a|b|c|d" the last bar pairs with the
    // one before it and c is removed; the first bar then has no partner, so b stays. A span
    // containing a line break is left alone, and an empty tag disables the removal.
    const struct {
        const char* source;
        const char* start;
        const char* end;
        const char* expected;
    } cases[] = {
        {"a[one]b[two]c", "[", "]", "a[]b[]c"},
        {"[a[b]c]", "[", "]", "[a[]"},  // from the right: the last ] pairs with the nearest [ before it
        {"x[keep\nthis]y[drop]", "[", "]", "x[keep\nthis]y[]"},
        {"<i>it</i> and <i>that</i>", "<i>", "</i>", "<i></i> and <i></i>"},
        {"a|b|c|d", "|", "|", "a|b||d"},
        {"no tags", "[", "]", "no tags"},
        {"a[b]", "", "]", "a[b]"},
        {"(.*)", "(", ")", "()"},  // tags are literal text
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StringExtensions::RemoveBetween(c.source, c.start, c.end), c.expected) << c.source;
    }
}

}  // namespace
