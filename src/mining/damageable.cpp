/*
 * Takes a hit off an object's health, or passes the object to Kill when the hit uses that health
 * up.
 */
#include "mining/damageable.h"

#include "engine/reflect/reflect.h"

namespace Game::Scripts::Play::MineIdle {

void Damageable::GetDamage(float damageAmount) {
    if (isKilled) return;
    if (damageAmount >= health) {
        // Kill runs before health is zeroed, so an override still reads the health left before the
        // last hit.
        Kill();
        health = 0;
        return;
    }
    health -= damageAmount;
    GetDamageFeedBack();
}

namespace {
const bool g_registered = engine::reflect::Register<Damageable>("Game::Scripts::Play::MineIdle::Damageable")
                              .Base<engine::Component>()
                              .Field("health", &Damageable::health)
                              .Field("isKilled", &Damageable::isKilled);
}

}  // namespace Game::Scripts::Play::MineIdle
