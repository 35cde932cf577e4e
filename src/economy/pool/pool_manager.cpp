/*
 * Lends out template copies from one stack per pool name. Init and a Pop on an empty pool both
 * build copies through MakeCopy, and Push returns a copy to the end Pop takes from, so the last
 * one returned goes out first. The stacks refer to scene objects that can be destroyed while
 * pooled, which is why Pop checks entries before use.
 */
#include "economy/pool/pool_manager.h"

#include <algorithm>

namespace Game::Scripts::Play::MineIdle {

namespace {
const std::string kStrUntagged = "Untagged";
}

void PoolItem::Describe(engine::reflect::RecordBuilder<PoolItem>& b) {
    b.Field("name", &PoolItem::name)
        .Field("itemTemplate", &PoolItem::itemTemplate)
        .Field("stacks", &PoolItem::stacks)
        .Field("amount", &PoolItem::amount);
}

PoolItem* PoolManager::Find(const std::string& poolItemName) {
    // With duplicate names only the first pool is reached; Init still fills the later one.
    for (PoolItem& item : poolItems)
        if (item.name == poolItemName) return &item;
    return nullptr;
}

engine::SceneObject* PoolManager::MakeCopy(PoolItem& item) {
    if (!item.itemTemplate) {
        engine::log::Error("economy", "pool '{}' on '{}' has no itemTemplate", item.name, Owner().Path());
        return nullptr;
    }
    return &Owner().GetWorld()->Instantiate(item.itemTemplate->Root(), &Owner().GetTransform());
}

void PoolManager::Init() {
    for (PoolItem& item : poolItems) {
        for (int i = 0; i < item.amount; ++i) {
            engine::SceneObject* copy = MakeCopy(item);
            // A missing template would fail for every copy, so the first failure ends this pool's
            // filling with a single error.
            if (!copy) break;
            copy->SetTag(kStrUntagged);
            item.stacks.emplace_back(copy);
            copy->SetActive(false);
        }
    }
}

void PoolManager::Push(const std::string& poolItemName, engine::SceneObject& poolItemObject) {
    PoolItem* item = Find(poolItemName);
    if (!item) return;
    // A second entry for the same object would let two Pop calls hand it to two callers.
    const bool pooled = std::any_of(item->stacks.begin(), item->stacks.end(),
                                    [&](const engine::Ref<engine::SceneObject>& o) { return o.Get() == &poolItemObject; });
    if (pooled) return;
    poolItemObject.GetTransform().SetParent(&Owner().GetTransform(), /*keepWorld=*/true);
    poolItemObject.SetActive(false);
    item->stacks.emplace_back(&poolItemObject);
}

engine::SceneObject* PoolManager::Pop(const std::string& poolItemName) {
    PoolItem* item = Find(poolItemName);
    if (!item) return nullptr;
    // A copy destroyed while pooled (its level took it along) is dropped here
    // rather than handed out.
    while (!item->stacks.empty() && !item->stacks.back()) item->stacks.pop_back();
    if (item->stacks.empty()) {
        engine::SceneObject* grown = MakeCopy(*item);
        if (!grown) return nullptr;
        // Stacked first so that new and reused copies leave by the same path below, where the
        // stack must not be empty.
        item->stacks.emplace_back(grown);
    }
    engine::SceneObject* copy = item->stacks.back().Get();
    item->stacks.pop_back();
    copy->SetActive(true);
    return copy;
}

namespace {
const bool g_registered = engine::reflect::Register<PoolManager>("Game::Scripts::Play::MineIdle::PoolManager")
                              .Base<engine::Component>()
                              .Field("poolItems", &PoolManager::poolItems);
}

}  // namespace Game::Scripts::Play::MineIdle
