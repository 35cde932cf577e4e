/*
 * Registers the pickup asset and its enumerations with reflection, and looks those enumeration
 * names up again to give each currency type the text key its amount is saved under.
 */
#include "world/collectible_item.h"

namespace Game::Scripts::Play::Collectibles {

std::string CollectibleItem::TypeName(Type type) {
    const auto* entry = engine::reflect::EnumOf<Type>().Find(static_cast<int>(type));
    // A value with no registered entry gives its number, so 7 becomes "7". Renaming an entry below
    // changes the key, and an amount saved under the old name is then no longer found.
    return entry ? entry->first : std::to_string(static_cast<int>(type));
}

void CurrencyItem::Describe(engine::reflect::RecordBuilder<CurrencyItem>& b) {
    b.Field("type", &CurrencyItem::type).Field("amount", &CurrencyItem::amount);
}

namespace {
// Runs during static initialisation; the bool only gives the lambda a place to run.
const bool g_registered = [] {
    using namespace engine::reflect;
    RegisterEnum<CollectibleItem::Type>(
        "CollectibleItem.Type",
        {{"None", CollectibleItem::Type::None}, {"CollectibleType1", CollectibleItem::Type::CollectibleType1}});
    RegisterEnum<CollectibleItem::FactorType>("CollectibleItem.FactorType",
                                              {{"None", CollectibleItem::FactorType::None},
                                               {"Positive", CollectibleItem::FactorType::Positive},
                                               {"Negative", CollectibleItem::FactorType::Negative}});
    Register<CollectibleItem>("Game::Scripts::Play::Collectibles::CollectibleItem")
        .Base<engine::Asset>()
        .Field("type", &CollectibleItem::type)
        .Field("factorType", &CollectibleItem::factorType)
        .Field("itemTemplate", &CollectibleItem::itemTemplate);
    return true;
}();
}  // namespace

}  // namespace Game::Scripts::Play::Collectibles
