// An engine over temporary data with the joystick named "Movement", the input
// manager that holds it, and a character to steer; each frame is 0.02 s, so
// every frame takes exactly one physics step.
#pragma once

#include <gmock/gmock.h>

#include "core/settings/game_settings.h"
#include "flow/managers/input_manager.h"
#include "support/test_engine.h"
#include "world/third_person_movement.h"

namespace world_testing {

class WorldTest : public testing::Test {
protected:
    WorldTest()
        : env(testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + std::string("-") +
              testing::UnitTest::GetInstance()->current_test_info()->name()) {
        env.Write("project", R"({"tags": ["Player", "Follower"], "scenes": ["T"]})");
        env.Write("GameSettings", R"({"type": "GameSettings", "followerSpeed": 4, "relativeFollowDelay": 0.5,
            "playerTransformClampX": [-5, 5], "playerTransformClampZ": [-5, 5]})");
    }

    // The scene: the joystick's canvas first (the input manager finds it by name
    // when it is created), the manager, then `objects` (JSON nodes, comma-separated).
    void StartScene(const std::string& objects) {
        env.Write("T", R"({"scene": [
            {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [720, 1280]}], "children": [
              {"name": "Stick", "components": [{"type": "RectTransform", "sizeDelta": [200, 200]},
                                              {"type": "Joystick", "name": "Movement"}]}]},
            {"name": "InputManager", "components": [{"type": "InputManager"}]})" +
                           (objects.empty() ? "" : ", " + objects) + "]}");
        engine::Engine& e = env.Start();
        ASSERT_TRUE(e.GetAssets().LoadProject(e.GetWorld()));
        ASSERT_TRUE(e.Start(0));
    }

    // A character with a dynamic body at (0, 1, 0), no gravity (so velocities read back as written).
    static std::string Character(const std::string& movement = R"("speedList": [250, 300])") {
        return R"({"name": "Character", "tag": "Player", "position": [0, 1, 0], "components": [
            {"type": "Rigidbody", "useGravity": false, "constraints": ["FreezeRotation"]},
            {"type": "CapsuleCollider", "radius": 0.4, "height": 1.6},
            {"type": "ThirdPersonMovement", )" +
               movement + "}]}";
    }

    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) env.Get().Step(0.02f);
    }
    void Stick(engine::Vector2 axes) { env.Get().GetUi().SetInjectedKeyAxes(axes); }
    engine::SceneObject& Object(const char* path) { return *env.Get().GetWorld().FindObject(path); }
    engine::Rigidbody& Body() { return *Object("Character").GetComponent<engine::Rigidbody>(); }
    static Game::Settings::GameSettings& Settings() { return *Game::Settings::GameSettings::Current(); }

    sinkhole::test::TestEngine env;
};

}  // namespace world_testing
