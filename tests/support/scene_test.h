// A test over one written scene: an engine over temporary data whose project
// builds the scene "T" a test writes, stepped in frames of 0.02 s (one physics
// step each); and the event counter and vector matcher that scene tests share.
#pragma once

#include <string>

#include <glm/geometric.hpp>
#include <gmock/gmock.h>

#include "core/events/events.h"
#include "engine/app/app.h"
#include "support/test_engine.h"

namespace sinkhole::test {

// Counts raises of one event.
struct Counter : VantorGame::EventBroadcastSystem::Listeners::IGameEventListener<
                     VantorGame::EventBroadcastSystem::Types::Void> {
    int count = 0;
    void OnEventRaised(VantorGame::EventBroadcastSystem::Types::Void) override { ++count; }
};

// A vector no farther than `tolerance` from `expected`.
MATCHER_P2(NearVector, expected, tolerance, "") {
    return glm::length(arg - expected) < tolerance;
}

class SceneTest : public testing::Test {
protected:
    static constexpr float kFrame = 0.02f;

    // `project`: the project file, whose build list must be ["T"].
    SceneTest(std::string_view prefix, const std::string& project) : env(prefix) { env.Write("project", project); }

    // Writes `nodes` (JSON scene nodes, comma-separated) as the scene "T" and starts on it.
    void Launch(const std::string& nodes) {
        env.Write("T", R"({"scene": [)" + nodes + "]}");
        engine::Engine& e = env.Start();
        ASSERT_TRUE(e.GetAssets().LoadProject(e.GetWorld()));
        const auto started = e.Start(0);
        ASSERT_TRUE(started) << started.Error();
    }
    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) env.Get().Step(kFrame);
    }
    engine::SceneObject& Object(const std::string& path) {
        engine::SceneObject* o = env.Get().GetWorld().FindObject(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }

    TestEngine env;
};

}  // namespace sinkhole::test
