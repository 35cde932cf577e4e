#include "mining/stack_parent.h"

#include <algorithm>

#include "engine/tween/tween.h"
#include "mining/current_level.h"
#include "mining/blocks.h"

namespace Game::Scripts::Play::MineIdle {

namespace {
// Sorts by key, stable; a stack has a handful of slots, mostly in order already.
template <class T, class Key>
void InsertionSort(std::vector<T>& items, Key key) {
    for (std::size_t i = 1; i < items.size(); ++i) {
        for (std::size_t j = i; j > 0 && key(items[j]) < key(items[j - 1]); --j) std::swap(items[j], items[j - 1]);
    }
}
}  // namespace

void StackParent::OnFirstFrame() {
    engine::Transform& self = Owner().GetTransform();
    const std::size_t n = self.ChildCount();
    // Each block's world height read once, not at every comparison.
    struct Found {
        Blocks* block;
        float y;
    };
    std::vector<Found> found;
    found.reserve(n);
    positions.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        engine::Transform& child = self.Child(i);
        Blocks* block = child.Owner().GetComponent<Blocks>();
        if (!block) {
            // Every direct child of a stack must be a block; one that is not
            // cannot take part in the settling.
            engine::log::Error("mining", "stack '{}': child '{}' has no Blocks", Owner().Path(), child.Owner().Name());
            continue;
        }
        found.push_back({block, child.Position().y});
        positions.push_back(child.LocalPosition());
    }
    InsertionSort(found, [](const Found& f) { return f.y; });
    InsertionSort(positions, [](const engine::Vector3& p) { return p.y; });
    blocksList.reserve(blocksList.size() + found.size());
    for (const Found& f : found) blocksList.emplace_back(f.block);
}

void StackParent::RemoveElement(Blocks& block) {
    const auto it = std::find_if(blocksList.begin(), blocksList.end(),
                                 [&](const engine::Ref<Blocks>& b) { return b.Get() == &block; });
    if (it != blocksList.end()) blocksList.erase(it);
    // Blocks destroyed with their area meanwhile drop out of the list.
    std::erase_if(blocksList, [](const engine::Ref<Blocks>& b) { return !b; });
    for (std::size_t i = 0; i < blocksList.size() && i < positions.size(); ++i) {
        engine::Transform& t = blocksList[i]->Owner().GetTransform();
        engine::tween::LocalMove(t, positions[i], kSettleSeconds)->SetDelay(kSettleDelay);
        if (i != 0 || t.ChildCount() == 0) continue;
        const float gap = t.Position().y - block.Owner().GetTransform().Position().y;
        engine::Transform* under = CurrentLevelTransform();
        for (std::size_t n = t.ChildCount(); n > 0; --n) {
            engine::Transform& child = t.Child(0);
            child.SetParent(under, /*keepWorld=*/true);
            engine::tween::Move(child, child.Position() - engine::Vector3(0, gap, 0), kSettleSeconds);
        }
    }
}

namespace {
const bool g_registered = engine::reflect::Register<StackParent>("Game::Scripts::Play::MineIdle::StackParent")
                              .Base<engine::Component>();
}

}  // namespace Game::Scripts::Play::MineIdle
