/*
 * Finds the pickup's item at the first frame and, on the player's first contact, pays its value
 * into CollectibleManager and destroys the pickup.
 */
#include "world/collectible.h"

#include "engine/physics/physics.h"
#include "world/collectible_manager.h"

namespace Game::Scripts::Play::Collectibles {

void Collectible::OnFirstFrame() {
    const auto& items = CollectibleManager::Instance()->allCollectableItems;
    // The enum's value is used directly as a position, so the order of the manager's list must
    // follow the order of CollectibleItem::Type.
    const auto index = static_cast<size_t>(type);
    collectableItem = index < items.size() ? items[index] : nullptr;
}

void Collectible::OnTriggerEnter(engine::Collider& other) {
    if (_collected || !other.Owner().CompareTag("Player")) return;
    // Set before the amount is added, so a contact arriving at any later point finds the pickup
    // already taken.
    _collected = true;
    // Goes by type and not through collectableItem, so a pickup whose item was not found still
    // makes this call.
    CollectibleManager::Instance()->AddAmount(valueOfCollectible, type);
    Owner().GetWorld()->Destroy(Owner());
}

namespace {
const bool g_registered = engine::reflect::Register<Collectible>("Game::Scripts::Play::Collectibles::Collectible")
                              .Base<engine::Component>()
                              .Field("type", &Collectible::type)
                              .Field("factorType", &Collectible::factorType)
                              .Field("valueOfCollectible", &Collectible::valueOfCollectible);
}

}  // namespace Game::Scripts::Play::Collectibles
