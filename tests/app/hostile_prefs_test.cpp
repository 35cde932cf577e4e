// Preference files a player (or a damaged phone) may leave behind: values far
// out of range, indices and steps below zero or at the largest int, keys
// holding the wrong type, something that is not a readable file at all. The
// game starts, says in one line each what it ignored, and plays.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "app/game_process.h"
#include "support/scratch.h"

namespace {

using sinkhole::test::ScratchDir;
using ::testing::HasSubstr;

struct Hostile {
    const char* name;
    // Puts the hostile file (or whatever stands in its place) at `prefs`.
    std::function<void(const std::filesystem::path& prefs)> make;
    // What the game says about it: each must be a line of its own.
    std::vector<std::string> said;
};

void PrintTo(const Hostile& h, std::ostream* os) {
    *os << h.name;
}

// A store holding `ints`, written as a hand edit would leave it.
std::function<void(const std::filesystem::path&)> Store(std::string sections) {
    return [sections](const std::filesystem::path& prefs) {
        sinkhole::test::WriteText(prefs, R"({"version": 1, )" + sections + "}");
    };
}

// The lines of `output` that carry `level`.
std::vector<std::string> LinesAt(const std::string& output, const std::string& level) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        const std::string line = output.substr(start, end - start);
        if (line.rfind(level, 0) == 0) out.push_back(line);
        start = end + 1;
    }
    return out;
}

class HostilePrefsTest : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostilePrefsTest, TheGameSaysWhatItIgnoredAndPlays) {
    const Hostile& h = GetParam();
    const ScratchDir scratch("hostile");
    const auto prefs = scratch / "prefs.json";
    h.make(prefs);

    const auto run = sinkhole::test::RunGame(
        sinkhole::test::AutoplayArgs(prefs, 8, 1), scratch / "run.log");

    ASSERT_EQ(run.exitCode, 0) << run.output;
    // It played: the pilot broke blocks.
    EXPECT_THAT(run.output, ::testing::ContainsRegex("blocks destroyed [1-9]")) << run.output;
    std::vector<std::string> told = LinesAt(run.output, "[warning]");
    for (const auto& e : LinesAt(run.output, "[error]")) told.push_back(e);
    for (const std::string& s : h.said) {
        EXPECT_EQ(std::count_if(told.begin(), told.end(), [&](const std::string& l) { return l.find(s) != l.npos; }),
                  1)
            << "one line saying: " << s << "\n" << run.output;
    }
    // Nothing else went wrong on the way.
    EXPECT_THAT(LinesAt(run.output, "[error]").size(), ::testing::Le(h.said.size())) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostilePrefsTest,
    ::testing::Values(
        Hostile{"NegativeAreaIndex", Store(R"("ints": {"GroundControllerunit": -3})"),
                {"ignored the stored GroundControllerunit = -3: it must lie in [0, 2147483647], so 0 is used"}},
        Hostile{"LargestAreaIndex", Store(R"("ints": {"GroundControllerunit": 2147483647})"), {}},
        Hostile{"NegativeLevelIndex", Store(R"("ints": {"CurrentLevelIndex": -1, "DisplayingLevel": -7})"),
                {"ignored the stored CurrentLevelIndex = -1", "ignored the stored DisplayingLevel = -7"}},
        Hostile{"NegativeCoins", Store(R"("ints": {"CollectibleType1": -50})"),
                {"ignored the stored CollectibleType1 = -50: it must lie in [0, 2147483647], so 0 is used"}},
        Hostile{"StepsBeyondTheTrack", Store(R"("ints": {"SawSpeedunit": 2000000000, "HoleSizeunit": -4})"),
                {"ignored the stored SawSpeedunit = 2000000000: it must lie in [0, 6], so 6 is used",
                 "ignored the stored HoleSizeunit = -4: it must lie in [0, 6], so 0 is used"}},
        Hostile{"IndexBeyond32Bits", Store(R"("ints": {"GroundControllerunit": 99999999999, "SoundsEnabled": 0})"),
                {"ignored ints[\"GroundControllerunit\"] is 99999999999, outside the 32-bit integer range",
                 "the file as it was is kept as"}},
        Hostile{"HugeFloat", Store(R"("floats": {"SawSpeedprice": 3e38}, "ints": {"HapticsEnabled": 1e3})"),
                {"ignored ints[\"HapticsEnabled\"] is 1000.0, expected a whole number"}},
        Hostile{"FloatBeyondFloatRange",
                Store(R"("floats": {"SawSpeedprice": 1e39}, "ints": {"GroundControllerunit": 2})"),
                {"ignored floats[\"SawSpeedprice\"] is 1e+39, beyond the range of a float",
                 "the file as it was is kept as"}},
        Hostile{"NumberBeyondDoubleRange",
                Store(R"("ints": {"CollectibleType1": 1e400, "GroundControllerunit": 2})"),
                {"ignored ints[\"CollectibleType1\"] is a number beyond the range of",
                 "the file as it was is kept as"}},
        Hostile{"KeysOfTheWrongType",
                Store(R"("strings": {"GroundControllerunit": "5"}, "floats": {"CurrentLevelIndex": 2.0})"),
                {"ignored \"GroundControllerunit\": it holds a string, read as a whole number",
                 "ignored \"CurrentLevelIndex\": it holds a number, read as a whole number"}},
        Hostile{"NotJson", Store(R"("ints": {"GroundControllerunit": 3)"), {"cannot read"}},
        Hostile{"ADirectory",
                [](const std::filesystem::path& prefs) { std::filesystem::create_directories(prefs / "x"); },
                {"it is not a regular file"}},
        Hostile{"ANamedPipe", [](const std::filesystem::path& prefs) { ASSERT_EQ(::mkfifo(prefs.c_str(), 0600), 0); },
                {"it is not a regular file"}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// A file the player cannot read: only meaningful where permissions bind (not as root).
TEST(HostilePrefsTest, AnUnreadableFileIsSetAsideAndTheGamePlays) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    const ScratchDir scratch("hostile");
    const auto prefs = scratch / "prefs.json";
    sinkhole::test::WriteText(prefs, R"({"version": 1, "ints": {"GroundControllerunit": 2}})");
    ::chmod(prefs.c_str(), 0);
    const auto run = sinkhole::test::RunGame(
        sinkhole::test::AutoplayArgs(prefs, 8, 1), scratch / "run.log");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("Permission denied"));
    EXPECT_THAT(run.output, ::testing::ContainsRegex("blocks destroyed [1-9]"));
}

}  // namespace
