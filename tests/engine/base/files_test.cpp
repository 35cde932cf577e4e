// Reading files from outside the program: bounded, never blocking, strict JSON.
#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include "engine/base/base.h"
#include "engine/base/json_text.h"
#include "support/scratch.h"

namespace {

using nlohmann::json;

class ReadRegularFileTest : public testing::Test {
protected:
    sinkhole::test::ScratchDir scratch{"files"};
    // This refers into scratch, so scratch has to stay declared above it and be constructed first.
    const std::filesystem::path& dir = scratch.Path();
};

TEST_F(ReadRegularFileTest, ReadsAWholeFileAndTellsAMissingOneApart) {
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is read.
    std::ofstream(dir / "a.txt") << "hello";
    // The limit equals the length of "hello", so a file exactly at the limit must be accepted.
    auto read = engine::ReadRegularFile(dir / "a.txt", 5);
    ASSERT_TRUE(read.Ok());
    // The first star opens the Result and the second the optional inside it: a missing file is a
    // success without a value, not an error.
    EXPECT_EQ(**read, "hello");
    auto missing = engine::ReadRegularFile(dir / "none.txt", 5);
    ASSERT_TRUE(missing.Ok());
    EXPECT_FALSE(missing->has_value());
    // A file standing where a folder should be is no file at that path either.
    auto under = engine::ReadRegularFile(dir / "a.txt" / "b.txt", 5);
    ASSERT_TRUE(under.Ok());
    EXPECT_FALSE(under->has_value());
}

TEST_F(ReadRegularFileTest, RefusesWhatIsNotARegularFileWithoutBlocking) {
    // Nothing opens the pipe for writing, so an ordinary blocking open for reading would hang
    // here; that the test ends at all is part of what it shows.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    std::filesystem::create_directories(dir / "folder");
    for (const char* name : {"pipe", "folder"}) {
        auto read = engine::ReadRegularFile(dir / name, 1024);
        ASSERT_FALSE(read.Ok()) << name;
        EXPECT_EQ(read.Error(), "it is not a regular file") << name;
    }
}

TEST_F(ReadRegularFileTest, RefusesAFileLargerThanTheLimit) {
    std::ofstream(dir / "big") << std::string(2049, 'x');
    auto read = engine::ReadRegularFile(dir / "big", 2048);
    ASSERT_FALSE(read.Ok());
    EXPECT_EQ(read.Error(), "it is larger than 2 KiB");
    // The same 2049 bytes pass once the limit reaches their exact size.
    EXPECT_TRUE(engine::ReadRegularFile(dir / "big", 2049).Ok());
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct JsonCase {
    const char* name;
    std::string text;
    const char* error;  // empty: accepted
};

// googletest finds this by argument-dependent lookup and prints the short name instead of the
// text, which may be hundreds of brackets or invalid UTF-8.
void PrintTo(const JsonCase& c, std::ostream* os) {
    *os << c.name;
}

class ParseJsonTextTest : public testing::TestWithParam<JsonCase> {};

TEST_P(ParseJsonTextTest, AcceptsOrRefusesWithOneMessage) {
    auto parsed = engine::ParseJsonText<json>(GetParam().text);
    // Going through std::string compares the characters; comparing the pointer with a literal
    // would not.
    if (std::string(GetParam().error).empty()) {
        ASSERT_TRUE(parsed.Ok()) << parsed.Error();
        // The stricter checks must not change an accepted document, so the library's own parse is
        // the yardstick.
        EXPECT_EQ(*parsed, json::parse(GetParam().text));
    } else {
        ASSERT_FALSE(parsed.Ok());
        EXPECT_EQ(parsed.Error(), GetParam().error);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseJsonTextTest,
    testing::Values(
        JsonCase{"Document", R"({"a": [1, 2.5, "x", null, true, {"b": {}}], "c": -3})", ""},
        JsonCase{"DepthAtTheLimit", std::string(engine::kMaxJsonDepth, '[') + std::string(engine::kMaxJsonDepth, ']'),
                 ""},
        JsonCase{"DepthBeyondTheLimit",
                 std::string(engine::kMaxJsonDepth + 1, '[') + std::string(engine::kMaxJsonDepth + 1, ']'),
                 "lists and objects nested deeper than 256 levels"},
        JsonCase{"DuplicateKeyNamesItsObject", R"({"a": [0, {"k": 1, "k": 2}]})", "/a/1: the key \"k\" appears twice"},
        JsonCase{"SameKeyInTwoObjects", R"({"a": {"k": 1}, "b": {"k": 2}})", ""},
        JsonCase{"KeyNeedingEscapeInThePointer", R"({"a/b": {"x": 1, "x": 1}})", "/a~1b: the key \"x\" appears twice"},
        JsonCase{"NumberOverflowInAList", "[1,\n 2,\n -1e999]",
                 "/2: a number beyond the range of ±1.79769e+308 (line 3, column 7)"},
        JsonCase{"SyntaxErrorOnALaterLine", "{\n  \"a\": 1,\n  \"b\": tru\n}",
                 "not valid JSON: line 4, column 0: syntax error while parsing value - invalid literal"},
        JsonCase{"InvalidUtf8IsNotCopied", "{\"a\": \"secret\xff\"}",
                 "not valid JSON: line 1, column 14: syntax error while parsing value - invalid string: ill-formed "
                 "UTF-8 byte"},
        JsonCase{"TrailingText", "{} {}",
                 "not valid JSON: line 1, column 4: syntax error while parsing value - unexpected '{'; expected end "
                 "of input"}),
    [](const testing::TestParamInfo<JsonCase>& p) { return std::string(p.param.name); });

TEST(ParseJsonTextFloatTest, TheRangeIsThatOfTheDocumentsFloatType) {
    using FloatJson =
        nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;
    // 1e39 would fit a double, but the largest float is about 3.40282e+38, so the limit has to
    // come from the document's number type.
    auto parsed = engine::ParseJsonText<FloatJson>(R"({"v": 1e39})");
    ASSERT_FALSE(parsed.Ok());
    EXPECT_EQ(parsed.Error(), "/v: a number beyond the range of ±3.40282e+38 (line 1, column 10)");
    EXPECT_EQ(engine::ParseJsonText<FloatJson>(R"({"v": 0.1})")->at("v").get<float>(), 0.1f);
}

// The test helpers' scratch folder, which every file test here stands on: a
// prefix naming a parameterised suite ("Pools/LoadNextTest") once nested the
// folder in parents that stayed behind in the temporary folder.
TEST(ScratchDirTest, APrefixWithASlashStillMakesOneFolderThatGoesWithIt) {
    // Declared outside the block so that the path is still known after the ScratchDir is gone and
    // its folder can be looked for.
    std::filesystem::path made;
    {
        const sinkhole::test::ScratchDir scratch("Pools/LoadNextTest");
        made = scratch.Path();
        // Were the slash kept as a separator, the parent would be a folder named Pools instead of
        // the temporary folder itself.
        EXPECT_EQ(made.parent_path(), std::filesystem::temp_directory_path());
        EXPECT_TRUE(std::filesystem::is_directory(made));
    }
    EXPECT_FALSE(std::filesystem::exists(made));
}

}  // namespace
