// A pickup placed in a level: when the player (the collider tagged "Player")
// walks into its trigger volume it adds its value to its currency and removes
// its own object.
#pragma once

#include <cstdint>

#include "engine/scene/scene.h"
#include "world/collectible_item.h"

namespace Game::Scripts::Play::Collectibles {

class Collectible : public engine::Component {
public:
    CollectibleItem::Type type = CollectibleItem::Type::None;
    CollectibleItem::FactorType factorType = CollectibleItem::FactorType::None;  // data only
    std::int32_t valueOfCollectible = 0;
    // The item of this pickup's type, looked up at the first frame (none when the
    // manager's list is shorter).
    engine::Ref<CollectibleItem> collectableItem;

protected:
    void OnFirstFrame() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    // The object goes at the end of the frame: a second contact before then
    // (another collider of the player) must not count it again.
    bool _collected = false;
};

}  // namespace Game::Scripts::Play::Collectibles
