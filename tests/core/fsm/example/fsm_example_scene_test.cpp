// The shipped example scene, run headless as `sinkhole --scene FsmExample --seconds 3` does.
#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>

#include "engine/app/app.h"
#include "support/scratch.h"

namespace {

// Runs the project data in a full engine and compares the example's one-off messages, in order,
// with the story its scripted keys should produce.
TEST(FsmExampleScene, KeyScriptTellsBobsStory) {
    const char* data = std::getenv("SINKHOLE_DATA");
    engine::EngineOptions options;
    // The fallback is a relative path, so without the variable the test depends on the working
    // directory.
    options.dataDir = data ? data : "data";
    const sinkhole::test::ScratchDir scratch("core");
    options.prefsPath = scratch / "prefs.json";
    // Outlives the engine in the inner block, so the story is read after the engine is destroyed.
    engine::log::Capture log;
    {
        engine::Engine e(options);
        ASSERT_TRUE(e.GetAssets().LoadProject(e.GetWorld()));
        const int index = e.GetAssets().SceneIndex("FsmExample");
        ASSERT_GE(index, 0) << "FsmExample is not in the build list of data/project.json";
        ASSERT_TRUE(e.Start(index));
        e.RunSeconds(3);
        EXPECT_EQ(e.GetAssets().ErrorCount(), 0);
    }

    std::vector<std::string> story;
    for (const auto& t : log.Texts("fsm")) {
        if (t.rfind("I am ", 0) == 0 && t != "I am back from the dead" && t != "I am so dead right now")
            continue;
        if (t == "Physics calculations also" || t.rfind("scripted key", 0) == 0) continue;
        story.push_back(t);
    }
    const std::string type = "VantorGame::FiniteStateMachineSystem::Example::BobScript";
    EXPECT_THAT(story,
                testing::ElementsAre("Starting Bob",  // start
                                     type + " requests transition: Start -> Die is not a defined transition.",
                                     "Setting walk",            // W
                                     "EnterRun",                // R
                                     "EnterRun",                // A, then back to running a second later
                                     "I am so dead right now",  // D
                                     type + " requests transition: Die -> Walk is not a defined transition.",
                                     "I am back from the dead", "Starting Bob"));  // S
    // These were filtered out of the story because their number is not fixed here, so only their
    // presence is checked.
    EXPECT_TRUE(log.Contains("I am walking"));
    EXPECT_TRUE(log.Contains("Physics calculations also"));
    EXPECT_TRUE(log.Contains("I am attacking"));
}

}  // namespace
