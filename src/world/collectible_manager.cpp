/*
 * Finds or creates the amount record of a currency type, changes it with saturating arithmetic and
 * raises the change event. Saving and loading walk the listed items instead, and refresh the
 * display callback rather than raising the event. The methods share one list that is built on
 * demand, so calls made before the first frame work. Records live by value in that vector, so a
 * reference or pointer to one holds only until another record is appended.
 */
#include "world/collectible_manager.h"

#include <algorithm>
#include <climits>

#include "core/utilities/list_extensions.h"
#include "engine/app/app.h"
#include "flow/idle/save_system.h"

namespace Game::Scripts::Play::Collectibles {

using VantorGame::Utilities::Extensions::ListExtensions;

namespace {
engine::Prefs& Store() {
    return engine::Engine::Current().GetPrefs();
}
// Declaration order, for InitCurrencies.
constexpr CollectibleItem::Type kTypes[] = {CollectibleItem::Type::None, CollectibleItem::Type::CollectibleType1};
}  // namespace

std::function<void()>& CollectibleManager::CurrencyDisplay() {
    // Built on the first call, so the callback can be set before any manager exists.
    static std::function<void()> display;
    return display;
}

void CollectibleManager::OnFirstFrame() {
    InitCurrencies();
}

void CollectibleManager::InitCurrencies() {
    // A list that already has records is kept, so amounts added or loaded before the first frame
    // survive OnFirstFrame.
    if (currencies && !currencies->empty()) return;
    currencies.emplace();
    for (CollectibleItem::Type t : kTypes) {
        if (t != CollectibleItem::Type::None) currencies->emplace_back(t);
    }
}

// The result points into the vector. A later call that appends a type can move the records and
// leave it dangling, so finish with it before asking for another type.
CurrencyItem& CollectibleManager::GetCurrencyAddIfNotExists(CollectibleItem::Type collectableType) {
    if (!currencies) InitCurrencies();
    for (CurrencyItem& c : *currencies) {
        if (c.type == collectableType) return c;
    }
    // Asking for None creates a record too; Counted leaves that one out.
    return currencies->emplace_back(collectableType);
}

void CollectibleManager::RaiseChange() {
    if (onCurrencyChange) onCurrencyChange->Raise();
}

namespace {
// Sums in 64 bits and stops at the ends of the 32-bit range instead of wrapping
// (a wrapped sum would be undefined, and a negative balance).
std::int32_t Saturated(long long value, long long low) {
    // 2147483647 + 1 stays 2147483647, and with a low of 0, 5 - 8 gives 0.
    return static_cast<std::int32_t>(std::clamp<long long>(value, low, INT32_MAX));
}
}  // namespace

void CollectibleManager::AddAmount(int amount, CollectibleItem::Type collectableType) {
    CurrencyItem& c = GetCurrencyAddIfNotExists(collectableType);
    // The cast comes before the sum, so the addition itself is done in 64 bits. A negative amount
    // lowers the balance, and here it may go below zero.
    c.amount = Saturated(static_cast<long long>(c.amount) + amount, INT32_MIN);
    RaiseChange();
}

void CollectibleManager::RemoveAmount(int amount, CollectibleItem::Type type) {
    CurrencyItem& c = GetCurrencyAddIfNotExists(type);
    // Removing 8 from 5 leaves 0, and the caller is not told of the shortfall.
    c.amount = Saturated(static_cast<long long>(c.amount) - amount, 0);
    RaiseChange();
}

float CollectibleManager::GetCollectibleType1Amount() {
    // A float holds every whole number exactly only up to 16777216; a larger amount may come back
    // rounded.
    return static_cast<float>(GetCurrencyAddIfNotExists(CollectibleItem::Type::CollectibleType1).amount);
}

std::vector<CurrencyItem*> CollectibleManager::Counted() {
    if (!currencies) InitCurrencies();
    std::vector<CurrencyItem*> out;
    for (CurrencyItem& c : *currencies) {
        if (c.type != CollectibleItem::Type::None) out.push_back(&c);
    }
    return out;
}

const CurrencyItem& CollectibleManager::MaxCurrencyItem() {
    // The result refers to the record in currencies, not to the temporary pointer list, so it
    // stays valid after the return until that vector grows.
    return *ListExtensions::MaxElement(Counted(), [](const CurrencyItem* c) { return c->amount; });
}

const CurrencyItem& CollectibleManager::MinCurrencyItem() {
    return *ListExtensions::MinElement(Counted(), [](const CurrencyItem* c) { return c->amount; });
}

void CollectibleManager::SetTotalCollectibleCount() {
    for (const engine::Ref<CollectibleItem>& item : allCollectableItems) {
        if (!item) continue;
        // A refused value is logged by the store; the other amounts are still saved.
        (void)Store().SetInt(CollectibleItem::TypeName(item->type),
                             GetCurrencyAddIfNotExists(item->type).amount);
    }
    (void)Store().Save();  // a failed save is logged by the store; play goes on
    if (CurrencyDisplay()) CurrencyDisplay()();
}

void CollectibleManager::GetTotalCollectibleCount() {
    for (const engine::Ref<CollectibleItem>& item : allCollectableItems) {
        if (!item) continue;
        // Replaces the amount in memory, so additions made since the last save are dropped. Types
        // without a listed item keep theirs.
        GetCurrencyAddIfNotExists(item->type).amount =
            Game::Scripts::Play::Idle::StoredCount(CollectibleItem::TypeName(item->type), 0, 0);
    }
    if (CurrencyDisplay()) CurrencyDisplay()();
}

namespace {
const bool g_registered = engine::reflect::Register<CollectibleManager>(
                              "Game::Scripts::Play::Collectibles::CollectibleManager")
                              .Base<engine::Component>()
                              .Field("dontDestroy", &CollectibleManager::dontDestroy)
                              .Field("allCollectableItems", &CollectibleManager::allCollectableItems)
                              .Field("onCurrencyChange", &CollectibleManager::onCurrencyChange)
                              .Method("SetTotalCollectibleCount", &CollectibleManager::SetTotalCollectibleCount)
                              .Method("GetTotalCollectibleCount", &CollectibleManager::GetTotalCollectibleCount);
}

}  // namespace Game::Scripts::Play::Collectibles
