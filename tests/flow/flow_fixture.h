// A game-like engine over temporary data: level templates L0..L<n-1>, the level
// events, and a LevelSettings listing them.
#pragma once

#include <gmock/gmock.h>

#include "core/events/events.h"
#include "flow/level/level_manager.h"
#include "support/scene_test.h"
#include "support/test_engine.h"

namespace flow_testing {

using sinkhole::test::Counter;
using VantorGame::EventBroadcastSystem::Events::GameEvent;
using VantorGame::EventBroadcastSystem::Types::Void;

class FlowTest : public testing::Test {
protected:
    // Starts from a project without scenes. A test that needs scenes writes "project" again before
    // Start, as that is when the project is loaded.
    FlowTest() : env("flow") {
        env.Write("project", R"({"scenes": []})");
    }

    // Writes n level templates and a catalogue: `sorted` and `random` are indices.
    void WriteLevels(int n, std::vector<int> sorted, std::vector<int> random, bool beforeSuccess = true) {
        // The level templates below refer to these events by path. A test that skips WriteLevels
        // has to write any event it wants to load.
        for (const char* e : {"OnLevelLoad", "OnLevelStart", "OnLevelSuccess", "OnLevelBeforeSuccess",
                              "OnLevelFail", "OnLevelBeforeFail", "OnFirstTouch"}) {
            env.Write(std::string("Events/") + e, R"({"type": "GameEvent"})");
        }
        // The number is spliced between raw string pieces, so i = 2 writes the file
        // LevelTemplates/L2 with a template named L2. Tests rely on file name and template name
        // being equal.
        for (int i = 0; i < n; ++i) {
            env.Write("LevelTemplates/L" + std::to_string(i), R"({"template": {"name": "L)" +
                                                                  std::to_string(i) +
                                                                  R"(", "components": [{"type": "Level",
                "hasLevelBeforeSuccess": )" + (beforeSuccess ? "true" : "false") +
                                                                  R"(,
                "levelEvents": {"onLevelLoad": "Events/OnLevelLoad", "onLevelStart": "Events/OnLevelStart",
                  "onLevelSuccess": "Events/OnLevelSuccess", "onLevelBeforeSuccess": "Events/OnLevelBeforeSuccess",
                  "onLevelFail": "Events/OnLevelFail", "onLevelBeforeFail": "Events/OnLevelBeforeFail"}}]}})");
        }
        // Turns {2, 0} into ["LevelTemplates/L2", "LevelTemplates/L0"] and an empty vector into
        // []. Indices are not checked against n, so a caller must pass values from 0 to n - 1.
        auto list = [](const std::vector<int>& idx) {
            std::string s = "[";
            for (size_t i = 0; i < idx.size(); ++i)
                s += (i ? ", " : "") + ("\"LevelTemplates/L" + std::to_string(idx[i]) + "\"");
            return s + "]";
        };
        // The full list is L0 to L<n-1> in order, whatever the sorted and random lists pick from
        // it.
        std::vector<int> all(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) all[static_cast<size_t>(i)] = i;
        // Only the editor lists are written here; the sorted and random lists used in play are
        // filled from them at load.
        env.Write("LevelSettings", R"({"type": "LevelSettings", "levelTemplatesFolder": "data/LevelTemplates",
            "totalLevelCount": )" + std::to_string(n) +
                                       R"(, "allLevelTemplates": )" + list(all) +
                                       R"(, "editorSortedLevelTemplates": )" + list(sorted) +
                                       R"(, "editorRandomLevelTemplates": )" + list(random) + "}");
    }

    // Data must be written before this call. A failed project load marks the test as failed but
    // still returns the engine, so the test runs on.
    engine::Engine& Start() {
        engine::Engine& e = env.Start();
        EXPECT_TRUE(e.GetAssets().LoadProject(e.GetWorld()));
        return e;
    }
    // Restarts the engine on the same data and preference file, like a new launch.
    engine::Engine& Relaunch() {
        // Objects of the stopped engine must not be used afterwards, so tests ask for their
        // managers again after a relaunch.
        env.Stop();
        return Start();
    }
    // Gives null when the event cannot be loaded. Tests use the result unchecked, so the event
    // must have been written before Start.
    GameEvent* Event(const std::string& name) {
        return env.Get().GetAssets().Load<GameEvent>("Events/" + name).ValueOr(nullptr);
    }
    // An empty string means that no level is live, which keeps name checks free of null tests.
    std::string LiveName() {
        auto* l = Game::Scripts::LevelManagement::LevelManager::Instance()->CurrentLevel();
        return l ? l->Name() : "";
    }

    sinkhole::test::TestEngine env;
};

}  // namespace flow_testing
