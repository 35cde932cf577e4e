/*
 * Turns physics contacts into damage. Trigger and collision callbacks both pass the touching
 * object to TakeHitFrom, which looks for a DamageDealer, lowers HP and runs the responses.
 */
#include "core/ui/unit_health.h"

namespace VantorGame::UIElements {

namespace {
const bool g_registered = [] {
    using engine::reflect::Register;
    Register<DamageDealer>("VantorGame::UIElements::DamageDealer")
        .Base<engine::Component>()
        .Field("damageAmount", &DamageDealer::damageAmount);
    Register<UnitHealth>("VantorGame::UIElements::UnitHealth")
        .Base<engine::Component>()
        .Field("resetHP", &UnitHealth::resetHP)
        .Field("HP", &UnitHealth::HP)
        .Field("startingHP", &UnitHealth::startingHP)
        .Field("damageEvent", &UnitHealth::damageEvent)
        .Field("deathEvent", &UnitHealth::deathEvent);
    return true;
}();
}  // namespace

void UnitHealth::OnFirstFrame() {
    if (resetHP) HP = startingHP;
}

void UnitHealth::OnTriggerEnter(engine::Collider& other) {
    TakeHitFrom(other.Owner());
}

void UnitHealth::OnCollisionEnter(const engine::Collision& collision) {
    // The collider reference can resolve to null, in which case the contact is ignored.
    if (engine::Collider* other = collision.collider.Get()) TakeHitFrom(other->Owner());
}

void UnitHealth::TakeHitFrom(const engine::SceneObject& other) {
    const DamageDealer* dealer = other.GetComponentInParent<DamageDealer>();
    if (!dealer) return;
    // HP drops before the damage responses run, so they see the reduced value. From 100 with hits
    // of 30, HP goes 70, 40, 10, -20, and the fourth hit triggers deathEvent.
    HP -= dealer->damageAmount;
    damageEvent.Invoke({});
    // Read after the damage responses ran: one of them may have healed.
    if (HP <= 0) deathEvent.Invoke({});
}

}  // namespace VantorGame::UIElements
