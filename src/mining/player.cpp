/*
 * Sets gravity at the first frame and moves blackArea by relative steps. OnPassingArea and
 * OnPassedLevel have to be called in pairs: each adds to the current height, 0.2 up and then 0.2
 * down, so an unmatched call leaves the patch displaced.
 */
#include "mining/player.h"

#include "engine/physics/physics.h"
#include "flow/managers/input_manager.h"
#include "world/third_person_movement.h"

namespace Game::Scripts::Play {

void Player::OnFirstFrame() {
    // Gravity belongs to the current physics world, so this value holds for the other bodies in
    // it, too.
    engine::PhysicsWorld::Current().SetGravity({0, -30, 0});
    _isThirdPersonMovement = GetComponent<ThirdPerson::ThirdPersonMovement>() != nullptr;
    if (!_isThirdPersonMovement) VantorGame::Managers::InputManager::Instance()->SetJoystickActive(false);
}

void Player::OnPassingArea() {
    RaiseBlackArea(0.2f);
}

void Player::OnPassedLevel() {
    RaiseBlackArea(-0.2f);
}

void Player::RaiseBlackArea(float by) {
    if (!blackArea) {
        engine::log::Error("mining", "player '{}' has no blackArea to move", Owner().Path());
        return;
    }
    engine::Transform& t = blackArea->GetTransform();
    t.SetPosition(t.Position() + engine::Vector3(0, by, 0));
}

namespace {
const bool g_registered = engine::reflect::Register<Player>("Game::Scripts::Play::Player")
                              .Base<engine::Component>()
                              .Field("blackArea", &Player::blackArea)
                              .Method("OnPassingArea", &Player::OnPassingArea)
                              .Method("OnPassedLevel", &Player::OnPassedLevel);
}

}  // namespace Game::Scripts::Play
