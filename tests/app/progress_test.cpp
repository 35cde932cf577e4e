// Progress that survives: the game started as a process of its own, killed with
// SIGKILL at moments around its saves, and launched again. Whatever a run had
// saved before it was killed is in the file after it (the file always reads as a
// store), the two switches the player set stay set, and the next launch goes on
// from the saved area.
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/game_process.h"
#include "engine/prefs/prefs.h"
#include "support/scratch.h"

namespace {

// The saved ints, read without touching the file (the game may be renaming a new
// one over it); empty while there is none.
nlohmann::json SavedInts(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return nlohmann::json::object();
    const auto store = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
    EXPECT_FALSE(store.is_discarded()) << file << " does not read as JSON";
    return store.is_object() ? store.value("ints", nlohmann::json::object()) : nlohmann::json::object();
}

int Int(const nlohmann::json& ints, const char* key) {
    return ints.contains(key) ? ints[key].get<int>() : -1;
}

// The game running headless with the pilot; its output goes to `log`.
pid_t Launch(const std::filesystem::path& prefs, const std::filesystem::path& log, int seed) {
    return sinkhole::test::LaunchGame({"--headless", "--scene", "MiningDemo", "--autoplay", "--seconds", "900",
                                       "--seed", std::to_string(seed), "--prefs", prefs.string()},
                                      log);
}

std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The saved area index; the first area while none is saved.
int AreaIndex(const nlohmann::json& ints) {
    return std::max(0, Int(ints, "GroundControllerunit"));
}

TEST(ProgressTest, KilledAtAnyMomentTheNextLaunchGoesOnFromWhatWasSaved) {
    const sinkhole::test::ScratchDir scratch("progress");
    const auto prefs = scratch / "prefs.json";
    {
        auto store = engine::Prefs::Open(prefs);
        ASSERT_TRUE(store.SetInt("SoundsEnabled", 0));
        ASSERT_TRUE(store.SetInt("HapticsEnabled", 0));
        ASSERT_TRUE(store.Save());
    }
    // Each round is one launch, killed this long after it saved the next area
    // (the first one in its first frames, before it has saved anything): a spread of moments
    // around the saves of a pass, the scene's and the area's.
    const int delaysMs[] = {-1, 0, 1, 4, 15};
    int saved = 0;
    for (int round = 0; round < static_cast<int>(std::size(delaysMs)); ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round << ", killed " << delaysMs[round]
                                        << " ms after the save");
        const auto log = scratch / ("run" + std::to_string(round) + ".log");
        const pid_t pid = Launch(prefs, log, round + 1);
        ASSERT_GT(pid, 0);
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        auto waitFor = [&](auto done) {
            while (!done() && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::microseconds(500));
        };
        // Where this launch begins: where the one before it was killed.
        const std::string start = fmt::format("(area index {})", saved);
        waitFor([&] { return Read(log).find(start) != std::string::npos; });
        int seen = saved;
        nlohmann::json last = SavedInts(prefs);
        if (delaysMs[round] >= 0) {
            // Until the pilot has cleared that area and the next one is saved.
            waitFor([&] {
                last = SavedInts(prefs);
                return (seen = std::max(seen, AreaIndex(last))) > saved;
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(delaysMs[round]));
        }
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before it was killed:\n" << Read(log);
        ASSERT_THAT(Read(log), testing::HasSubstr(start));
        if (delaysMs[round] >= 0) {
            ASSERT_GT(seen, saved) << "no area was saved:\n" << Read(log);
        }

        const nlohmann::json ints = SavedInts(prefs);
        EXPECT_GE(AreaIndex(ints), seen) << "a saved area index was lost";
        // Every count saved (area, level, steps) is still there, and no smaller.
        for (const auto& [key, value] : last.items()) EXPECT_GE(Int(ints, key.c_str()), value.get<int>()) << key;
        EXPECT_EQ(Int(ints, "SoundsEnabled"), 0);
        EXPECT_EQ(Int(ints, "HapticsEnabled"), 0);
        saved = std::max(saved, AreaIndex(ints));
    }
    EXPECT_GE(saved, 4);
    // Nothing was set aside as unreadable, and no half-written file is left once opened again.
    (void)engine::Prefs::Open(prefs);
    EXPECT_THAT(scratch.Listing(), testing::Not(testing::Contains(testing::HasSubstr("corrupt"))));
    EXPECT_THAT(scratch.Listing(), testing::Not(testing::Contains(testing::HasSubstr(".tmp-"))));
}

}  // namespace
