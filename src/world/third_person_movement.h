// The player character's motion: the on-screen joystick's direction at the
// forward speed of the game's settings, through the character's rigid body, held
// inside the settings' clamp rectangle. Speed and rectangle are read from
// GameSettings on every physics step, so whoever writes them steers the character.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/physics/physics.h"
#include "engine/scene/scene.h"

namespace Game::Scripts::Play::ThirdPerson {

class ThirdPersonMovement : public engine::Component {
public:
    enum class MovementType : std::int32_t {
        Rigidbody = 0,  // motion through the rigid body
        Translate = 1,  // the physics step does nothing
    };

    MovementType movementType = MovementType::Rigidbody;
    // Forward speed for each speed step; entry 0 is the starting speed.
    std::vector<float> speedList;

    // (horizontal axis, 0, vertical axis) of the joystick InputManager holds;
    // zero without one.
    static engine::Vector3 GetJoystickInput();
    // Response: the next entry of speedList becomes the settings' forward speed.
    void OnIncreaseSpeedList();

protected:
    void OnFirstFrame() override;
    void OnPhysicsStep() override;

private:
    void MoveAndRotate();
    void MoveWith(engine::Vector3 input);

    engine::Ref<engine::Rigidbody> _rigidbody;
    float _posX = 0;
    float _posZ = 0;
    std::int32_t _speedStep = 0;
    // Where this step's MoveWith asked the body to go, if it did.
    std::optional<engine::Vector3> _moveTarget;
};

}  // namespace Game::Scripts::Play::ThirdPerson
