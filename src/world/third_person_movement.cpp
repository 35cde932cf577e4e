#include "world/third_person_movement.h"

#include "core/settings/game_settings.h"
#include "engine/time/time.h"
#include "flow/managers/input_manager.h"

namespace Game::Scripts::Play::ThirdPerson {

using Game::Settings::GameSettings;
using VantorGame::Managers::InputManager;

namespace {
// Below the lower bound gives the lower bound, above the upper the upper (also
// for a rectangle written with its bounds the wrong way round).
float Clamp(float v, engine::Vector2 bounds) {
    return v < bounds.x ? bounds.x : v > bounds.y ? bounds.y : v;
}
}  // namespace

engine::Vector3 ThirdPersonMovement::GetJoystickInput() {
    engine::Joystick* joystick = InputManager::Instance()->joystick.Get();
    if (!joystick) return {0, 0, 0};
    return {joystick->Horizontal(), 0, joystick->Vertical()};
}

void ThirdPersonMovement::OnIncreaseSpeedList() {
    const auto next = static_cast<std::size_t>(_speedStep) + 1;
    if (next >= speedList.size()) {
        // Past the end there is no speed to take: keep the current one.
        engine::log::Error("movement", "'{}': speedList has {} entries, so there is no speed step {}",
                           Owner().Path(), speedList.size(), next);
        return;
    }
    _speedStep = static_cast<std::int32_t>(next);
    GameSettings::Current()->thirdPersonForwardSpeed = speedList[next];
}

void ThirdPersonMovement::OnFirstFrame() {
    if (speedList.empty()) {
        engine::log::Error("movement", "'{}': speedList is empty, so the forward speed stays {}",
                           Owner().Path(), GameSettings::Current()->thirdPersonForwardSpeed);
    } else {
        GameSettings::Current()->thirdPersonForwardSpeed = speedList[0];
    }
    _rigidbody = GetComponent<engine::Rigidbody>();
    if (!_rigidbody) engine::log::Error("movement", "'{}' has no Rigidbody to move", Owner().Path());
    InputManager::Instance()->SetJoystickActive(true);
}

void ThirdPersonMovement::OnPhysicsStep() {
    if (movementType != MovementType::Rigidbody || !_rigidbody) return;
    _moveTarget.reset();
    MoveAndRotate();
    engine::Transform& t = GetTransform();
    t.SetLocalEulerAngles({0, 0, 0});

    const GameSettings& settings = *GameSettings::Current();
    const engine::Vector2 cx = settings.playerTransformClampX;
    const engine::Vector2 cz = settings.playerTransformClampZ;
    const engine::Vector3 p = t.Position();
    _posX = Clamp(p.x, cx);
    _posZ = Clamp(p.z, cz);
    t.SetPosition({_posX, p.y, _posZ});
    // A body's move target wins over a transform write of the same step, so the
    // target is held in the rectangle too; otherwise it would undo the clamp.
    if (_moveTarget) {
        _rigidbody->MovePosition({Clamp(_moveTarget->x, cx), _moveTarget->y, Clamp(_moveTarget->z, cz)});
    }
}

void ThirdPersonMovement::MoveAndRotate() {
    const engine::Vector3 input = GetJoystickInput();
    if (glm::length(input) > 0) {
        MoveWith(input);
    } else {
        const engine::Vector3 v = _rigidbody->Velocity();
        _rigidbody->SetVelocity({0, v.y, 0});
    }
}

void ThirdPersonMovement::MoveWith(engine::Vector3 input) {
    if (movementType != MovementType::Rigidbody) return;
    const float length = glm::length(input);
    const engine::Vector3 direction = length > 0.00001f ? input / length : engine::Vector3(0, 0, 0);
    const float speed = GameSettings::Current()->thirdPersonForwardSpeed;
    const engine::Vector3 v = direction * speed * engine::Clock::Current().FixedDeltaTime();
    _rigidbody->SetVelocity(v);
    // From the transform, not the body's last pose: a tween or a parent that moved
    // the character this frame (the walk onto the next area) is not undone.
    _moveTarget = GetTransform().Position() + v / 100.0f;
    _rigidbody->MovePosition(*_moveTarget);
}

namespace {
const bool g_registered = [] {
    using Type = ThirdPersonMovement::MovementType;
    engine::reflect::RegisterEnum<Type>("ThirdPersonMovement.MovementType",
                                        {{"Rigidbody", Type::Rigidbody}, {"Translate", Type::Translate}});
    engine::reflect::Register<ThirdPersonMovement>("Game::Scripts::Play::ThirdPerson::ThirdPersonMovement")
        .Base<engine::Component>()
        .Field("movementType", &ThirdPersonMovement::movementType)
        .Field("speedList", &ThirdPersonMovement::speedList)
        .Method("OnIncreaseSpeedList", &ThirdPersonMovement::OnIncreaseSpeedList);
    return true;
}();
}  // namespace

}  // namespace Game::Scripts::Play::ThirdPerson
