// Holders spread evenly round their hub: with n holders, holder i (in list
// order) turns to (0, 360 / n * i, 0) locally. The blade ring and the drill
// skill both lay out their holders this way.
#pragma once

#include <vector>

#include "engine/scene/scene.h"

namespace Game::Scripts::Play::MineIdle {

inline void SpreadEvenly(const std::vector<engine::Ref<engine::SceneObject>>& holders) {
    const float n = static_cast<float>(holders.size());
    for (std::size_t i = 0; i < holders.size(); ++i) {
        if (holders[i]) holders[i]->GetTransform().SetLocalEulerAngles({0, 360 / n * static_cast<float>(i), 0});
    }
}

}  // namespace Game::Scripts::Play::MineIdle
