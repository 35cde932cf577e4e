#include "mining/stack_parent.h"

#include <algorithm>

#include "engine/tween/tween.h"
#include "mining/current_level.h"
#include "mining/blocks.h"

namespace Game::Scripts::Play::MineIdle {

void StackParent::OnFirstFrame() {
    engine::Transform& self = Owner().GetTransform();
    for (std::size_t i = 0; i < self.ChildCount(); ++i) {
        engine::Transform& child = self.Child(i);
        Blocks* block = child.Owner().GetComponent<Blocks>();
        if (!block) {
            // Every direct child of a stack must be a block; one that is not
            // cannot take part in the settling.
            engine::log::Error("mining", "stack '{}': child '{}' has no Blocks", Owner().Path(), child.Owner().Name());
            continue;
        }
        blocksList.emplace_back(block);
        positions.push_back(child.LocalPosition());
    }
    std::stable_sort(blocksList.begin(), blocksList.end(), [](const engine::Ref<Blocks>& a, const engine::Ref<Blocks>& b) {
        return a->Owner().GetTransform().Position().y < b->Owner().GetTransform().Position().y;
    });
    std::stable_sort(positions.begin(), positions.end(),
                     [](const engine::Vector3& a, const engine::Vector3& b) { return a.y < b.y; });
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
