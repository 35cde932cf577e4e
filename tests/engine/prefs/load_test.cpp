// Reading a store back, and setting aside one that cannot be read.
#include <ctime>
#include <string>
#include <string_view>

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/base/base.h"
#include "engine/prefs/prefs.h"
#include "support/scratch.h"

namespace engine {
namespace {

using ::testing::HasSubstr;
using sinkhole::test::ReadText;
using ::testing::StartsWith;
using sinkhole::test::WriteText;

// Opens preference stores from files written into a scratch folder and checks what is read, what
// is logged and what is left on disk. A sound file loads silently, and a file that is no store at
// all is moved aside with one error and replaced by an empty store. A file with a single bad entry
// loads without it, stays in place and is also copied. Most tests go through Written(), which
// writes the text and opens it, with a log capture started beforehand because the reports come
// during opening. Several then save, to show that saving leaves the file set aside untouched.
class PrefsLoadTest : public ::testing::Test {
  protected:
    sinkhole::test::ScratchDir scratch{"prefs"};
    std::filesystem::path File() const { return scratch.Path() / "prefs.json"; }

    // The store opened from File() once it holds `content`.
    Prefs Written(std::string_view content) const {
        WriteText(File(), content);
        return Prefs::Open(File());
    }

    // The lines tagged "prefs" at `level` that the capture saw.
    static std::vector<std::string> Lines(const log::Capture& capture, log::Level level) {
        // Lines of other tags or levels are dropped, so a count taken from the result concerns the
        // store's own reports at that one level.
        std::vector<std::string> out;
        for (const auto& line : capture.Lines()) {
            if (line.tag == "prefs" && line.level == level) out.push_back(line.text);
        }
        return out;
    }
    static std::vector<std::string> Errors(const log::Capture& capture) { return Lines(capture, log::Level::Error); }
};

TEST_F(PrefsLoadTest, HandWrittenStoreIsRead) {
    log::Capture capture;
    Prefs prefs = Written(R"({
        "version": 1,
        "ints": {"min": -2147483648, "max": 2147483647},
        "floats": {"whole": 1, "half": 0.5, "tiny": 1e-45, "largest": 3.4028235e38, "roundsToLowest": -3.4028235677e38},
        "strings": {"name": "Zo\u00eb"}
    })");
    EXPECT_TRUE(capture.Lines().empty());
    EXPECT_EQ(prefs.GetInt("min"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(prefs.GetInt("max"), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(prefs.GetFloat("whole"), 1.0f);
    EXPECT_EQ(prefs.GetFloat("half"), 0.5f);
    // The smallest positive float is about 1.4e-45. The file's 1e-45 is nearer to that than to
    // zero, so it must round up to it and not vanish.
    EXPECT_EQ(prefs.GetFloat("tiny"), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(prefs.GetFloat("largest"), std::numeric_limits<float>::max());
    // The file's -3.4028235677e38 lies slightly beyond the lowest float, about -3.40282347e38, but
    // short of the halfway point near -3.40282357e38 where rounding would overflow. The range
    // check therefore has to judge the rounded value, not the double.
    EXPECT_EQ(prefs.GetFloat("roundsToLowest"), std::numeric_limits<float>::lowest());
    EXPECT_EQ(prefs.GetString("name"), "Zoë");
}

TEST_F(PrefsLoadTest, SectionsAreOptional) {
    Prefs prefs = Written(R"({"version": 1, "strings": {"a": "b"}})");
    // An empty path means that nothing was set aside, so missing sections do not count as damage.
    EXPECT_TRUE(prefs.SetAsidePath().empty());
    EXPECT_EQ(prefs.GetString("a"), "b");
}

// A store file's text and what the line about it must say was wrong.
struct StoreCase {
    // Also becomes the test's name suffix through CaseName, so it must be unique within its suite
    // and hold only letters, digits or underscores.
    const char* name;
    std::string content;
    const char* problem;
};

void PrintTo(const StoreCase& c, std::ostream* os) {
    *os << c.name;
}

std::string CaseName(const ::testing::TestParamInfo<StoreCase>& info) {
    return info.param.name;
}

// A store whose floats h0, h1, ... are each beyond a double's range.
std::string HugeFloats(int count) {
    // HugeFloats(2) gives {"version": 1, "floats": {"h0": 1e400, "h1": 1e400}}: the comma goes
    // before each entry but the first, so the text stays valid JSON and only the numbers are at
    // fault.
    std::string floats;
    for (int i = 0; i < count; ++i) floats += (i ? ", " : "") + fmt::format("\"h{}\": 1e400", i);
    return R"({"version": 1, "floats": {)" + floats + "}}";
}

class MalformedStoreTest : public PrefsLoadTest, public ::testing::WithParamInterface<StoreCase> {};

TEST_P(MalformedStoreTest, IsSetAsideIntactReportedOnceAndReplacedByDefaults) {
    const StoreCase& m = GetParam();
    log::Capture capture;
    Prefs prefs = Written(m.content);

    const auto aside = prefs.SetAsidePath();
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(aside.parent_path(), scratch.Path());
    EXPECT_THAT(aside.filename().string(), StartsWith("prefs.json.corrupt-"));
    // The bad file was moved, not copied, which leaves its path free for the Save below.
    EXPECT_FALSE(std::filesystem::exists(File()));
    EXPECT_EQ(ReadText(aside), m.content);

    auto errors = Errors(capture);
    // One line has to carry everything: the file, what was wrong with it and where it went.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr(File().string()));
    EXPECT_THAT(errors[0], HasSubstr(m.problem));
    EXPECT_THAT(errors[0], HasSubstr(aside.string()));

    // Nothing half-read is kept, even the keys before the fault.
    EXPECT_FALSE(prefs.HasKey("good"));
    // The store must stay usable after the failure: a value can be set, saved to the original path
    // and read back, while the file set aside keeps its bytes.
    EXPECT_TRUE(prefs.SetInt("fresh", 1));
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(Prefs::Open(File()).GetInt("fresh"), 1);
    EXPECT_EQ(ReadText(aside), m.content);
}

// Columns count from 1. The truncated text has 34 characters, so its end is reported at column 35,
// and the stray x is the 16th character. HugeFloats(17) numbers its entries from h0, so the h16 in
// the expected message is the seventeenth; a single such float is merely ignored in the
// BadEntryTest cases.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedStoreTest,
    ::testing::Values(
        StoreCase{"TruncatedJson", R"({"version": 1, "ints": {"good": 1,)",
                  "not valid JSON: line 1, column 35: syntax error while parsing object key - unexpected end of "
                  "input"},
        StoreCase{"EmptyFile", "", "unexpected end of input"},
        StoreCase{"TrailingGarbage", R"({"version": 1} x)", "line 1, column 16: syntax error"},
        StoreCase{"InvalidUtf8", "{\"version\": 1, \"strings\": {\"a\": \"\xff\"}}", "invalid string"},
        StoreCase{"TopLevelArray", R"([{"version": 1}])", "the top level is an array, expected an object"},
        StoreCase{"VersionMissing", R"({"ints": {"good": 1}})", "\"version\" is missing"},
        StoreCase{"NewerVersion", R"({"version": 2, "ints": {"good": 1}})", "\"version\" is 2, expected 1"},
        StoreCase{"VersionAsString", R"({"version": "1"})", "\"version\" is a string, expected 1"},
        StoreCase{"VersionBeyondDoubleRange", R"({"version": 1e400, "floats": {"volume": 1}})",
                  "/version: a number beyond the range of ±1.79769e+308 (line 1, column 17)"},
        StoreCase{"MoreHugeNumbersThanEntriesToIgnore", HugeFloats(17),
                  "/floats/h16: a number beyond the range of ±1.79769e+308"},
        StoreCase{"DuplicateKey", R"({"version": 1, "ints": {"lives": 1, "lives": 9}})",
                  "/ints: the key \"lives\" appears twice"}),
    CaseName);

// Entries the store cannot hold, in a file that is otherwise a store: each is
// left out with one warning, the rest is read, and the file as it was stays.
// Each file holds "good": 1 in ints besides the bad entry.
class BadEntryTest : public PrefsLoadTest, public ::testing::WithParamInterface<StoreCase> {};

TEST_P(BadEntryTest, IsIgnoredWithOneLineTheRestReadAndTheFileKept) {
    const StoreCase& b = GetParam();
    log::Capture capture;
    Prefs prefs = Written(b.content);

    EXPECT_TRUE(Errors(capture).empty());
    const auto warnings = Lines(capture, log::Level::Warning);
    // The first warning names the ignored entry, the second says where the copy of the file was
    // kept.
    ASSERT_EQ(warnings.size(), 2u) << ::testing::PrintToString(warnings);
    EXPECT_THAT(warnings[0], HasSubstr(File().string() + ": ignored "));
    EXPECT_THAT(warnings[0], HasSubstr(b.problem));
    const auto kept = prefs.SetAsidePath();
    ASSERT_FALSE(kept.empty());
    EXPECT_THAT(kept.filename().string(), StartsWith("prefs.json.corrupt-"));
    EXPECT_THAT(warnings[1], HasSubstr("kept as " + kept.string()));
    EXPECT_EQ(ReadText(kept), b.content);
    // Unlike a malformed store, this file stays at its path as well as in the copy, so opening
    // alone changes nothing in it.
    EXPECT_EQ(ReadText(File()), b.content);

    EXPECT_EQ(prefs.GetInt("good"), 1);
    // No value was set since opening, yet Save must write the store without the bad entry: the
    // reopening below logs nothing, whereas the old text would warn again.
    ASSERT_TRUE(prefs.Save());
    capture.Clear();
    Prefs again = Prefs::Open(File());
    EXPECT_TRUE(capture.Lines().empty());
    EXPECT_EQ(again.GetInt("good"), 1);
    EXPECT_EQ(ReadText(kept), b.content);
}

// The range cases sit right at the limits: 2147483648 is one more than the largest 32-bit integer
// and -2147483649 one less than the smallest. 18446744073709551616 is 2 to the 64th, too big for
// any 64-bit integer, and is expected to be reported as not a whole number. -3.4028236e38 lies
// past the halfway point, so unlike the value in HandWrittenStoreIsRead it does not round back to
// a finite float.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadEntryTest,
    ::testing::Values(
        StoreCase{"UnknownMember", R"({"version": 1, "ints": {"good": 1}, "bools": {}})", "unknown member \"bools\""},
        StoreCase{"SectionNotObject", R"({"version": 1, "ints": {"good": 1}, "floats": [1, 2]})",
                 "\"floats\" is an array, expected an object"},
        StoreCase{"IntHoldsString", R"({"version": 1, "ints": {"good": 1, "lives": "three"}})",
                 "ints[\"lives\"] is a string, expected a whole number"},
        StoreCase{"IntHoldsFraction", R"({"version": 1, "ints": {"good": 1, "lives": 2.5}})",
                 "ints[\"lives\"] is 2.5, expected a whole number"},
        StoreCase{"IntHoldsBoolean", R"({"version": 1, "ints": {"good": 1, "on": true}})", "is the boolean true"},
        StoreCase{"IntAboveRange", R"({"version": 1, "ints": {"good": 1, "coins": 2147483648}})",
                 "ints[\"coins\"] is 2147483648, outside the 32-bit integer range"},
        StoreCase{"IntBelowRange", R"({"version": 1, "ints": {"good": 1, "coins": -2147483649}})",
                 "ints[\"coins\"] is -2147483649, outside the 32-bit integer range"},
        StoreCase{"IntBeyond64Bits", R"({"version": 1, "ints": {"good": 1, "coins": 18446744073709551616}})",
                 "expected a whole number"},
        StoreCase{"FloatBeyondFloatRange", R"({"version": 1, "ints": {"good": 1}, "floats": {"volume": 1e39}})",
                 "floats[\"volume\"] is 1e+39, beyond the range of a float (±3.40282e+38)"},
        StoreCase{"FloatJustBeyondFloatRange",
                 R"({"version": 1, "ints": {"good": 1}, "floats": {"volume": -3.4028236e38}})",
                 "floats[\"volume\"] is -3.4028236e+38, beyond the range of a float"},
        StoreCase{"FloatBeyondDoubleRange", R"({"version": 1, "ints": {"good": 1}, "floats": {"volume": 1e400}})",
                 "floats[\"volume\"] is a number beyond the range of ±1.79769e+308"},
        StoreCase{"IntOf400Digits",
                 R"({"version": 1, "ints": {"good": 1, "coins": )" + std::string(400, '9') + "}}",
                 "ints[\"coins\"] is a number beyond the range of ±1.79769e+308"},
        StoreCase{"FloatHoldsString", R"({"version": 1, "ints": {"good": 1}, "floats": {"volume": "loud"}})",
                 "floats[\"volume\"] is a string, expected a number"},
        StoreCase{"StringHoldsNumber", R"({"version": 1, "ints": {"good": 1}, "strings": {"name": 5}})",
                 "strings[\"name\"] is 5, expected a string"},
        StoreCase{"StringHoldsNull", R"({"version": 1, "ints": {"good": 1}, "strings": {"name": null}})", "is null"},
        StoreCase{"KeyInTwoSections", R"({"version": 1, "ints": {"good": 1, "k": 1}, "strings": {"k": "x"}})",
                 "strings[\"k\"] names a key that another section also holds"}),
    CaseName);

// A key read as another type than it holds: the fallback, and one line for the
// key however often it is read.
TEST_F(PrefsLoadTest, AKeyReadAsAnotherTypeGivesTheFallbackAndIsReportedOnce) {
    Prefs prefs = Written(R"({"version": 1, "floats": {"level": 3.5}, "strings": {"coins": "many"}})");
    // Starts after the store is open, so the two lines counted below can come only from the reads.
    log::Capture capture;
    for (int i = 0; i < 3; ++i) {
        // The fallback 7 must come back, not 3 cut down from the stored 3.5.
        EXPECT_EQ(prefs.GetInt("level", 7), 7);
        EXPECT_EQ(prefs.GetFloat("coins", 2.0f), 2.0f);
    }
    // Three rounds make six mismatched reads but only two lines, one for each key.
    ASSERT_EQ(capture.Lines().size(), 2u);
    EXPECT_THAT(capture.Lines()[0].text,
                HasSubstr("ignored \"level\": it holds a number, read as a whole number, so the default is used"));
    EXPECT_THAT(capture.Lines()[1].text, HasSubstr("ignored \"coins\": it holds a string, read as a number"));
    EXPECT_THAT(capture.Lines()[1].text, ::testing::Not(HasSubstr("many")));
    // The mismatched reads must not have changed or dropped the value, which is still there for a
    // read of the right type.
    EXPECT_EQ(prefs.GetFloat("level"), 3.5f);
}

TEST_F(PrefsLoadTest, SuccessiveCorruptFilesNeverReplaceEarlierOnes) {
    // Stand-ins for set-aside files of this second and the next, so that the new
    // ones must take a numbered name whatever the clock does meanwhile.
    std::vector<std::filesystem::path> earlier;
    std::time_t now = std::time(nullptr);
    // The names carry a time in whole seconds, so both this second and the next are taken in case
    // the clock ticks over before the stores are opened.
    for (std::time_t t : {now, now + 1}) {
        std::tm local{};
        ::localtime_r(&t, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        earlier.push_back(scratch.Path() / (std::string("prefs.json.corrupt-") + stamp));
        WriteText(earlier.back(), "earlier");
    }

    log::Capture capture;
    std::vector<std::filesystem::path> asides;
    // Each round can write to the same path because opening the previous bad file moved it away.
    for (const char* content : {"first {", "second [", "third ,"}) {
        asides.push_back(Written(content).SetAsidePath());
    }

    EXPECT_EQ(ReadText(asides[0]), "first {");
    EXPECT_EQ(ReadText(asides[1]), "second [");
    EXPECT_EQ(ReadText(asides[2]), "third ,");
    for (const auto& path : earlier) EXPECT_EQ(ReadText(path), "earlier") << path;
    // Two earlier files and three new ones; prefs.json itself is gone, since nothing was saved.
    EXPECT_EQ(scratch.Listing().size(), 5u);
    EXPECT_EQ(Errors(capture).size(), 3u);
}

TEST_F(PrefsLoadTest, UnreadableFileThatCannotBeMovedAsideIsNeverReplaced) {
    // The longest name the file system takes: no longer name fits beside it.
    const auto file = scratch.Path() / std::string(255, 'p');
    WriteText(file, "not a store");

    log::Capture capture;
    Prefs prefs = Prefs::Open(file);
    // Empty because the move failed: adding a suffix to a name of 255 characters goes past the
    // file system's limit.
    EXPECT_TRUE(prefs.SetAsidePath().empty());
    auto errors = Errors(capture);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr("could not move it aside"));
    EXPECT_THAT(errors[0], HasSubstr("File name too long"));

    // Setting a value still works in memory; it is Save that must refuse, because writing would
    // destroy the only copy of the unread file.
    EXPECT_TRUE(prefs.SetInt("a", 1));
    capture.Clear();
    EXPECT_FALSE(prefs.Save());
    EXPECT_THAT(Errors(capture), ::testing::Contains(HasSubstr("cannot be moved aside")));
    EXPECT_EQ(ReadText(file), "not a store");
    // The refused Save must not leave a temporary file behind either.
    EXPECT_EQ(scratch.Listing().size(), 1u);
}

// A broken store's text never reaches the log: not a secret cut short, not bytes
// that are not UTF-8 (which would also corrupt the log itself).
TEST_F(PrefsLoadTest, BadStoreLogsWhereAndWhatNotItsText) {
    // Three ways to break the parse: a string that never ends, bad bytes inside a string, and a
    // bad byte outside any string. Parsers often quote the offending text in their messages, which
    // is what must not get through.
    for (const std::string& content : {std::string(R"({"version": 1, "strings": {"password": "hunter2-secret)"),
                                      std::string("{\"version\": 1, \"strings\": {\"pin\": \"hunter2\xff\xfe\"}}"),
                                      std::string("{\"version\": 1, hunter2\xc3}")}) {
        log::Capture capture;
        Prefs prefs = Written(content);
        const auto errors = Errors(capture);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_THAT(errors[0], HasSubstr("not valid JSON: line 1, column "));
        EXPECT_THAT(errors[0], ::testing::Not(HasSubstr("hunter2")));
        // The loop variable is unsigned because a plain char may be signed; a byte such as 0xff
        // would then be negative and pass the comparison.
        for (unsigned char c : errors[0]) EXPECT_LT(c, 0x80) << errors[0];
    }
}

TEST_F(PrefsLoadTest, ANamedPipeAtThePathIsSetAsideWithoutWaitingForAWriter) {
    // Opening a pipe for reading normally blocks until something opens it for writing, so a store
    // that opened it before checking the file type would hang this test.
    ASSERT_EQ(::mkfifo(File().c_str(), 0600), 0);
    log::Capture capture;
    Prefs prefs = Prefs::Open(File());
    EXPECT_THAT(Errors(capture), ::testing::ElementsAre(HasSubstr("it is not a regular file")));
    EXPECT_FALSE(prefs.SetAsidePath().empty());
}

TEST_F(PrefsLoadTest, AStoreFileBeyondTheSizeLimitIsSetAsideUnread) {
    WriteText(File(), "");
    // Growing the file fills it with zero bytes, which are not valid JSON either. Expecting
    // exactly one error, about the size, shows that the limit is checked before any parsing.
    std::filesystem::resize_file(File(), Prefs::kMaxFileBytes + 1);
    log::Capture capture;
    Prefs prefs = Prefs::Open(File());
    EXPECT_THAT(Errors(capture), ::testing::ElementsAre(HasSubstr("it is larger than 4 MiB")));
    EXPECT_EQ(std::filesystem::file_size(prefs.SetAsidePath()), Prefs::kMaxFileBytes + 1);
}

TEST_F(PrefsLoadTest, SomethingOtherThanAFileAtThePathIsSetAsideToo) {
    // This makes a folder at the store's own path, with another folder inside it.
    std::filesystem::create_directories(File() / "inside");
    WriteText(File() / "inside" / "kept", "kept");

    log::Capture capture;
    Prefs prefs = Prefs::Open(File());
    ASSERT_FALSE(prefs.SetAsidePath().empty());
    EXPECT_THAT(Errors(capture), ::testing::ElementsAre(HasSubstr("not a regular file")));
    // The folder must be moved whole, with its contents, which frees the path so that the Save
    // below can create a regular file there.
    EXPECT_EQ(ReadText(prefs.SetAsidePath() / "inside" / "kept"), "kept");
    EXPECT_TRUE(prefs.Save());
}

}  // namespace
}  // namespace engine
