#include "economy/pool/particle_manager.h"

#include "economy/pool/pool_manager.h"
#include "engine/render/render.h"
#include "engine/tween/tween.h"
#include "flow/level/level_manager.h"
#include "services/feedback/feedback_manager.h"

namespace Game::Scripts::Play::MineIdle {

using Game::Scripts::LevelManagement::Level;
using Game::Scripts::LevelManagement::LevelManager;

namespace {
// The level manager of the loaded scenes, if any: a scene without levels (a
// test bench, a menu) shows its texts where they are, without making one.
Level* CurrentLevel() {
    LevelManager* manager = engine::World::Current().FindFirst<LevelManager>();
    return manager ? manager->CurrentLevel() : nullptr;
}
}  // namespace

void ParticleManager::CreateText(engine::Transform& instantiatedTransform, const std::string& text) {
    engine::SceneObject* copy = PoolManager::Instance()->Pop(kTextPool);
    if (!copy) {
        if (!_warnedNoTextPool)
            engine::log::Warning("economy", "no pool named \"{}\": floating texts are skipped", kTextPool);
        _warnedNoTextPool = true;
        return;
    }
    engine::Transform& t = copy->GetTransform();
    if (Level* level = CurrentLevel()) t.SetParent(&level->Owner().GetTransform(), /*keepWorld=*/true);
    t.SetLocalScale(engine::Vector3(kTextScale));
    t.SetPosition(instantiatedTransform.Position());
    engine::tween::Move(t, t.Position() + engine::Vector3(0, kTextRise, 0), kTextSeconds)->SetLink(*copy);
    // A text may be drawn by several labels (its outline, its face): each shows
    // the text and fades with it. The fade eases in, so the text stays readable
    // while it rises and clears in its last moments.
    for (engine::WorldText* label : copy->GetComponentsInChildren<engine::WorldText>(/*includeInactive=*/true)) {
        label->colour.a = 1;
        label->text = text;
        const engine::Ref<engine::WorldText> fading = label;
        engine::tween::To([fading] { return fading ? fading->colour.a : 0.0f; },
                          [fading](float a) {
                              if (fading) fading->colour.a = a;
                          },
                          0.0f, kTextSeconds)
            ->SetEase(kTextFade)
            .SetTarget(label)
            .SetLink(*copy);
    }
    if (engine::Camera* camera = engine::Camera::Main()) t.SetRotation(camera->Owner().GetTransform().Rotation());
    engine::time::Start(*this, DeletePoolObject(kTextPool, copy));
}

engine::time::Routine ParticleManager::DeletePoolObject(std::string poolItemName,
                                                        engine::Ref<engine::SceneObject> poolItemObject) {
    co_await engine::time::WaitSeconds(kTextReturn);
    // The text's level may have been removed meanwhile: then nothing goes back.
    if (poolItemObject) PoolManager::Instance()->Push(poolItemName, *poolItemObject);
}

engine::SceneObject* ParticleManager::CreateZoneParticle() {
    Level* level = CurrentLevel();
    engine::Component* player = level ? level->player() : nullptr;
    if (!player || !zoneParticle) {
        engine::log::Error("economy", "purchase effect skipped: {}",
                           !zoneParticle ? "ParticleManager has no zoneParticle" : "no current level with a player");
        return nullptr;
    }
    engine::Transform& playerTransform = player->Owner().GetTransform();
    engine::SceneObject& effect = Owner().GetWorld()->Instantiate(zoneParticle->Root(), &playerTransform);
    effect.GetTransform().SetParent(&level->Owner().GetTransform(), /*keepWorld=*/true);
    effect.GetTransform().SetPosition(playerTransform.Position() + engine::Vector3(0, kZoneDrop, 0));
    effect.GetTransform().SetParent(&playerTransform, /*keepWorld=*/true);
    Game::Scripts::Services::FeedbackManager::Instance()->GenerateHaptic(
        Game::Scripts::Services::HapticType::MediumImpact);
    Owner().GetWorld()->Destroy(effect, kZoneSeconds);
    return &effect;
}

namespace {
const bool g_registered =
    engine::reflect::Register<ParticleManager>("Game::Scripts::Play::MineIdle::ParticleManager")
        .Base<engine::Component>()
        .Field("zoneParticle", &ParticleManager::zoneParticle)
        .Method("CreateZoneParticle", &ParticleManager::CreateZoneParticle);
}

}  // namespace Game::Scripts::Play::MineIdle
