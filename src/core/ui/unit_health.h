// Health that a touch takes away: UnitHealth loses DamageDealer::damageAmount for
// each trigger enter or collision enter with a scene object that carries a
// DamageDealer (on itself or the nearest active ancestor that has one), runs its
// damage responses, then, if HP is at or below 0 after them, its death responses.
// There is no guard against dying twice: every further hit at or below 0 runs both
// again. HP may go negative, and a negative damageAmount heals.
#pragma once

#include "core/events/types.h"
#include "engine/physics/physics.h"
#include "engine/scene/scene.h"

namespace VantorGame::UIElements {

class DamageDealer : public engine::Component {
public:
    // Health removed per contact.
    float damageAmount = 0;
};

class UnitHealth : public engine::Component {
public:
    // When true, HP is set from startingHP at the first frame.
    bool resetHP = false;
    float HP = 0;
    float startingHP = 100;
    // Run after each hit.
    EventBroadcastSystem::Types::VoidResponse damageEvent;
    // Run after a hit that leaves HP at 0 or below.
    EventBroadcastSystem::Types::VoidResponse deathEvent;

    // One hit from `other` (what a contact does); nothing when it deals no damage.
    void TakeHitFrom(const engine::SceneObject& other);

protected:
    void OnFirstFrame() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnCollisionEnter(const engine::Collision& collision) override;
};

}  // namespace VantorGame::UIElements
