/*
 * Keeps the hole under the player. One coroutine, started in the first frame, fetches the player;
 * another, started by MoveWithDelay, turns following on. The two may finish in either order, since
 * OnFrame moves nothing until both have done their part.
 */
#include "mining/hole_center.h"

#include <limits>

#include "flow/level/level_manager.h"

namespace Game::Scripts::Play::MineIdle {

namespace {
// The smallest positive float: a wait that always ends in a later frame.
constexpr float kEpsilon = std::numeric_limits<float>::denorm_min();
}  // namespace

void HoleCenter::OnFirstFrame() {
    engine::time::Start(*this, AddPlayerCoroutine());
}

engine::time::Routine HoleCenter::AddPlayerCoroutine() {
    co_await engine::time::WaitSeconds{kEpsilon};
    const auto* level = Game::Scripts::LevelManagement::LevelManager::Instance()->CurrentLevel();
    // The cast gives null for a player of another type, which is reported like a missing level and
    // leaves the hole where it is.
    _playerTransform = level ? dynamic_cast<Player*>(level->player()) : nullptr;
    if (!_playerTransform)
        engine::log::Error("mining", "hole '{}' found no player in the live level to follow", Owner().Path());
}

void HoleCenter::MoveWithDelay() {
    engine::time::Start(*this, MoveWithDelayCoroutine());
}

engine::time::Routine HoleCenter::MoveWithDelayCoroutine() {
    co_await engine::time::WaitSeconds{kEpsilon};
    isFollowing = true;
}

void HoleCenter::OnFrame() {
    if (!_playerTransform || !isFollowing) return;
    engine::Transform& t = GetTransform();
    const engine::Vector3 player = _playerTransform->GetTransform().Position();
    // The hole keeps its own height: a player at (3, 1, 7) puts a hole at y = 0 to (3, 0, 7).
    t.SetPosition({player.x, t.Position().y, player.z});
}

namespace {
const bool g_registered = [] {
    using namespace engine::reflect;
    Register<HoleCenter>("Game::Scripts::Play::MineIdle::HoleCenter")
        .Base<engine::Component>()
        .Field("isFollowing", &HoleCenter::isFollowing)
        .Method("MoveWithDelay", &HoleCenter::MoveWithDelay);
    return true;
}();
}  // namespace

}  // namespace Game::Scripts::Play::MineIdle
