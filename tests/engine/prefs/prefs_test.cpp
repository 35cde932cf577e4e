// Values in memory and their round trip through the file.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/base/base.h"
#include "engine/prefs/prefs.h"
#include "support/scratch.h"

namespace engine {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using sinkhole::test::ReadText;
using sinkhole::test::WriteText;

// GoogleTest builds a new fixture object for each test, so every test has its own ScratchDir
// member and one path from File() that its Prefs objects share. Opening that path a second time is
// how a test sees what an earlier object left on disk.
class PrefsTest : public ::testing::Test {
  protected:
    sinkhole::test::ScratchDir scratch{"prefs"};
    std::filesystem::path File() const { return scratch.Path() / "prefs.json"; }
};

// Gives the bit pattern of a float, because == can't tell -0.0f from 0.0f and a lost sign would
// pass unnoticed. The memcpy is the well-defined way to read those bits; a pointer cast would
// break the aliasing rules.
std::uint32_t Bits(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

TEST_F(PrefsTest, IntsRoundTripThroughTheFileIncludingTheRangeEnds) {
    const std::int32_t values[] = {
        0, 1, -1, 42, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
    {
        Prefs prefs = Prefs::Open(File());
        for (std::size_t i = 0; i < std::size(values); ++i)
            EXPECT_TRUE(prefs.SetInt("i" + std::to_string(i), values[i]));
        ASSERT_TRUE(prefs.Save());
    }
    // A second object on the same path knows only what Save wrote, so values still held in the
    // first object's memory can't make the checks pass.
    Prefs reread = Prefs::Open(File());
    for (std::size_t i = 0; i < std::size(values); ++i) {
        // The default, 7, is not among the values, so a key that was lost shows up as a mismatch.
        EXPECT_EQ(reread.GetInt("i" + std::to_string(i), 7), values[i]) << i;
    }
}

TEST_F(PrefsTest, FloatsRoundTripBitForBit) {
    const float values[] = {
        0.1f,
        1.0f / 3.0f,
        -0.0f,
        16777216.0f,
        std::numeric_limits<float>::min(),
        std::numeric_limits<float>::denorm_min(),
        std::numeric_limits<float>::max(),
        std::numeric_limits<float>::lowest(),
        // The one float whose shortest form does not read back through a double.
        7.0385307e-26f,
    };
    {
        Prefs prefs = Prefs::Open(File());
        for (std::size_t i = 0; i < std::size(values); ++i)
            EXPECT_TRUE(prefs.SetFloat("f" + std::to_string(i), values[i]));
        ASSERT_TRUE(prefs.Save());
    }
    Prefs reread = Prefs::Open(File());
    for (std::size_t i = 0; i < std::size(values); ++i) {
        // 99.0f is not in the list either, so falling back to the default can't look like a
        // successful read.
        EXPECT_EQ(Bits(reread.GetFloat("f" + std::to_string(i), 99.0f)), Bits(values[i])) << values[i];
    }
}

TEST_F(PrefsTest, UnicodeKeysAndStringsRoundTrip) {
    // The last entry needs its explicit length: built from the bare literal, the string would end
    // at the NUL and hold just "a", and the test would no longer cover embedded NULs.
    const std::pair<std::string, std::string> entries[] = {
        {"name", "Zoë 日本語 ✓ 🚀"},
        {"ключ", "значение"},
        {"quotes", "say \"hi\"\\ and\nnew line\ttab"},
        {"empty", ""},
        {"", "the empty key"},
        {"nul", std::string("a\0b", 3)},
    };
    {
        Prefs prefs = Prefs::Open(File());
        for (const auto& [key, value] : entries) EXPECT_TRUE(prefs.SetString(key, value));
        EXPECT_TRUE(prefs.SetInt("✓", 5));
        ASSERT_TRUE(prefs.Save());
    }
    Prefs reread = Prefs::Open(File());
    // An empty path means that Open accepted the file as it stood, odd keys included, and did not
    // move it away.
    EXPECT_TRUE(reread.SetAsidePath().empty());
    for (const auto& [key, value] : entries) EXPECT_EQ(reread.GetString(key, "missing"), value) << key;
    EXPECT_EQ(reread.GetInt("✓"), 5);
}

TEST_F(PrefsTest, FileIsVersionedSortedAndReadable) {
    Prefs prefs = Prefs::Open(File());
    EXPECT_TRUE(prefs.SetFloat("volume", 0.1f));
    EXPECT_TRUE(prefs.SetInt("level", 3));
    EXPECT_TRUE(prefs.SetInt("coins", 12));
    EXPECT_TRUE(prefs.SetString("name", "Ana"));
    ASSERT_TRUE(prefs.Save());

    // The raw text is needed for layout, which parsing discards. The newline in the pattern below
    // ends the number: 0.1f widened to double would print as 0.10000000149011612, and the match
    // would fail at the second digit.
    const std::string text = ReadText(File());
    // Shortest form of the float, not the digits of the double it widens to.
    EXPECT_THAT(text, HasSubstr("\"volume\": 0.1\n"));
    auto doc = nlohmann::json::parse(text);
    // Comparing whole documents also rejects extra members, but it ignores their order.
    EXPECT_EQ(doc, nlohmann::json::parse(R"({"version": 1, "ints": {"coins": 12, "level": 3},
                                             "floats": {"volume": 0.1}, "strings": {"name": "Ana"}})"));
    // Order can only be checked in the text. "level" was set before "coins", so finding "coins"
    // first shows sorting by key and not by insertion.
    EXPECT_LT(text.find("\"coins\""), text.find("\"level\""));
}

TEST_F(PrefsTest, SettingAnotherTypeReplacesTheValue) {
    Prefs prefs = Prefs::Open(File());
    EXPECT_TRUE(prefs.SetInt("k", 1));
    EXPECT_TRUE(prefs.SetString("k", "text"));
    // -5 differs from the 1 stored earlier, so an int left behind under the key would be noticed.
    EXPECT_EQ(prefs.GetInt("k", -5), -5);
    EXPECT_EQ(prefs.GetString("k"), "text");
    EXPECT_TRUE(prefs.SetFloat("k", 2.5f));
    EXPECT_EQ(prefs.GetString("k", "none"), "none");
    EXPECT_EQ(prefs.GetFloat("k"), 2.5f);
    ASSERT_TRUE(prefs.Save());

    // The file holds the key once, in the section of its last type.
    auto doc = nlohmann::json::parse(ReadText(File()));
    // On a non-const document, operator[] adds null for a missing member and empty() is true for
    // null, so a section that is left out passes as well as an empty one.
    EXPECT_TRUE(doc["ints"].empty());
    EXPECT_TRUE(doc["strings"].empty());
    // 2.5 is exact in both float and double, so it can be compared directly with a double literal.
    EXPECT_EQ(doc["floats"]["k"], 2.5);
    Prefs reread = Prefs::Open(File());
    EXPECT_EQ(reread.GetFloat("k"), 2.5f);
    EXPECT_EQ(reread.GetInt("k", 9), 9);
}

TEST_F(PrefsTest, MissingKeysAndWrongTypeReadsGiveTheDefault) {
    Prefs prefs = Prefs::Open(File());
    EXPECT_TRUE(prefs.SetInt("an int", 4));
    EXPECT_TRUE(prefs.SetFloat("a float", 4.5f));
    EXPECT_TRUE(prefs.SetString("a string", "4"));

    EXPECT_EQ(prefs.GetInt("absent", 11), 11);
    EXPECT_EQ(prefs.GetFloat("absent", 1.5f), 1.5f);
    EXPECT_EQ(prefs.GetString("absent", "dflt"), "dflt");
    // Without a second argument the defaults are 0, 0.0f and the empty string.
    EXPECT_EQ(prefs.GetInt("absent"), 0);
    EXPECT_EQ(prefs.GetFloat("absent"), 0.0f);
    EXPECT_EQ(prefs.GetString("absent"), "");

    // No conversion between types, however natural it would look.
    EXPECT_EQ(prefs.GetInt("a float", -1), -1);
    // The string is "4" and the float above is 4.5, so parsing or truncating would give 4 where -1
    // is expected.
    EXPECT_EQ(prefs.GetInt("a string", -1), -1);
    EXPECT_EQ(prefs.GetFloat("an int", -1.0f), -1.0f);
    EXPECT_EQ(prefs.GetFloat("a string", -1.0f), -1.0f);
    EXPECT_EQ(prefs.GetString("an int", "d"), "d");
    EXPECT_EQ(prefs.GetString("a float", "d"), "d");
}

// Three sessions run in turn, each opening what the one before it saved: two keys, then one, then
// none.
TEST_F(PrefsTest, DeletionsAreSavedToo) {
    {
        Prefs prefs = Prefs::Open(File());
        EXPECT_TRUE(prefs.SetInt("keep", 1));
        EXPECT_TRUE(prefs.SetInt("drop", 2));
        ASSERT_TRUE(prefs.Save());
    }
    {
        Prefs prefs = Prefs::Open(File());
        prefs.DeleteKey("drop");
        // Deleting an absent key must do nothing harmful: "keep" is still there and the save below
        // succeeds.
        prefs.DeleteKey("never there");
        EXPECT_FALSE(prefs.HasKey("drop"));
        EXPECT_TRUE(prefs.HasKey("keep"));
        ASSERT_TRUE(prefs.Save());
    }
    {
        Prefs prefs = Prefs::Open(File());
        EXPECT_FALSE(prefs.HasKey("drop"));
        EXPECT_EQ(prefs.GetInt("keep"), 1);
        prefs.DeleteAll();
        EXPECT_FALSE(prefs.HasKey("keep"));
        ASSERT_TRUE(prefs.Save());
    }
    EXPECT_FALSE(Prefs::Open(File()).HasKey("keep"));
}

TEST_F(PrefsTest, ChangesStayInMemoryUntilSave) {
    {
        Prefs prefs = Prefs::Open(File());
        EXPECT_TRUE(prefs.SetInt("saved", 1));
        ASSERT_TRUE(prefs.Save());
        // Set after the last Save, so destroying the object at the end of this block must not
        // write it out.
        EXPECT_TRUE(prefs.SetInt("unsaved", 2));
    }
    Prefs reread = Prefs::Open(File());
    EXPECT_TRUE(reread.HasKey("saved"));
    EXPECT_FALSE(reread.HasKey("unsaved"));
}

TEST_F(PrefsTest, MissingFileIsAnEmptyStoreAndNothingIsWrittenUntilSave) {
    log::Capture capture;
    const auto file = scratch.Path() / "not" / "yet" / "prefs.json";
    Prefs prefs = Prefs::Open(file);
    EXPECT_FALSE(prefs.HasKey("anything"));
    EXPECT_TRUE(prefs.SetAsidePath().empty());
    // A missing file is an ordinary first start, so it is not logged.
    EXPECT_TRUE(capture.Lines().empty());
    // Checks the topmost missing folder, so merely creating the parents during Open would fail
    // here too.
    EXPECT_FALSE(std::filesystem::exists(scratch.Path() / "not"));

    EXPECT_TRUE(prefs.SetInt("a", 1));
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(Prefs::Open(file).GetInt("a"), 1);
    EXPECT_THAT(scratch.Listing(file.parent_path()), ElementsAre("prefs.json"));
}

TEST_F(PrefsTest, ValuesJsonCannotHoldAreRefusedAndLogged) {
    Prefs prefs = Prefs::Open(File());
    ASSERT_TRUE(prefs.SetFloat("f", 1.0f));
    ASSERT_TRUE(prefs.SetString("s", "ok"));
    // Starts after the valid values are set, so it holds just the messages of the refused calls.
    log::Capture capture;

    // Elements of a braced list are evaluated in order, so refusal i belongs to log message i in
    // the loop below.
    const Result<void> refusals[] = {
        prefs.SetFloat("f", std::nanf("")),
        prefs.SetFloat("f", std::numeric_limits<float>::infinity()),
        prefs.SetString("s", "\xff\xfe not UTF-8"),
        prefs.SetInt("bad \xc3 key", 3),
    };

    // A refused set leaves the earlier value in place; it neither clears nor alters it.
    EXPECT_EQ(prefs.GetFloat("f"), 1.0f);
    EXPECT_EQ(prefs.GetString("s"), "ok");
    EXPECT_FALSE(prefs.HasKey("bad \xc3 key"));
    auto errors = capture.Texts("prefs");
    ASSERT_EQ(errors.size(), std::size(refusals));
    for (std::size_t i = 0; i < errors.size(); ++i) {
        EXPECT_FALSE(refusals[i]) << i;
        EXPECT_EQ(refusals[i].Error(), errors[i]) << i;
    }
    EXPECT_THAT(errors[0], HasSubstr("finite"));
    EXPECT_THAT(errors[2], HasSubstr("UTF-8"));
    EXPECT_THAT(errors[2], Not(HasSubstr("not UTF-8")));  // the refused string stays out of the log
    EXPECT_THAT(errors[3], HasSubstr("UTF-8"));
    // The store is still saveable: nothing unwritable got in.
    EXPECT_TRUE(prefs.Save());
}

}  // namespace
}  // namespace engine
