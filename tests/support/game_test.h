// A whole engine over temporary data for the game's subsystems: a project whose
// build list is the one scene a test writes, recording haptics, and, on request,
// the scripted ad network, so that every outcome is the test's.
#pragma once

#include <memory>
#include <string>

#include <gmock/gmock.h>

#include "core/events/events.h"
#include "engine/app/app.h"
#include "support/scene_test.h"
#include "support/test_engine.h"

namespace sinkhole::test {

using VantorGame::EventBroadcastSystem::Events::GameEvent;
using VantorGame::EventBroadcastSystem::Types::Void;

class GameTest : public testing::Test {
protected:
    explicit GameTest(const std::string& prefix = "game") : env(prefix) {
        env.Write("project", R"({"scenes": ["Scenes/Test"]})");
    }
    ~GameTest() override { StopEngine(); }

    // Writes `scene` (a JSON array of nodes) as the build scene and starts it.
    engine::Engine& Start(const std::string& scene) {
        env.Write("Scenes/Test", R"({"scene": )" + scene + "}");
        return Launch();
    }
    // Starts the engine on the scene written last, like a new launch: the same
    // data and preference file.
    engine::Engine& Launch() {
        StopEngine();
        engine::Engine& e = env.Start();
        EXPECT_TRUE(e.GetAssets().LoadProject(e.GetWorld()));
        haptics = std::make_unique<engine::RecordingHaptics>();
        if (scriptedAds) ads = std::make_unique<engine::ScriptedAdNetwork>();
        if (scriptedSocial) {
            analytics = std::make_unique<engine::ScriptedAnalytics>();
            social = std::make_unique<engine::ScriptedSocial>();
        }
        EXPECT_TRUE(e.Start(0));
        return e;
    }
    void StopEngine() {
        social.reset();
        analytics.reset();
        ads.reset();
        haptics.reset();
        env.Stop();
    }

    engine::Engine& E() { return env.Get(); }
    void Frames(int n) { E().RunFrames(static_cast<std::uint64_t>(n)); }
    // Frames until `seconds` more of frame time have passed.
    void Seconds(double seconds) { E().RunSeconds(seconds); }
    double Time() { return E().GetClock().Time(); }
    engine::SceneObject* Find(const std::string& path) { return E().GetWorld().FindObject(path); }
    template <class T>
    T* Get(const std::string& path) {
        engine::SceneObject* o = Find(path);
        EXPECT_NE(o, nullptr) << path;
        return o ? o->GetComponent<T>() : nullptr;
    }
    GameEvent* Event(const std::string& path) { return E().GetAssets().Load<GameEvent>(path).ValueOr(nullptr); }

    sinkhole::test::TestEngine env;
    bool scriptedAds = false;     // set before Start
    bool scriptedSocial = false;  // the analytics and social doubles; set before Start
    std::unique_ptr<engine::RecordingHaptics> haptics;
    std::unique_ptr<engine::ScriptedAdNetwork> ads;
    std::unique_ptr<engine::ScriptedAnalytics> analytics;
    std::unique_ptr<engine::ScriptedSocial> social;
};

}  // namespace sinkhole::test
