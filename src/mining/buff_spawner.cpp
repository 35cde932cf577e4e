/*
 * Creates skill effects as copies of templates under the current level and removes them after a
 * fixed wait. The calls for bombs, shock waves and drills check the template and the player, log
 * what is missing, and start a routine on this component; the routine checks its inputs again,
 * places the copy, sets up its Bullet and waits. Damage comes from the Bullet on the copy, not
 * from here.
 */
#include "mining/buff_spawner.h"

#include <fmt/format.h>

#include "engine/render/render.h"
#include "engine/tween/tween.h"
#include "mining/bullet.h"
#include "mining/current_level.h"

namespace Game::Scripts::Play::MineIdle {

using engine::Vector3;

void BuffSpawner::OnBomb(float extendValue) {
    Blast(fireParticle, "fireParticle", extendValue);
}

void BuffSpawner::OnShockWave(float extendValue) {
    Blast(laserShorWaveParticle, "laserShorWaveParticle", extendValue);
}

void BuffSpawner::Blast(const engine::Ref<engine::Template>& effect, const char* field, float extendValue) {
    engine::Component* player = CurrentPlayer();
    if (!effect || !player) {
        engine::log::Error("mining", "blast skipped: {}",
                           !effect ? fmt::format("BuffSpawner has no {}", field) : "no current level with a player");
        return;
    }
    engine::time::Start(*this, CreateParticle(kBlastSeconds, effect, engine::Ref<engine::Transform>(&player->GetTransform()),
                                              extendValue));
}

void BuffSpawner::ThrowDrill(engine::Transform& transformObject) {
    if (!drillParticle || !CurrentPlayer()) {
        engine::log::Error("mining", "drill skipped: {}",
                           !drillParticle ? "BuffSpawner has no drillParticle" : "no current level with a player");
        return;
    }
    engine::time::Start(*this, CreateDrill(kDrillSeconds, drillParticle, engine::Ref<engine::Transform>(&transformObject)));
}

engine::time::Routine BuffSpawner::CreateParticle(float time, engine::Ref<engine::Template> instantiateObject,
                                                  engine::Ref<engine::Transform> positionTransform, float extendValue) {
    // Ends without a log; the routines are public and can be started without the checks in Blast.
    if (!instantiateObject || !positionTransform) co_return;
    engine::SceneObject& copy = Owner().GetWorld()->Instantiate(instantiateObject->Root(), CurrentLevelTransform());
    // Has to come before SpawnItem, which keeps the x and z it finds and replaces only the height.
    copy.GetTransform().SetPosition(positionTransform->Position() + Vector3(0, kBlastHeight, 0));
    if (auto* bullet = copy.GetComponentInChildren<Bullet>()) bullet->SpawnItem(extendValue);
    if (auto* particles = copy.GetComponentInChildren<engine::ParticleSystem>()) particles->Play();
    // Something else may destroy the copy during the wait, so it is tested again before removal.
    const engine::Ref<engine::SceneObject> made(&copy);
    co_await engine::time::WaitSeconds{time};
    if (made) Owner().GetWorld()->Destroy(*made);
}

engine::time::Routine BuffSpawner::CreateDrill(float time, engine::Ref<engine::Template> instantiateObject,
                                               engine::Ref<engine::Transform> positionTransform) {
    engine::Component* player = CurrentPlayer();
    if (!instantiateObject || !positionTransform || !player) co_return;
    engine::SceneObject& copy = Owner().GetWorld()->Instantiate(instantiateObject->Root(), CurrentLevelTransform());
    const Vector3 p = positionTransform->Position();
    const Vector3 q = player->GetTransform().Position();
    engine::Transform& t = copy.GetTransform();
    t.SetPosition(p);
    // The bullet passes this power to GetDamage on each hit; a block starts with health 2.
    if (auto* bullet = copy.GetComponent<Bullet>()) bullet->SetPower(kDrillPower);
    engine::tween::LookAt(t, q, kDrillTurnSeconds);
    // The target is a world position: with the holder at (1, 2, 0) and the player at the origin it
    // is (100, 2, 0). The height is set back to the holder's so the drill flies level.
    Vector3 away = (p - q) * kDrillReach;
    away.y = p.y;
    const engine::Ref<engine::SceneObject> made(&copy);
    // The flight lasts 30 s, but ThrowDrill passes a wait of 3.6 s, so the removal after the wait
    // normally comes first; this one serves a wait longer than the flight.
    engine::tween::Move(t, away, kDrillFlightSeconds)->OnComplete([made] {
        if (made) made->GetWorld()->Destroy(*made);
    });
    co_await engine::time::WaitSeconds{time};
    if (made) Owner().GetWorld()->Destroy(*made);
}

namespace {
const bool g_registered = engine::reflect::Register<BuffSpawner>("Game::Scripts::Play::MineIdle::BuffSpawner")
                              .Base<engine::Component>()
                              .Field("dontDestroy", &BuffSpawner::dontDestroy)
                              .Field("fireParticle", &BuffSpawner::fireParticle)
                              .Field("laserShorWaveParticle", &BuffSpawner::laserShorWaveParticle)
                              .Field("drillParticle", &BuffSpawner::drillParticle);
}

}  // namespace Game::Scripts::Play::MineIdle
