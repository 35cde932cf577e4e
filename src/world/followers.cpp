/*
 * Moves each component's own object toward what it follows. The two followers use a target set in
 * the data and do nothing while it is empty. MoveParent looks its rider up by tag at the first
 * frame, sets its speed and pauses it, then lets it play once the current level has started. If
 * that lookup fails, an error is logged once and the later frames return early.
 */
#include "world/followers.h"

#include <algorithm>

#include "core/settings/game_settings.h"
#include "engine/time/time.h"
#include "flow/level/level_manager.h"

namespace Game::Scripts::Play::ThirdPerson {

using Game::Scripts::LevelManagement::Level;
using Game::Scripts::LevelManagement::LevelManager;
using Game::Settings::GameSettings;

void PlayerFollower::OnPhysicsStep() {
    if (!target) return;
    engine::Transform& t = GetTransform();
    const engine::Vector3 p = t.Position();
    const engine::Vector3 goal(p.x, p.y, target->Position().z);
    // With moveTime 3 and a step of 0.02 seconds the factor is 0.06, so a gap of 10 shrinks to
    // 9.4. The upper bound keeps a long step from overshooting the target.
    const float step = std::clamp(moveTime * engine::Clock::Current().DeltaTime(), 0.0f, 1.0f);
    _position = p + (goal - p) * step;
    t.SetPosition(_position);
}

void TopViewFollower::OnLateFrame() {
    if (target) GetTransform().SetPosition(target->Position());
}

namespace {
engine::SceneObject* FindWithTag(const engine::World& world, std::string_view tag) {
    engine::SceneObject* found = nullptr;
    for (engine::Scene* scene : world.LoadedScenes()) {
        for (const auto& root : scene->Roots()) {
            // A destroyed root can still be listed by its scene and must not be returned.
            if (root->IsDestroyed()) continue;
            root->VisitDepthFirst(false, [&](const engine::SceneObject& o) {
                // The walk hands out const objects, but the caller keeps a mutable reference.
                // Returning false below ends the walk at the first match.
                if (o.CompareTag(tag)) found = const_cast<engine::SceneObject*>(&o);
                return found == nullptr;
            });
            if (found) return found;
        }
    }
    return nullptr;
}
}  // namespace

void MoveParent::OnFirstFrame() {
    _followingObject = FindWithTag(*Owner().GetWorld(), "Follower");
    if (_followingObject) _followingController = _followingObject->GetComponent<engine::SplineFollower>();
    if (!_followingController) {
        engine::log::Error("movement",
                           "'{}': no active object tagged \"Follower\" with a SplineFollower to ride with",
                           Owner().Path());
        return;
    }
    // Read once here; a later change of followerSpeed does not reach the rider through this
    // component.
    _followingController->SetSpeed(GameSettings::Current()->followerSpeed);
    _followingController->Pause();
}

void MoveParent::OnFrame() {
    if (!_followingController || !_followingObject) return;
    const Level* level = LevelManager::Instance()->CurrentLevel();
    if (!level || level->IsFinished() || level->state != Level::State::Started) return;
    // Called on each frame of play, not just the first. When the level finishes, OnFrame returns
    // before this point: this object stops, and the rider is sent no pause.
    _followingController->Play();
    RunInfinite();
}

void MoveParent::RunInfinite() {
    // A larger value follows more tightly: 1 lands on the rider at once and 0 never moves. The
    // fraction is taken per frame without delta time, so at 0.25 a gap of 8 becomes 6, then 4.5.
    const float f = std::clamp(GameSettings::Current()->relativeFollowDelay, 0.0f, 1.0f);
    engine::Transform& own = GetTransform();
    const engine::Transform& follower = _followingObject->GetTransform();
    // The blend works on local positions, so the two meet in the world only if their parents share
    // a space. The rotation below is copied in world space without easing.
    own.SetLocalPosition(own.LocalPosition() + (follower.LocalPosition() - own.LocalPosition()) * f);
    own.SetRotation(follower.Rotation());
}

namespace {
const bool g_registered = [] {
    using namespace engine::reflect;
    Register<PlayerFollower>("Game::Scripts::Play::ThirdPerson::PlayerFollower")
        .Base<engine::Component>()
        .Field("target", &PlayerFollower::target)
        .Field("moveTime", &PlayerFollower::moveTime);
    Register<TopViewFollower>("Game::Scripts::Play::ThirdPerson::TopViewFollower")
        .Base<engine::Component>()
        .Field("target", &TopViewFollower::target);
    Register<MoveParent>("Game::Scripts::Play::ThirdPerson::MoveParent")
        .Base<engine::Component>()
        .Field("followingDelay", &MoveParent::followingDelay);
    return true;
}();
}  // namespace

}  // namespace Game::Scripts::Play::ThirdPerson
