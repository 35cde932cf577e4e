// An engine over temporary data with the joystick named "Movement", the input
// manager that holds it, and a character to steer; each frame is 0.02 s, so
// every frame takes exactly one physics step.
#pragma once

#include "core/settings/game_settings.h"
#include "flow/managers/input_manager.h"
#include "support/scene_test.h"
#include "world/third_person_movement.h"

namespace world_testing {

class WorldTest : public sinkhole::test::SceneTest {
protected:
    WorldTest() : SceneTest("world", R"({"tags": ["Player", "Follower"], "scenes": ["T"]})") {
        env.Write("GameSettings", R"({"type": "GameSettings", "followerSpeed": 4, "relativeFollowDelay": 0.5,
            "playerTransformClampX": [-5, 5], "playerTransformClampZ": [-5, 5]})");
    }

    // The scene: the joystick's canvas first (the input manager finds it by name
    // when it is created), the manager, then `objects` (JSON nodes, comma-separated).
    void StartScene(const std::string& objects) {
        Launch(R"({"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [720, 1280]}], "children": [
              {"name": "Stick", "components": [{"type": "RectTransform", "sizeDelta": [200, 200]},
                                              {"type": "Joystick", "name": "Movement"}]}]},
            {"name": "InputManager", "components": [{"type": "InputManager"}]})" +
               (objects.empty() ? "" : ", " + objects));
    }

    // A character with a dynamic body at (0, 1, 0), no gravity (so velocities read back as written).
    static std::string Character(const std::string& movement = R"("speedList": [250, 300])") {
        return R"({"name": "Character", "tag": "Player", "position": [0, 1, 0], "components": [
            {"type": "Rigidbody", "useGravity": false, "constraints": ["FreezeRotation"]},
            {"type": "CapsuleCollider", "radius": 0.4, "height": 1.6},
            {"type": "ThirdPersonMovement", )" +
               movement + "}]}";
    }

    void Stick(engine::Vector2 axes) { env.Get().GetUi().SetInjectedKeyAxes(axes); }
    engine::Rigidbody& Body() { return *Object("Character").GetComponent<engine::Rigidbody>(); }
    static Game::Settings::GameSettings& Settings() { return *Game::Settings::GameSettings::Current(); }
};

}  // namespace world_testing
