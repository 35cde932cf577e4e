// Typed currencies picked up in a level: the item asset of each kind of pickup,
// and the amount record kept per currency type.
#pragma once

#include <cstdint>
#include <string>

#include "engine/assets/assets.h"

namespace Game::Scripts::Play::Collectibles {

// One kind of pickup (a data asset).
class CollectibleItem : public engine::Asset {
public:
    enum class Type : std::int32_t { None = 0, CollectibleType1 = 1 };
    // Carried as data; nothing depends on it.
    enum class FactorType : std::int32_t { None = 0, Positive = 1, Negative = 2 };

    Type type = Type::None;
    FactorType factorType = FactorType::None;
    engine::Ref<engine::Template> itemTemplate;  // the pickup's scene object

    // The enumeration's own name of `type` ("CollectibleType1"): the key its
    // amount is saved under.
    static std::string TypeName(Type type);
};

// The amount held of one currency type.
struct CurrencyItem {
    CollectibleItem::Type type = CollectibleItem::Type::None;
    std::int32_t amount = 0;

    CurrencyItem() = default;
    explicit CurrencyItem(CollectibleItem::Type itemType) : type(itemType) {}
    static void Describe(engine::reflect::RecordBuilder<CurrencyItem>& b);
};

}  // namespace Game::Scripts::Play::Collectibles
