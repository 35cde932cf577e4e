// Keeps one amount per currency type, raises onCurrencyChange after every add
// or remove, saves and loads the amounts in the preference store under the
// types' own names, and tells which currency is largest or smallest. Separate
// from the mining play's money wallet.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "core/events/events.h"
#include "core/utilities/singleton.h"
#include "world/collectible_item.h"

namespace Game::Scripts::Play::Collectibles {

class CollectibleManager : public VantorGame::Utilities::Singleton<CollectibleManager> {
public:
    // One entry per type, in creation order; built at the first frame (or by the
    // first find-or-create before it) and never emptied. Empty until then.
    std::optional<std::vector<CurrencyItem>> currencies;
    // Position k holds the item whose type has value k.
    std::vector<engine::Ref<CollectibleItem>> allCollectableItems;
    engine::Ref<VantorGame::EventBroadcastSystem::Events::GameEvent> onCurrencyChange;

    // No upper bound.
    void AddAmount(int amount, CollectibleItem::Type collectableType);
    // Never leaves a negative amount.
    void RemoveAmount(int amount, CollectibleItem::Type type);
    float GetCollectibleType1Amount();
    // Among the currencies whose type is not None, the one with the highest
    // (lowest) amount; ties go to the earliest. Needs one such currency.
    const CurrencyItem& MaxCurrencyItem();
    const CurrencyItem& MinCurrencyItem();
    // Store (load) the amount of each listed item's type under the type's name,
    // then refresh the currency display. Neither raises onCurrencyChange.
    void SetTotalCollectibleCount();
    void GetTotalCollectibleCount();

    // The game panel's currency counter, refreshed after a save or a load. The
    // menu flow fills it in as its library loads (GamePanel.UpdateCollectibleBar);
    // unset, there is nothing to refresh.
    static std::function<void()>& CurrencyDisplay();

protected:
    void OnFirstFrame() override;

private:
    void InitCurrencies();
    CurrencyItem& GetCurrencyAddIfNotExists(CollectibleItem::Type collectableType);
    std::vector<CurrencyItem*> Counted();
    void RaiseChange();
};

}  // namespace Game::Scripts::Play::Collectibles
