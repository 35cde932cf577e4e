// Progress under kill -9: the game, playing by itself, is killed at random
// moments (seeded) hundreds of times, each launch going on from the last: early
// in a launch (loading, the first saves), around an area change (the pad, the
// save, the next area's loading) and just after a purchase. After every kill the
// preference file is complete and reads as a store, nothing the game reported
// saved is lost or rolled back (bought steps, the area index, the level index,
// the two switches the player turned off), the next launch goes on from the
// file, and a temporary file a killed save left is gone once the next launch
// has started.
//
// Every area of the data is the first one (a small area), so that a launch
// reaches its area changes and its first offer in a fraction of a second.
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "app/game_process.h"
#include "engine/base/sanitizers.h"
#include "support/scratch.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Keys whose values only ever grow in play: losing or lowering one is a loss.
bool Grows(const std::string& key) {
    return key.ends_with("unit") || key == "CurrentLevelIndex" || key == "DisplayingLevel";
}
const char* const kSwitches[] = {"SoundsEnabled", "HapticsEnabled"};

// The shipped data with every area the first one.
void SmallAreas(const fs::path& data) {
    fs::create_directories(data / "Levels");
    for (const auto& entry : fs::directory_iterator(SINKHOLE_SOURCE_DATA_DIR)) {
        if (entry.path().filename() != "Levels") fs::create_symlink(entry.path(), data / entry.path().filename());
    }
    for (const auto& entry : fs::directory_iterator(fs::path(SINKHOLE_SOURCE_DATA_DIR) / "Levels")) {
        fs::create_symlink(fs::path(SINKHOLE_SOURCE_DATA_DIR) / "Levels" / "0.json", data / "Levels" / entry.path().filename());
    }
}

// The ints of the last "saved" report in `log` after `from`; nullopt when none.
std::optional<json> LastSaved(const std::string& log, std::size_t from = 0, bool first = false) {
    const std::string mark = "[prefs] saved ";
    std::optional<json> found;
    for (std::size_t at = log.find(mark, from); at != std::string::npos; at = log.find(mark, at + 1)) {
        const std::size_t end = log.find('\n', at);
        if (end == std::string::npos) break;  // a line still being written
        const std::size_t open = log.find("strings: {", at);
        if (open == std::string::npos || open > end) continue;
        const json numbers = json::parse(log.substr(open + 9, end - open - 9), nullptr, false);
        if (!numbers.is_discarded()) found = numbers.value("ints", json::object());
        if (first) break;
    }
    return found;
}

// The store's ints as the file holds them now, or why it is not a whole store.
std::string ReadStore(const fs::path& file, json& ints) {
    if (!fs::exists(file)) {
        ints = json::object();
        return {};
    }
    const json store = json::parse(sinkhole::test::ReadText(file), nullptr, false);
    if (store.is_discarded()) return "does not read as JSON";
    if (!store.is_object() || store.value("version", 0) != 1) return "is not a store of version 1";
    for (const char* section : {"ints", "floats", "strings"}) {
        if (store.contains(section) && !store[section].is_object()) return fmt::format("has a broken \"{}\"", section);
    }
    ints = store.value("ints", json::object());
    return {};
}

// What of `saved` is missing or smaller in `now`.
std::vector<std::string> Losses(const json& saved, const json& now) {
    std::vector<std::string> out;
    for (const auto& [key, value] : saved.items()) {
        if (!now.contains(key)) {
            out.push_back(fmt::format("{} = {} is gone", key, value.dump()));
        } else if (Grows(key) && now[key].get<int>() < value.get<int>()) {
            out.push_back(fmt::format("{} went back from {} to {}", key, value.dump(), now[key].dump()));
        }
    }
    return out;
}

enum class Moment { Early, AreaChange, Purchase };

struct Chain {
    int seed;
    int launches;
    // Filled as it runs.
    std::vector<std::string> faults;
    int kills = 0;
    int areaIndex = 0;
    int stepsBought = 0;

    void Run() {
        const sinkhole::test::ScratchDir scratch(fmt::format("kill{}", seed));
        const fs::path prefs = scratch / "prefs.json";
        SmallAreas(scratch / "data");
        sinkhole::test::WriteText(prefs, R"({"version": 1, "ints": {"SoundsEnabled": 0, "HapticsEnabled": 0}})");
        std::mt19937 rng(static_cast<unsigned>(seed));
        json before;
        ReadStore(prefs, before);

        for (int launch = 0; launch < launches; ++launch) {
            const int roll = std::uniform_int_distribution<int>(0, 99)(rng);
            const Moment moment = roll < 70 ? Moment::Early : roll < 93 ? Moment::AreaChange : Moment::Purchase;
            // A log of its own: a launch killed before it opens its log must not
            // be read as the one before it.
            const fs::path log = scratch / fmt::format("run{}.log", launch);
            fs::remove(scratch / fmt::format("run{}.log", launch - 1));
            const auto args = sinkhole::test::AutoplayArgs(
                prefs, 100000, launch + 1, {"--data", (scratch / "data").string(), "--log-level", "debug"});
            const pid_t pid = sinkhole::test::LaunchGame(args, log);
            if (pid <= 0) {
                faults.push_back("cannot start the game");
                return;
            }
            const std::string where = fmt::format("launch {} (pid {})", launch, pid);
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            auto waitFor = [&](const std::string& line) {
                while (sinkhole::test::ReadText(log).find(line) == std::string::npos) {
                    if (std::chrono::steady_clock::now() > giveUp) {
                        faults.push_back(fmt::format("{}: no \"{}\" within a minute", where, line));
                        return;
                    }
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                }
            };
            auto sleepMs = [&](int low, int high) {
                std::this_thread::sleep_for(
                    std::chrono::microseconds(std::uniform_int_distribution<int>(low * 1000, high * 1000)(rng)));
            };
            switch (moment) {
                case Moment::Early: sleepMs(0, 60); break;
                case Moment::AreaChange:
                    waitFor("its pad is shown");
                    sleepMs(0, 400);
                    break;
                case Moment::Purchase:
                    // The tap is taken in the next frames: the save comes a few
                    // milliseconds after the pilot says it took the item.
                    waitFor("from the offer");
                    sleepMs(0, 40);
                    break;
            }
            ::kill(pid, SIGKILL);
            int status = 0;
            ::waitpid(pid, &status, 0);
            if (!WIFSIGNALED(status)) {
                faults.push_back(fmt::format("{}: ended before it was killed", where));
                return;
            }
            ++kills;
            const std::string output = sinkhole::test::ReadText(log);

            json now;
            if (const std::string bad = ReadStore(prefs, now); !bad.empty()) {
                faults.push_back(fmt::format("{}: the file {}", where, bad));
                return;
            }
            // It went on from the file: its first save holds all the file held.
            if (auto first = LastSaved(output, 0, true)) {
                for (const auto& loss : Losses(before, *first))
                    faults.push_back(fmt::format("{}: did not go on from the file: {}", where, loss));
            }
            const int area = before.value("GroundControllerunit", 0);
            if (output.find("is current (area index") != std::string::npos &&
                output.find(fmt::format("is current (area index {})", area)) == std::string::npos) {
                faults.push_back(fmt::format("{}: did not start in the saved area {}", where, area));
            }
            // Nothing reported saved (nor anything the file held before) is lost.
            const json reported = LastSaved(output).value_or(before);
            for (const auto& loss : Losses(reported, now)) faults.push_back(fmt::format("{}: {}", where, loss));
            for (const char* key : kSwitches) {
                if (now.value(key, -1) != 0) faults.push_back(fmt::format("{}: the switch {} was lost", where, key));
            }
            // Only this launch's own unfinished save may be left, and an earlier
            // launch's only while this one had not opened the store yet (the
            // engine opens it before the first scene loads).
            const bool opened = output.find("loaded scene") != std::string::npos;
            for (const auto& entry : fs::directory_iterator(scratch.Path())) {
                const std::string name = entry.path().filename().string();
                if (name.find(".corrupt-") != std::string::npos) {
                    faults.push_back(fmt::format("{}: the file was set aside as unreadable ({})", where, name));
                }
                if (opened && name.starts_with("prefs.json.tmp-") && name != fmt::format("prefs.json.tmp-{}", pid)) {
                    faults.push_back(fmt::format("{}: {} was left by an earlier launch", where, name));
                }
            }
            if (faults.size() > 20) return;
            before = now;
        }
        areaIndex = before.value("GroundControllerunit", 0);
        for (const auto& [key, value] : before.items()) {
            if (key.ends_with("unit") && key != "GroundControllerunit") stepsBought += value.get<int>();
        }
    }
};

TEST(KillTest, KilledAtRandomMomentsNothingSavedIsEverLost) {
#if defined(ENGINE_ADDRESS_SANITIZER)
    // Hundreds of launches at the sanitizer's speed would cost minutes; that
    // build is soaked by tools/soak instead.
    GTEST_SKIP() << "run in the optimised tree";
#endif
    // Two chains side by side, each on a preference file of its own.
    std::vector<Chain> chains{{1, 130, {}}, {2, 130, {}}};
    std::vector<std::thread> threads;
    for (Chain& c : chains) threads.emplace_back([&c] { c.Run(); });
    for (auto& t : threads) t.join();
    for (const Chain& c : chains) {
        SCOPED_TRACE(fmt::format("chain {}", c.seed));
        EXPECT_THAT(c.faults, ::testing::IsEmpty());
        EXPECT_EQ(c.kills, c.launches);
        // The kills fell where saves happen: areas were passed and steps bought.
        EXPECT_GE(c.areaIndex, 10);
        EXPECT_GE(c.stepsBought, 1);
    }
}

}  // namespace
