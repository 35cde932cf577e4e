#include "app/demo/mining_demo.h"

#include <limits>

#include "core/settings/game_settings.h"
#include "engine/app/app.h"
#include "flow/level/level_manager.h"
#include "mining/ground_controller.h"

namespace MiningDemo {

using engine::Vector2;
using engine::Vector3;
using Game::Scripts::Play::MineIdle::Ground;
using Game::Scripts::Play::MineIdle::GroundController;

namespace {
// Below this height a block has gone through the ground; far below it, it goes.
constexpr float kFallenY = -1;
constexpr float kGoneY = -8;
}  // namespace

void DemoBlock::OnFirstFrame() {
    if (relatedGround) relatedGround->SetScore(relatedGround->Score() + 1);
}

void DemoBlock::OnFrame() {
    const float y = GetTransform().Position().y;
    if (!counted && y < kFallenY) {
        counted = true;
        engine::log::Info("demo", "{:.2f} s: {} of {} fell through the hole", engine::Clock::Current().Time(),
                          Name(), relatedGround ? relatedGround->Name() : "no area");
        if (relatedGround) relatedGround->CountBlockDeath();
    }
    if (y < kGoneY) Owner().GetWorld()->Destroy(Owner());
}

void DemoPilot::OnFrame() {
    Ground* area = GroundController::Instance()->CurrentGround();
    const auto* level = Game::Scripts::LevelManagement::LevelManager::Instance()->CurrentLevel();
    engine::Component* player = level ? level->player() : nullptr;
    Vector2 stick(0, 0);
    if (area && player && Game::Settings::GameSettings::Current()->thirdPersonForwardSpeed > 0) {
        const Vector3 at = player->GetTransform().Position();
        std::optional<Vector3> target;
        if (area->nextLevelPoint && area->nextLevelPoint->ActiveSelf()) {
            target = area->nextLevelPoint->GetTransform().Position();
        } else {
            float best = std::numeric_limits<float>::max();
            for (DemoBlock* block : area->Owner().GetComponentsInChildren<DemoBlock>()) {
                const Vector3 p = block->GetTransform().Position();
                const float d = glm::length(Vector2(p.x - at.x, p.z - at.z));
                if (!block->counted && p.y > -0.2f && d < best) {
                    best = d;
                    target = p;
                }
            }
        }
        if (target) {
            const Vector2 to(target->x - at.x, target->z - at.z);
            if (glm::length(to) > 0.1f) stick = glm::normalize(to);
        }
    }
    engine::Engine::Current().GetUi().SetInjectedKeyAxes(stick);

    const double now = engine::Clock::Current().Time();
    if (now + 1e-6 < nextLog_ || !area || !player) return;
    nextLog_ = now + logEvery;
    const Vector3 p = player->GetTransform().Position();
    const auto& hole = area->holeMovemment;
    const Vector3 h = hole && hole->holeCenter ? hole->holeCenter->Position() : Vector3(0);
    engine::log::Info("demo",
                      "{:.2f} s: player at ({:.2f}, {:.2f}), hole of {} at ({:.2f}, {:.2f}), {} to clear",
                      now, p.x, p.z, area->Name(), h.x, h.z, GroundController::Instance()->ScoreAmount());
}

namespace {
const bool g_registered = [] {
    engine::reflect::Register<DemoBlock>("MiningDemo::DemoBlock")
        .Base<engine::Component>()
        .Field("relatedGround", &DemoBlock::relatedGround);
    engine::reflect::Register<DemoPilot>("MiningDemo::DemoPilot")
        .Base<engine::Component>()
        .Field("logEvery", &DemoPilot::logEvery);
    return true;
}();
}  // namespace

}  // namespace MiningDemo
